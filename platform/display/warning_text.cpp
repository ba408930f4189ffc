#include "platform/display/warning_text.h"

#include <algorithm>
#include <vector>

namespace veltrane::platform::display {

namespace {

constexpr int32_t kWidestLine = 800;    // pixels
constexpr int32_t kMargins = 80;        // the box's frame, margins and button row ends
constexpr int32_t kCharacterWidth = 9;  // the box font's usual characters are 6 to 9 pixels wide
constexpr int32_t kFewestColumns = 20;

// Whether the byte starts a character (not a UTF-8 continuation byte).
bool Starts(unsigned char byte) { return (byte & 0xC0) != 0x80; }

// Breaks one line (no '\n' in it) and appends it to `out`.
void WrapLine(const std::string& line, size_t columns, std::string& out) {
    // The line's characters as byte offsets, and its words as character ranges.
    std::vector<size_t> starts;
    for (size_t i = 0; i < line.size(); ++i)
        if (Starts(static_cast<unsigned char>(line[i]))) starts.push_back(i);
    starts.push_back(line.size());
    const size_t count = starts.size() - 1;
    auto bytes = [&](size_t from, size_t to) { return line.substr(starts[from], starts[to] - starts[from]); };
    size_t at = 0;
    bool first = true;
    while (at < count || first) {
        if (!first) {
            while (at < count && line[starts[at]] == ' ') ++at;  // the spaces at a break go
            if (at >= count) break;
            out += '\n';
        }
        first = false;
        if (count - at <= columns) {
            out += bytes(at, count);
            break;
        }
        // The last space within the limit ends the row; a word longer than a row is cut.
        size_t end = at + columns;
        size_t space = end;
        while (space > at && line[starts[space]] != ' ') --space;
        if (space > at) end = space;
        size_t kept = end;
        while (kept > at && line[starts[kept - 1]] == ' ') --kept;
        out += bytes(at, kept);
        at = end;
    }
}

}  // namespace

std::string WrapLines(const std::string& text, int32_t columns) {
    const size_t limit = static_cast<size_t>(std::max(columns, 1));
    std::string out;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\n', from);
        WrapLine(text.substr(from, end == std::string::npos ? std::string::npos : end - from), limit, out);
        if (end == std::string::npos) break;
        out += '\n';
        from = end + 1;
    }
    return out;
}

int32_t WarningBoxColumns(int32_t width) {
    const int32_t pixels = std::min(kWidestLine, width - kMargins);
    return std::max(kFewestColumns, pixels / kCharacterWidth);
}

}  // namespace veltrane::platform::display
