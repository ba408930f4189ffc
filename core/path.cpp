#include "core/path.h"

#include <array>
#include <cstring>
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

// The component units[from, to) as its native bytes judge it, given whether it holds a unit above
// ASCII or a zero unit. ASCII is its own UTF-8, so a component of ASCII units is judged on them
// (it holds no separator: the name is split at both); one with other units goes through the
// codec.
template <typename Unit>
Component JudgeComponent(const YString& name, const Unit* units, int32_t from, int32_t to, bool wide, bool zero) {
    if (wide) return JudgeNative(ToNative(name.Substring(from, to - from)));
    Component c;
    c.nul = zero;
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

// The components of name that a confined join keeps, as their start and length: those that are
// neither empty nor ".", less each one a ".." steps back over. Few names have more than a
// handful, so they are kept inline.
class KeptParts {
public:
    void Push(std::pair<int32_t, int32_t> part) {
        if (count_ < kInline) {
            inline_[count_] = part;
        } else {
            if (more_.empty()) more_.assign(inline_.begin(), inline_.end());
            more_.push_back(part);
        }
        ++count_;
    }
    void Pop() {
        --count_;
        if (count_ >= kInline) more_.pop_back();
        if (count_ == kInline) more_.clear();
    }
    bool Empty() const { return count_ == 0; }
    size_t Size() const { return count_; }
    std::pair<int32_t, int32_t> operator[](size_t i) const { return count_ > kInline ? more_[i] : inline_[i]; }

private:
    static constexpr size_t kInline = 16;
    std::array<std::pair<int32_t, int32_t>, kInline> inline_{};
    std::vector<std::pair<int32_t, int32_t>> more_;  // all of them, once there are more than kInline
    size_t count_ = 0;
};

// Judges every component of name and gathers those kept; throws for a name that leaves the base
// (or, when strict, is not plain).
template <typename Unit>
void JudgeConfined(const YString& base, const YString& name, const Unit* units, bool strict, KeptParts& parts) {
    // Decided on the bytes the file system will see. The conversion goes character by character,
    // so the joined path's native form is the base's and the components' joined by '/'.
    int32_t start = 0;
    const int32_t n = name.Length();
    bool wide = false, zero = false;  // the component so far holds a unit above ASCII, a zero unit
    for (int32_t i = 0; i <= n; ++i) {
        if (i < n) {
            const auto unit = static_cast<std::make_unsigned_t<Unit>>(units[i]);
            if (unit != u'/' && unit != u'\\') {
                wide |= unit >= 0x80;
                zero |= unit == 0;
                continue;
            }
        }
        const std::pair<int32_t, int32_t> part{start, i - start};
        const Component native = JudgeComponent(name, units, start, i, wide, zero);
        wide = zero = false;
        if (strict && start == 0 && (n == 0 || native.drive)) ThrowNotPlain(base, name);
        start = i + 1;
        if (native.nul) ThrowLeavesBase(base, name.Substring(0, FindFirst(name, 0)));
        if (native.separator) ThrowLeavesBase(base, name);
        if (strict && (native.empty || native.dot || native.dotDot)) ThrowNotPlain(base, name);
        if (native.empty || native.dot) continue;
        if (native.dotDot) {
            if (parts.Empty()) ThrowLeavesBase(base, name);
            parts.Pop();
            continue;
        }
        parts.Push(part);
    }
}

template <typename Unit>
YString JoinConfinedUnits(const YString& base, const YString& name, const Unit* units, bool strict) {
    KeptParts parts;
    JudgeConfined(base, name, units, strict, parts);
    YString result = base;
    int32_t length = base.Length();
    for (size_t k = 0; k < parts.Size(); ++k) length += parts[k].second + 1;
    if (!parts.Empty()) result.Reserve(length);
    for (size_t k = 0; k < parts.Size(); ++k) {
        const auto [from, count] = parts[k];
        if (!result.IsEmpty() && result.CharAt(result.Length() - 1) != u'/') result.AppendChar(u'/');
        if constexpr (sizeof(Unit) == sizeof(char16_t)) {
            result.AppendUnits(units + from, count);
        } else {
            result.AppendLatin1(units + from, count);
        }
    }
    return result;
}

// Whether none of the four units in w is '/', '\\', zero or above 0x7F (a zero lane test on
// both differences, and the high bits).
inline bool PlainWord(uint64_t w) {
    constexpr uint64_t kLanes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
    if ((w & 0xFF80FF80FF80FF80ull) != 0) return false;
    const uint64_t slash = w ^ (kLanes * u'/'), backslash = w ^ (kLanes * u'\\');
    return ((((w - kLanes) & ~w) | ((slash - kLanes) & ~slash) | ((backslash - kLanes) & ~backslash)) & kHigh) == 0;
}

template <typename Unit>
bool IsPlainUnits(const Unit* units, int32_t n) {
    const auto at = [units](int32_t i) {
        return static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(units[i]));
    };
    if (n == 0) return false;
    // A ':' second is in the first component (it is no separator), which is then a drive.
    if (n >= 2 && at(1) == u':' && ((at(0) | 0x20) >= u'a' && (at(0) | 0x20) <= u'z')) return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= n; ++i) {
        if constexpr (sizeof(Unit) == sizeof(char16_t)) {
            // Four units a step inside a component.
            while (n - i >= 4) {
                uint64_t w;
                std::memcpy(&w, units + i, sizeof w);
                if (!PlainWord(w)) break;
                i += 4;
            }
        }
        const uint32_t unit = i < n ? at(i) : u'/';
        if (unit != u'/' && unit != u'\\') {
            if (unit - 1 >= 0x7F) return false;  // a zero unit, or one the conversion judges
            continue;
        }
        const int32_t length = i - start;
        if (length == 0 || (at(start) == u'.' && (length == 1 || (length == 2 && at(start + 1) == u'.')))) return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

bool IsPlainRelativePath(const YString& name) {
    if (const char16_t* units = name.Units()) return IsPlainUnits(units, name.Length());
    return IsPlainUnits(name.BorrowedBytes(), name.Length());
}

YString JoinPathConfined(const YString& base, const YString& name, bool strict) {
    if (const char16_t* units = name.Units()) return JoinConfinedUnits(base, name, units, strict);
    return JoinConfinedUnits(base, name, name.BorrowedBytes(), strict);
}

void CheckPathConfined(const YString& base, const YString& name, bool strict) {
    // Most names are plain: one quick pass passes them without judging component by component.
    if (IsPlainRelativePath(name)) return;
    KeptParts parts;
    if (const char16_t* units = name.Units()) {
        JudgeConfined(base, name, units, strict, parts);
    } else {
        JudgeConfined(base, name, name.BorrowedBytes(), strict, parts);
    }
}

}  // namespace veltrane::inline core
