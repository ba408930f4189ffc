#include "core/path.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "platform/file_system.h"

namespace veltrane::inline core {

namespace {

template <typename Unit>
int32_t FindLastUnit(const Unit* units, int32_t length, char16_t c) {
    for (int32_t i = length - 1; i >= 0; --i)
        if (static_cast<std::make_unsigned_t<Unit>>(units[i]) == c) return i;
    return -1;
}

int32_t FindLast(const YString& text, char16_t c) {
    if (const char16_t* units = text.Units()) return FindLastUnit(units, text.Length(), c);
    return FindLastUnit(text.BorrowedBytes(), text.Length(), c);
}

int32_t FindFirst(const YString& text, char16_t c) {
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text.CharAt(i) == c) return i;
    return -1;
}

// The last '\', else the last '/'; -1 when there is neither.
int32_t LastSeparator(const YString& path) {
    int32_t backslash = FindLast(path, u'\\');
    return backslash >= 0 ? backslash : FindLast(path, u'/');
}

bool IsSingleSeparator(const YString& text) {
    return text.Length() == 1 && (text.CharAt(0) == u'/' || text.CharAt(0) == u'\\');
}

bool StartsWithStepUp(const YString& text) {
    if (text.Length() < 2 || text.CharAt(0) != u'.' || text.CharAt(1) != u'.') return false;
    return text.Length() == 2 || text.CharAt(2) == u'/';
}

// Path "<name><between><base>".
[[noreturn]] void ThrowRefusedPath(const YString& name, const char* between, const YString& base) {
    YString message("Path \"");
    message.Append(name);
    message.Append(YString(between));
    message.Append(base);
    message.Append(YString("\"."));
    throw YException(message, YException::kInvalidArgument);
}

// What JoinPathConfined asks of a component's native bytes.
struct Component {
    bool drive = false;      // "C:" and the like
    bool nul = false;        // holds a zero byte
    bool separator = false;  // holds '/' or '\\' (only a conversion could bring one in)
    bool empty = false, dot = false, dotDot = false;
};

Component JudgeNative(const std::string& native) {
    Component c;
    c.drive = veltrane::platform::IsDrivePath(native);
    c.nul = native.find('\0') != std::string::npos;
    // Two searches: find_first_of would search the pair once per byte.
    c.separator = native.find('/') != std::string::npos || native.find('\\') != std::string::npos;
    c.empty = native.empty();
    c.dot = native == ".";
    c.dotDot = native == "..";
    return c;
}

// The component units[from, to) as its native bytes judge it. ASCII is its own UTF-8, so a
// component of ASCII units is judged on them (it holds no separator: the name is split at both);
// one with other units goes through the codec.
template <typename Unit>
Component JudgeComponent(const YString& name, const Unit* units, int32_t from, int32_t to) {
    Component c;
    for (int32_t i = from; i < to; ++i) {
        const auto unit = static_cast<std::make_unsigned_t<Unit>>(units[i]);
        if (unit >= 0x80) return JudgeNative(ToNative(name.Substring(from, to - from)));
        if (unit == 0) c.nul = true;
    }
    const int32_t length = to - from;
    const auto at = [&](int32_t i) { return static_cast<std::make_unsigned_t<Unit>>(units[from + i]); };
    c.drive = length >= 2 && ((at(0) >= u'a' && at(0) <= u'z') || (at(0) >= u'A' && at(0) <= u'Z')) && at(1) == u':';
    c.empty = length == 0;
    c.dot = length == 1 && at(0) == u'.';
    c.dotDot = length == 2 && at(0) == u'.' && at(1) == u'.';
    return c;
}

[[noreturn]] void ThrowLeavesBase(const YString& base, const YString& name) {
    ThrowRefusedPath(name, "\" leaves its base folder \"", base);
}

[[noreturn]] void ThrowNotPlain(const YString& base, const YString& name) {
    ThrowRefusedPath(name, "\" is not a plain relative path inside \"", base);
}

}  // namespace

YString GetFileName(const YString& path) {
    int32_t separator = LastSeparator(path);
    return separator < 0 ? path : path.Substring(separator + 1, path.Length());
}

YString GetFileNameWithoutExtension(const YString& path) {
    YString name = GetFileName(path);
    int32_t dot = FindLast(name, u'.');
    return dot < 0 ? name : name.Substring(0, dot);
}

YString GetFileExtension(const YString& path) {
    YString name = GetFileName(path);
    int32_t dot = FindLast(name, u'.');
    return dot < 0 ? YString() : name.Substring(dot + 1, name.Length());
}

YString StripExtension(const YString& name) {
    const int32_t extension = GetFileExtension(name).Length();
    return extension == 0 ? name : name.Substring(0, name.Length() - extension - 1);
}

YString GetDirectoryPart(const YString& path) {
    int32_t separator = LastSeparator(path);
    return separator < 0 ? YString() : path.Substring(0, separator);
}

YString ChangeFileExtension(const YString& path, const YString& extension) {
    int32_t separator = LastSeparator(path);
    int32_t dot = FindLast(path, u'.');
    YString result;
    if (dot >= 0 && dot >= (separator < 0 ? 0 : separator)) {
        result = path.Substring(0, dot + 1);
    } else {
        result = path;
        result.AppendChar(u'.');
    }
    result.Append(extension);
    return result;
}

YString JoinPath(const YString& base, const YString& relative) {
    // On Linux "/" is the root folder, a real base: only the empty base yields the relative path.
    if (base.IsEmpty()) return relative;
    if (relative.IsEmpty() || IsSingleSeparator(relative)) return base;
    YString head = base;
    if (head.CharAt(head.Length() - 1) != u'/') head.AppendChar(u'/');
    int32_t start = relative.CharAt(0) == u'/' ? 1 : 0;
    YString rest = relative.Substring(start, relative.Length());
    while (head.Length() >= 2 && StartsWithStepUp(rest)) {
        const int32_t n = head.Length();
        if (n > 2 && head.CharAt(n - 3) == u'.' && head.CharAt(n - 2) == u'.' && (n == 3 || head.CharAt(n - 4) == u'/'))
            break;  // the base ends with a ".." component: keep it
        rest = rest.Substring(rest.Length() >= 3 ? 3 : 2, rest.Length());
        int32_t cut = -1;
        for (int32_t i = n - 2; i >= 0; --i) {
            if (head.CharAt(i) == u'/') {
                cut = i;
                break;
            }
        }
        head = cut >= 0 ? head.Substring(0, cut + 1) : YString();
    }
    head.Append(rest);
    return head;
}

namespace {

template <typename Unit>
YString JoinConfinedUnits(const YString& base, const YString& name, const Unit* units, bool strict) {
    // Decided on the bytes the file system will see. The conversion goes character by character,
    // so the joined path's native form is the base's and the components' joined by '/'.
    std::vector<std::pair<int32_t, int32_t>> parts;  // the kept components' start and length in name
    parts.reserve(8);
    int32_t start = 0;
    const int32_t n = name.Length();
    for (int32_t i = 0; i <= n; ++i) {
        if (i < n && units[i] != u'/' && units[i] != u'\\') continue;
        const std::pair<int32_t, int32_t> part{start, i - start};
        const Component native = JudgeComponent(name, units, start, i);
        if (strict && start == 0 && (n == 0 || native.drive)) ThrowNotPlain(base, name);
        start = i + 1;
        if (native.nul) ThrowLeavesBase(base, name.Substring(0, FindFirst(name, 0)));
        if (native.separator) ThrowLeavesBase(base, name);
        if (strict && (native.empty || native.dot || native.dotDot)) ThrowNotPlain(base, name);
        if (native.empty || native.dot) continue;
        if (native.dotDot) {
            if (parts.empty()) ThrowLeavesBase(base, name);
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    YString result = base;
    int32_t length = base.Length();
    for (const auto& part : parts) length += part.second + 1;
    if (!parts.empty()) result.Reserve(length);
    for (const auto& [from, count] : parts) {
        if (!result.IsEmpty() && result.CharAt(result.Length() - 1) != u'/') result.AppendChar(u'/');
        if constexpr (sizeof(Unit) == sizeof(char16_t)) {
            result.AppendUnits(units + from, count);
        } else {
            result.AppendLatin1(units + from, count);
        }
    }
    return result;
}

}  // namespace

YString JoinPathConfined(const YString& base, const YString& name, bool strict) {
    if (const char16_t* units = name.Units()) return JoinConfinedUnits(base, name, units, strict);
    return JoinConfinedUnits(base, name, name.BorrowedBytes(), strict);
}

}  // namespace veltrane::inline core
