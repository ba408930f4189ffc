#pragma once
// The framework's text value: UTF-16 code units in one of three storages.
//   mode 0  a borrowed zero-terminated 8-bit literal, read as Latin-1; never written, never freed
//   mode 1  up to 59 units inside the value
//   mode 2  a shared, reference-counted heap block, copied before a write (copy on write)
// A value holds no pointer into itself, so it may be moved by copying its bytes.
// One value is not synchronised; copies sharing a heap block may live on different threads.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string_view>

namespace veltrane::inline core {

class YShortString;
struct YByteBuffer;

namespace text_detail {
// The block header in front of the characters; shared by YString and YShortString.
struct HeapHeader {
    int32_t size;                // the whole block in bytes, header included
    std::atomic<int32_t> count;  // values pointing into the block
};
}  // namespace text_detail
template <typename T>
class YArray;

class YString {
public:
    static constexpr int32_t kInlineCapacity = 59;  // characters, the terminator not counted

    enum Mode : int32_t { kBorrowed = 0, kInline = 1, kHeap = 2 };

    /// The shared empty text (borrowed, length 0).
    YString() noexcept;
    /// Borrows the literal; nothing is copied, so it must outlive every copy (static text).
    YString(const char* literal) noexcept;  // NOLINT: implicit on purpose, literals are texts
    YString(const YString& other);
    YString(YString&& other) noexcept;
    explicit YString(const YShortString& other);
    /// A writable copy of `count` UTF-16 units.
    YString(const char16_t* units, int32_t count);
    ~YString();

    /// Assign: releases the own block, then copies by the copy rules; self-assignment is a no-op.
    YString& operator=(const YString& other);
    YString& operator=(YString&& other) noexcept;

    static YString FromUtf16(std::u16string_view units) {
        return YString(units.data(), static_cast<int32_t>(units.size()));
    }
    /// A writable copy of Latin-1 bytes (each byte one unit), for text that is not static.
    static YString FromLatin1(std::string_view bytes);

    /// A new text holding its own copy of the zero-terminated 8-bit text, each byte widened to
    /// one unit (Latin-1, no code page): inline below 60 characters, else a heap block of the
    /// smallest power of two of at least 2n + 10 bytes. Never borrows the bytes. Throws
    /// std::bad_alloc for more than 2^29 - 5 characters or when memory runs out.
    static YString AssignCString(const char* text);

    int32_t Length() const noexcept { return length_; }
    bool IsEmpty() const noexcept { return length_ == 0; }
    Mode StorageMode() const noexcept { return static_cast<Mode>(mode_); }

    /// The character at `index` (0 <= index < Length()); a borrowed byte b reads as U+00bb.
    char16_t CharAt(int32_t index) const noexcept {
        return mode_ == kBorrowed ? static_cast<char16_t>(static_cast<unsigned char>(storage_.borrowed[index]))
                                  : Units()[index];
    }
    char16_t operator[](int32_t index) const noexcept { return CharAt(index); }

    /// The borrowed bytes in mode 0, else nullptr.
    const char* BorrowedBytes() const noexcept { return mode_ == kBorrowed ? storage_.borrowed : nullptr; }
    /// The zero-terminated units in modes 1 and 2, else nullptr (use CharAt or MakeWritable).
    const char16_t* Units() const noexcept {
        return mode_ == kInline ? storage_.inline_units : mode_ == kHeap ? storage_.heap : nullptr;
    }

    /// Widens a borrowed literal and unshares a shared block; afterwards Data() may be written.
    void MakeWritable();
    /// Makes the text writable with room for n characters (n >= Length()).
    void Reserve(int32_t n);
    /// The writable units (calls MakeWritable first). Pair with SetLength after writing.
    char16_t* Data();
    /// Sets the length of a writable text and writes its terminator; n must fit the storage.
    void SetLength(int32_t n) noexcept;
    /// How many characters fit without reallocating (59 inline, the block's room on the heap).
    int32_t Capacity() const noexcept;

    void Append(const YString& other) {
        // Inline fast path: a UTF-16 piece into a private text that has the room already.
        if (other.mode_ != kBorrowed && other.length_ > 0) {
            char16_t* room = ExistingRoom(static_cast<int64_t>(length_) + other.length_);
            if (room) {
                std::memcpy(room + length_, other.Units(), sizeof(char16_t) * static_cast<size_t>(other.length_));
                length_ += other.length_;
                room[length_] = 0;
                return;
            }
        }
        AppendGeneral(other);
    }
    void AppendLatin1(const char* bytes, int32_t count);
    void AppendUnits(const char16_t* units, int32_t count);
    void AppendChar(char16_t c) { AppendUnits(&c, 1); }
    /// Replaces the text with the decoding of zero-terminated UTF-8 bytes (core/text/short_text.cpp).
    void AssignUtf8(const char* utf8);

    /// The number the text starts with, after leading blanks (a ',' reads as the decimal point);
    /// 0.0 when it starts with none. Defined with the format scanner.
    double ToDouble() const;

    /// Exact comparison of the code units (a borrowed text equals its widened form).
    bool Equals(const YString& other) const noexcept;
    bool operator==(const YString& other) const noexcept { return Equals(other); }

    /// The heap block's reference count and size in bytes; 0 for other modes. For tests and
    /// diagnostics.
    int32_t SharedCount() const noexcept;
    int32_t HeapBlockBytes() const noexcept;

    /// Bytes of a heap block for n characters: the smallest power of two of at least 2n + 10.
    static int32_t HeapBlockSizeFor(int32_t n) noexcept;

    /// The text as UTF-16 units for a system call, with a zero unit at the end when `terminate`.
    /// A UTF-16 text is borrowed, valid only while the text lives unchanged; a borrowed 8-bit
    /// text is widened (Latin-1) into an owned block. Throws std::bad_alloc.
    static void ToWideChars(const YString& text, YByteBuffer& buffer, bool terminate);

    // ---- Number text (number_text.cpp) ----
    /// The value in `base` (2..16, digits "0123456789ABCDEF") with at least `minimumDigits`
    /// characters, padded on the left with `fill`; a '-' stands in front of the fill.
    static YString FromInt(int64_t value, int8_t base = 10, int8_t minimumDigits = 0, char16_t fill = u' ');
    /// Reads an optional '-' and digits of `base` from the start; stops at the first other
    /// character (no blanks, '+' or prefixes). Wraps on overflow. `charactersRead` gets the
    /// count read, the '-' included.
    int64_t ToInt64(int8_t base = 10, int32_t* charactersRead = nullptr) const;
    /// 0 decimals: rounded, halves away from zero; 1..9: fixed notation, magnitudes below 1e-6
    /// print as zero; 10..99: general notation with that many significant digits.
    static YString FromDouble(double value, uint8_t decimals);

    // ---- Text operations (text_operations.cpp) ----
    // Positions are clamped as stated; searches return -1 when nothing is found. Operations that
    // change the text make it writable first, so no other copy is affected. "NoCase" folds the
    // ASCII letters A to Z only. All throw std::bad_alloc when memory runs out.

    /// Characters from `start` (below 0 counts as 0), at most `count`; the whole text is a copy
    /// by the copy rules (a borrowed literal stays borrowed).
    YString Substring(int32_t start, int32_t count) const;
    /// First occurrence at or after `start`. An empty pattern is found at `start`.
    int32_t Find(const YString& pattern, int32_t start) const;
    int32_t FindNoCase(const YString& pattern, int32_t start) const;
    /// Last occurrence that begins at or before `position` (0x7fffffff for the whole text).
    int32_t FindLastNoCase(const YString& pattern, int32_t position) const;
    /// Returns the number of characters replaced.
    int32_t ReplaceChar(char16_t from, char16_t to);
    /// Replaces each occurrence of `c` (either ASCII case) by `replacement`; inserted text is
    /// not searched again. Returns the number of replacements.
    int32_t ReplaceCharWithText(char16_t c, const YString& replacement);
    void ReplaceRange(int32_t position, int32_t count, const YString& replacement);
    /// Replaces every pattern by the replacement of the same index, in passes over all patterns
    /// until a pass replaces nothing; returns the total. A replacement must not lead back to its
    /// own pattern (the passes would never end). Empty patterns are skipped.
    int32_t ReplaceAllNoCase(const YArray<YString>& patterns, const YArray<YString>& replacements);
    /// Inserts at `position` (beyond the end counts as the end).
    void Insert(int32_t position, const YString& text);
    void InsertUnits(int32_t position, const char16_t* units, int32_t count);
    void AppendRepeated(char16_t c, int32_t n);
    /// Removes `count` characters at `position`; nothing when the position is outside the text
    /// or nothing is left to remove. A heap block keeps its size.
    void Delete(int32_t position, int32_t count);
    void MakeLowerAscii();
    /// Trim characters of code 32 or less (blanks, control characters, zero units).
    void TrimLeft();
    void TrimRight();
    /// Keeps 0-9, A-Z and a-z only.
    void KeepAlphanumeric();
    /// Removes every character of code 32 or less.
    void RemoveWhitespace();
    /// Keeps only the characters the predicate accepts, in their order.
    void KeepIf(bool (*keep)(char16_t));
    /// Removes the codes 1-8 and 11-31; tab, line feed and zero units stay.
    void RemoveControlChars();
    /// CR LF pairs and lone CRs become one LF each.
    void NormalizeLineBreaks();
    /// Accented letters become their base letters (case kept).
    void RemoveAccents();
    /// Appends the fields between the separators to `target`: empty fields become
    /// `placeholder`, an empty last field is dropped ("a;;b" gives a, placeholder, b).
    void Split(char16_t separator, YArray<YString>& target, const YString& placeholder) const;
    /// Appends the fields between occurrences of the separator text (found without regard to
    /// ASCII case) to `target`: empty fields stay empty, an empty last field is dropped ("a;;b"
    /// gives a, "", b; "a;" gives a); an empty text appends nothing. The separator must not be
    /// empty.
    void SplitText(const YString& separator, YArray<YString>& target) const;

    // ---- Comparison (text_compare.cpp) ----
    /// Compares `count` characters from the two starts without regard to case (A-Z) and
    /// accents; positions beyond a text read as its end. 0 when equal.
    int32_t CompareNoCase(int32_t ownStart, const YString& other, int32_t otherStart, int32_t count) const;
    /// Compares up to `count` characters from the two starts, each accented letter read as its
    /// base letter (case kept); positions beyond a text read as its end. The first position
    /// where they differ, or where this text ends, gives own - other; otherwise 0 (also for a
    /// count of 0 or less).
    int32_t CompareFolded(int32_t ownStart, const YString& other, int32_t otherStart, int32_t count) const;

private:
    friend class YShortString;
    void CopyFrom(int32_t length, int32_t mode, const void* storage);
    void Release() noexcept;
    void SetEmpty() noexcept;
    bool PointsIntoOwnStorage(const char16_t* units) const noexcept;
    // Reserve(own + added) and the writable units; throws std::bad_alloc when the sum overflows.
    char16_t* RoomFor(int32_t own, int32_t added);
    void AppendGeneral(const YString& other);
    // The writable units when the text is private and holds n characters already, else null.
    char16_t* ExistingRoom(int64_t n) const noexcept {
        if (mode_ == kInline) return n <= kInlineCapacity ? const_cast<char16_t*>(storage_.inline_units) : nullptr;
        if (mode_ != kHeap) return nullptr;
        const auto* header = reinterpret_cast<const text_detail::HeapHeader*>(
            reinterpret_cast<const char*>(storage_.heap) - sizeof(text_detail::HeapHeader));
        if (n > (header->size - static_cast<int32_t>(sizeof(text_detail::HeapHeader)) - 2) / 2) return nullptr;
        return header->count.load(std::memory_order_acquire) == 1 ? storage_.heap : nullptr;
    }

    int32_t length_;
    int32_t mode_;
    union Storage {
        const char* borrowed;
        char16_t inline_units[kInlineCapacity + 1];
        char16_t* heap;
    } storage_;
};

/// The variant's and the hashed name's text: the same modes as YString with room for 23
/// characters inside. Long texts share heap blocks with YString.
class YShortString {
public:
    static constexpr int32_t kInlineCapacity = 23;

    YShortString() noexcept;
    YShortString(const char* literal) noexcept;  // NOLINT: borrowed, like YString
    YShortString(const YShortString& other);
    YShortString(YShortString&& other) noexcept;
    YShortString(const YString& other);  // NOLINT: texts pass freely between the two types
    ~YShortString();
    YShortString& operator=(const YShortString& other);
    YShortString& operator=(YShortString&& other) noexcept;
    /// Becomes a private copy of the units (which may lie in this text).
    void Assign(const char16_t* units, int32_t count);

    int32_t Length() const noexcept { return length_; }
    YString::Mode StorageMode() const noexcept { return static_cast<YString::Mode>(mode_); }
    char16_t CharAt(int32_t index) const noexcept {
        return mode_ == YString::kBorrowed ? static_cast<char16_t>(static_cast<unsigned char>(storage_.borrowed[index]))
                                           : (mode_ == YString::kInline ? storage_.inline_units : storage_.heap)[index];
    }
    YString ToString() const { return YString(*this); }
    int32_t SharedCount() const noexcept;

    // Short text conversions (core/text/short_text.cpp).
    /// The borrowed bytes in mode 0, else nullptr.
    const char* BorrowedBytes() const noexcept { return mode_ == YString::kBorrowed ? storage_.borrowed : nullptr; }
    /// The zero-terminated units in modes 1 and 2, else nullptr.
    const char16_t* Units() const noexcept {
        return mode_ == YString::kInline ? storage_.inline_units : mode_ == YString::kHeap ? storage_.heap : nullptr;
    }
    /// The value as text: precision 0 rounds to an integer, 1..9 fixed decimals (magnitudes
    /// below 1e-6 as 0), 10..99 that many significant digits.
    void SetDouble(double value, uint8_t precision);
    /// Digits of the value in base 2..16 ("0123456789ABCDEF"), filled to width (at most 62) in
    /// front; a minus sign goes before the fill.
    void SetInt(int64_t value, int32_t base, int32_t width, char16_t fill);
    /// Replaces every `from` by `to` in the string's own copy; returns how many.
    int32_t ReplaceChar(char16_t from, char16_t to);
    /// Makes the text writable with room for n units, keeping its first min(length, n) units.
    /// Then write through WritableUnits() and call SetLength().
    void Reserve(int32_t n);
    char16_t* WritableUnits() noexcept { return mode_ == YString::kInline ? storage_.inline_units : storage_.heap; }
    /// Sets the length of a reserved text and writes its terminator.
    void SetLength(int32_t n) noexcept;

private:
    friend class YString;
    void CopyFrom(int32_t length, int32_t mode, const void* storage);
    void Release() noexcept;

    int32_t length_;
    int32_t mode_;
    union Storage {
        const char* borrowed;
        char16_t inline_units[kInlineCapacity + 1];
        char16_t* heap;
    } storage_;
};

/// Collects characters in a fixed buffer and appends them to its target 255 at a time.
/// The destructor flushes what is left, so leaving early by an exception loses nothing.
class TextAppender {
public:
    explicit TextAppender(YString& target) noexcept : target_(target) {}
    ~TextAppender();
    TextAppender(const TextAppender&) = delete;
    TextAppender& operator=(const TextAppender&) = delete;

    void Put(char16_t c) {
        // The character is stored before the count, so a loop of Puts keeps the count in a
        // register instead of reloading it after every store.
        const int32_t n = count_;
        buffer_[n] = c;
        count_ = n + 1;
        if (n + 1 >= 255) Flush();
    }
    /// Appends the collected characters up to the first zero unit, then starts over.
    void Flush();
    /// Characters collected since the last flush.
    int32_t Count() const noexcept { return count_; }

private:
    YString& target_;
    char16_t buffer_[256];
    int32_t count_ = 0;
};

/// Whether the texts hold the same units, each read in its own storage (a borrowed byte b reads
/// as U+00bb): the exact comparison, case and accents counting.
bool SameUnits(const YString& a, const YString& b) noexcept;
bool SameUnits(const YShortString& a, const YString& b) noexcept;
bool SameUnits(const YShortString& a, const YShortString& b) noexcept;
bool SameUnits(const YShortString& a, const char16_t* units, int32_t count) noexcept;

/// Prints the text for test failure messages (non-ASCII as \uXXXX).
void PrintTo(const YString& text, std::ostream* os);

}  // namespace veltrane::inline core
