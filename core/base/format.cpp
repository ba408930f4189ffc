#include "core/base/format.h"

#include "core/base/exception.h"
#include "core/base/number_text.h"

#include <cstring>
#include <type_traits>

namespace veltrane::inline core {

namespace {

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// An optional '-' and decimal digits, read from at most two characters.
template <typename At>
int ReadSmallNumber(const At& at, int32_t& j) {
    int value = 0;
    bool negative = false;
    int32_t end = j + 2;
    if (at(j) == '-') {
        negative = true;
        ++j;
    }
    while (j < end && IsDigit(at(j))) value = value * 10 + static_cast<int>(at(j++) - '0');
    return negative ? -value : value;
}

void AppendRun(YString& text, const unsigned char* bytes, int32_t n) {
    text.AppendLatin1(reinterpret_cast<const char*>(bytes), n);
}
void AppendRun(YString& text, const char16_t* units, int32_t n) { text.AppendUnits(units, n); }

template <typename Unit>
void ParseFormat(YFormat& f, const Unit* units, int32_t length) {
    auto at = [units, length](int32_t i) -> uint32_t {
        return i < length ? static_cast<std::make_unsigned_t<Unit>>(units[i]) : 0u;
    };
    TextAppender out(f.text);
    auto outputPosition = [&] { return f.text.Length() + out.Count(); };
    int32_t i = 0;
    for (;;) {
        const uint32_t c = at(i);
        if (c == 0) break;
        if (c == '{' && at(i + 1) == '{') {
            out.Put(u'{');
            i += 2;
            continue;
        }
        if (c == '}') {
            // "}}" gives one '}'; a lone '}' is dropped, also at the very end.
            const uint32_t next = at(i + 1);
            if (next == 0) break;
            out.Put(static_cast<char16_t>(next));
            i += 2;
            continue;
        }
        if (c != '{') {
            // A run of literal characters goes in as one piece.
            int32_t j = i + 1;
            while (j < length && units[j] != 0 && units[j] != '{' && units[j] != '}') ++j;
            if (j - i < 2) {
                for (; i < j; ++i) out.Put(static_cast<char16_t>(at(i)));
            } else {
                out.Flush();
                AppendRun(f.text, units + i, j - i);
                i = j;
            }
            continue;
        }

        const int32_t start = i;
        int32_t j = i + 1;
        int index = 0;
        bool negative = false;
        if (at(j) == '-') {
            negative = true;
            ++j;
        }
        while (j < start + 4 && IsDigit(at(j))) index = index * 10 + static_cast<int>(at(j++) - '0');
        if (negative) index = -index;

        const bool indexValid = index >= 0 && index < YFormat::kMaxPlaceholders;
        FormatPlaceholder record = indexValid ? f.placeholders[index] : kDefaultPlaceholder;
        for (;;) {
            const uint32_t o = at(j);
            if (o == 0) throw YException("", "Formatting string ends in an argument specification.", 0);
            ++j;
            if (o == '}') break;
            if (o == 'x') {
                record.flags |= FormatPlaceholder::kHex;
            } else if (o == '+') {
                record.flags |= FormatPlaceholder::kPlusSign;
            } else if (o == ' ' || o == '0') {
                record.fill = static_cast<uint8_t>(o);
                record.width = static_cast<int8_t>(ReadSmallNumber(at, j));
            } else if (o == '.') {
                record.precision = static_cast<int8_t>(ReadSmallNumber(at, j));
            }
        }

        if (!indexValid || record.width > YFormat::kMaxWidth || record.precision < 0) {
            // Nothing we could honour: keep the placeholder as it was written.
            for (int32_t k = start; k < j; ++k) out.Put(static_cast<char16_t>(at(k)));
        } else {
            if (index + 1 > f.placeholderCount) f.placeholderCount = index + 1;
            record.position = outputPosition();
            record.order = 0;
            for (int r = 0; r < f.placeholderCount; ++r) {
                if (r != index && f.placeholders[r].position == record.position) ++record.order;
            }
            f.placeholders[index] = record;
        }
        i = j;
    }
    out.Flush();
}

}  // namespace

namespace {
// Copied in one block; filling the records one by one costs more than the rest of a short format.
const std::array<FormatPlaceholder, YFormat::kMaxPlaceholders> kDefaults = [] {
    std::array<FormatPlaceholder, YFormat::kMaxPlaceholders> table;
    table.fill(kDefaultPlaceholder);
    return table;
}();
}  // namespace

YFormat::YFormat(YString format) {
    std::memcpy(static_cast<void*>(placeholders.data()), kDefaults.data(), sizeof(placeholders));
    if (format.StorageMode() == 0) {
        ParseFormat(*this, reinterpret_cast<const unsigned char*>(format.BorrowedBytes()), format.Length());
    } else {
        ParseFormat(*this, format.Units(), format.Length());
    }
}

void YFormat::Insert(const char16_t* units, int32_t count) {
    const int32_t k = nextArgument++;
    if (k >= placeholderCount || k >= kMaxPlaceholders) return;  // no placeholder takes it
    const FormatPlaceholder& own = placeholders[k];
    if (own.position < 0) return;
    const int32_t p = own.position < text.Length() ? own.position : text.Length();
    text.InsertUnits(p, units, count);
    for (int32_t j = k + 1; j < placeholderCount; ++j) {
        FormatPlaceholder& later = placeholders[j];
        if (later.position > p || (later.position == p && later.order > own.order)) later.position += count;
    }
}

YFormat& YFormat::AddText(const YString& value) {
    if (value.StorageMode() == 0) {
        // Borrowed text is widened once here; short texts stay on the stack.
        const int32_t n = value.Length();
        const char* bytes = value.BorrowedBytes();
        char16_t local[64];
        if (n <= 64) {
            for (int32_t i = 0; i < n; ++i) local[i] = static_cast<unsigned char>(bytes[i]);
            Insert(local, n);
        } else {
            YString wide(value);
            wide.MakeWritable();
            Insert(wide.Units(), n);
        }
    } else {
        Insert(value.Units(), value.Length());
    }
    return *this;
}

void YFormat::AddNumber(uint64_t magnitude, bool negative, bool positive) {
    const int32_t k = nextArgument;
    if (k >= placeholderCount || k >= kMaxPlaceholders) {
        ++nextArgument;
        return;
    }
    const FormatPlaceholder& own = placeholders[k];
    char16_t buffer[kMaxNumberDigits + 4];
    char16_t* end = buffer + sizeof(buffer) / sizeof(buffer[0]);
    int32_t n = FormatUnsignedDigits(end, magnitude, (own.flags & FormatPlaceholder::kHex) ? 16 : 10, own.width, own.fill);
    if (negative) end[-++n] = u'-';
    if (positive && (own.flags & FormatPlaceholder::kPlusSign)) end[-++n] = u'+';
    Insert(end - n, n);
}

YFormat& YFormat::AddInt(int64_t value) {
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    AddNumber(magnitude, value<0, value> 0);
    return *this;
}

YFormat& YFormat::AddUInt64(uint64_t value) {
    AddNumber(value, false, value != 0);
    return *this;
}

YFormat& YFormat::AddDouble(double value) {
    const int32_t k = nextArgument;
    if (k >= placeholderCount || k >= kMaxPlaceholders) {
        ++nextArgument;
        return *this;
    }
    const FormatPlaceholder& own = placeholders[k];
    YString number = YString::FromDouble(value, static_cast<uint8_t>(own.precision));
    if ((own.flags & FormatPlaceholder::kPlusSign) && value > 1e-10) number.InsertUnits(0, u"+", 1);
    return AddText(number);
}

}  // namespace veltrane::inline core
