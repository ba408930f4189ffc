/*
 * Converts clipboard bytes to UTF-8 and back, with code points as the step between the two
 * encodings. Reading stops at the first zero unit or at the end of the buffer, while writing
 * decodes the whole string first and then appends the terminator. Damaged input is replaced rather
 * than reported, so neither direction has an error result.
 */
#include "platform/display/clipboard_text.h"

namespace veltrane::platform::display {

namespace {

// Picks the shortest encoding by range and puts six bits in each trailing byte: U+20AC becomes E2
// 82 AC.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The code points of UTF-8 text; a damaged or overlong sequence gives U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        uint32_t c = *p++;
        if (c < 0x80) {
            out.push_back(c);
            continue;
        }
        // C0 and C1 could only start overlong forms, and F5 upwards would exceed U+10FFFF, so they
        // count as damaged, as does a stray continuation byte.
        int extra = c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            continue;
        }
        c &= extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
        // A byte that is not a continuation stays unread and is decoded on its own: E2 41 gives
        // U+FFFD and then 'A'.
        int taken = 0;
        while (taken < extra && p < end && (*p & 0xC0) == 0x80) c = (c << 6) | (*p++ & 0x3F), ++taken;
        const uint32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        bool bad = taken < extra || c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000);
        out.push_back(bad ? 0xFFFD : c);
    }
    return out;
}

}  // namespace

std::string ClipboardBytesToUtf8(uint32_t format, const uint8_t* bytes, size_t size) {
    std::string out;
    if (format == kClipboardText) {
        for (size_t i = 0; i < size && bytes[i] != 0; ++i) AppendUtf8(out, bytes[i]);
        return out;
    }
    // An odd last byte is ignored.
    const size_t units = size / 2;
    auto unit = [bytes](size_t i) { return static_cast<uint32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = unit(i);
        if (c == 0) break;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::vector<uint8_t> Utf8ToClipboardBytes(uint32_t format, const std::string& text) {
    std::vector<uint8_t> out;
    for (uint32_t c : DecodeUtf8(text)) {
        if (format == kClipboardText) {
            out.push_back(static_cast<uint8_t>(c > 0xFF ? '?' : c));
            continue;
        }
        auto put = [&out](uint32_t u) {
            out.push_back(static_cast<uint8_t>(u & 0xFF));
            out.push_back(static_cast<uint8_t>(u >> 8));
        };
        if (c >= 0x10000) {
            // The reverse of the pairing above: U+1F600 leaves 0xF600, which splits into D83D and
            // DE00.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    // Even empty text gets its terminator: one zero byte for 8-bit text, two for UTF-16.
    out.push_back(0);
    if (format != kClipboardText) out.push_back(0);
    return out;
}

}  // namespace veltrane::platform::display
