#pragma once
// Small helpers shared by the XML tests: UTF-8 text in and out, memory streams over bytes.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "core/base/ystring.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "xml/dom/xml_attribute.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace xmltest {

inline YString Text(std::string_view utf8) { return YUtf8Codec::Decode(utf8.data(), static_cast<int64_t>(utf8.size())); }

inline std::string Utf8(const YString& text) {
    YByteBuffer bytes = YUtf8Codec::Encode(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.size));
}

/// Variants of each kind, for building trees.
inline YVariant V(const YString& text) {
    YVariant v;
    v.SetText(text);
    return v;
}
inline YVariant V(const char* text) { return V(YString(text)); }
inline YVariant V(int32_t n) {
    YVariant v;
    v.SetInt32(n);
    return v;
}
inline YVariant V(int64_t n) {
    YVariant v;
    v.SetInt64(n);
    return v;
}
inline YVariant V(double d) {
    YVariant v;
    v.SetDouble(d);
    return v;
}

/// Appends the attributes as texts in their order, so that a repeated name stays repeated.
inline void AppendTexts(YXmlNode& node, const std::vector<std::pair<const char*, const char*>>& attributes) {
    for (const auto& [name, text] : attributes) node.Attributes().Append(YXmlAttribute::Create(YString(name), V(text)));
}

/// A memory stream holding the bytes, positioned at 0.
inline void Fill(YMemoryStream& stream, std::string_view bytes) {
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, 0);
}

/// Everything the stream holds.
inline std::string Contents(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
}

/// The bytes as one zlib stream (level 9).
inline std::string Deflate(const std::string& bytes) {
    YMemoryStream out;
    YZlibStream deflater;
    deflater.Init(&out, true, 100);
    deflater.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    deflater.Finish();
    deflater.Terminate();
    return Contents(out);
}

/// The message of the YException that fn throws ("" when it throws none).
template <typename Fn>
std::string MessageOf(Fn&& fn) {
    try {
        fn();
    } catch (const YException& e) {
        return Utf8(e.Message());
    }
    return "";
}

}  // namespace xmltest
