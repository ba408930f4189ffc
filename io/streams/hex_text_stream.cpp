/*
 * Converts between bytes and hexadecimal text in pieces of up to 128 bytes, whose 256 characters
 * fill the stack buffer, so a transfer of any length needs no heap block here.
 */
#include "io/streams/hex_text_stream.h"

#include <algorithm>

#include "core/text/base_letter.h"

namespace veltrane::inline io {

void YHexTextStream::Write(const void* data, int64_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    char text[256];
    while (length > 0) {
        const int64_t n = std::min<int64_t>(length, 128);
        for (int64_t i = 0; i < n; ++i) {
            // High half first: 0xAF becomes A, then F.
            text[2 * i] = kDigits[bytes[i] >> 4];
            text[2 * i + 1] = kDigits[bytes[i] & 15];
        }
        inner_->Write(text, 2 * n);
        bytes += n;
        length -= n;
    }
}

int64_t YHexTextStream::Read(void* buffer, int64_t length) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    char text[256];
    int64_t total = 0;
    while (length > 0) {
        const int64_t n = std::min<int64_t>(length, 128);
        // A lone last character makes no pair: 5 characters read give 2 bytes.
        const int64_t pairs = inner_->Read(text, 2 * n) / 2;
        for (int64_t i = 0; i < pairs; ++i) {
            out[i] = static_cast<uint8_t>(16 * HexDigitValue(static_cast<unsigned char>(text[2 * i])) +
                                          HexDigitValue(static_cast<unsigned char>(text[2 * i + 1])));
        }
        total += pairs;
        // Fewer pairs than asked for is taken as the end of the inner stream.
        if (pairs < n) break;
        out += n;
        length -= n;
    }
    return total;
}

}  // namespace veltrane::inline io
