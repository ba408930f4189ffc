#include "io/files/native_path.h"

#include "core/text/utf8_codec.h"

std::string ToNative(const YString& text) {
    YByteBuffer bytes = YUtf8Codec::Encode(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.size));
}

YString FromNative(const std::string& text) { return YUtf8Codec::Decode(text.data(), static_cast<int64_t>(text.size())); }
