/*
 * Presents a text's UTF-16 units as bytes, borrowing the text's own storage when Units() gives a
 * pointer and otherwise filling a new buffer unit by unit.
 */
#include "core/base/byte_buffer.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {

void YString::ToWideChars(const YString& text, YByteBuffer& buffer, bool terminate) {
    buffer = YByteBuffer();
    // Counted in units and doubled to bytes below: three units with terminate make 4, so 8 bytes.
    const int64_t units = static_cast<int64_t>(text.Length()) + (terminate ? 1 : 0);
    if (const char16_t* own = text.Units()) {
        // The storage already ends with a zero unit.
        buffer = YByteBuffer::Borrow(const_cast<char16_t*>(own), units * 2);
        return;
    }
    buffer = YByteBuffer(units * 2);
    auto* out = reinterpret_cast<char16_t*>(buffer.data);
    for (int32_t i = 0; i < text.Length(); ++i) out[i] = text.CharAt(i);
    if (terminate) out[text.Length()] = 0;
}

}  // namespace veltrane::inline core
