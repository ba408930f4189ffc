#pragma once
// What the catalogue fuzz targets share: input bytes read as picks from lists of text pieces,
// attributes set from them, and documents taken through their stored forms and back.

#include <cstddef>
#include <cstdint>

#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fuzzcatalogue {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Empty() const { return at_ >= size_; }
    /// Fewer than `most` pieces, each from the list, or for a pick of 230 and above one UTF-16
    /// unit made of the next two bytes.
    template <size_t N>
    YString Pieces(const char16_t* const (&pieces)[N], int most) {
        YString text;
        for (int n = Byte() % most; n > 0; --n) {
            const uint8_t pick = Byte();
            if (pick >= 230) {
                text.AppendChar(static_cast<char16_t>(Byte() | (Byte() << 8)));
            } else {
                text.Append(YString::FromUtf16(pieces[pick % N]));
            }
        }
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

inline void SetText(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

/// Through the stored form and back (YBX or XML text, packed or not), as documents come from disk.
inline void RoundTrip(Input& in, YXmlNode& document) {
    YMemoryStream stream;
    if (in.Byte() & 1) document.SaveYbx(stream, (in.Byte() & 1) != 0);
    else document.Save(stream, (in.Byte() & 1) != 0, false);
    stream.Seek(0, 0);
    document.Load(stream);
}

/// The bytes themselves as a document, in whatever form they claim to be.
inline void LoadBytes(YXmlNode& document, const uint8_t* data, size_t size) {
    YMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, 0);
    document.Load(stream);
}

}  // namespace fuzzcatalogue
