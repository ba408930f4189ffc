#pragma once
// YVariant: the tagged value of every XML attribute and node value (an integer of 64, 32, 16 or
// 8 bits, a float, a double, a text or a byte buffer), with its conversions, its order and its
// compact binary form (a tag byte and a little-endian value) that stored YBX files rely on.

#include <cstdint>

#include "core/base/byte_buffer.h"
#include "core/base/ystring.h"

namespace veltrane::inline io {

class YStream;
struct YByteSink;

/// A value; used by one thread at a time. A buffer variant owns its pooled byte-buffer record.
class YVariant {
public:
    enum Kind : int32_t { kInt64 = 0, kInt32 = 1, kInt16 = 2, kInt8 = 3, kFloat = 4, kDouble = 5, kText = 6, kBuffer = 7 };

    /// An empty text.
    YVariant() noexcept = default;
    /// A buffer is copied deeply into a fresh record.
    YVariant(const YVariant& other);
    YVariant(YVariant&& other) noexcept;
    YVariant& operator=(const YVariant& other);
    YVariant& operator=(YVariant&& other) noexcept;
    ~YVariant();

    void Assign(const YVariant& other) { *this = other; }
    /// Becomes an empty text; the buffer record goes back to its pool.
    void Clear();

    void SetInt64(int64_t v);
    void SetInt32(int32_t v);
    void SetInt16(int16_t v);
    void SetInt8(int8_t v);
    void SetFloat(float v);
    void SetDouble(double v);
    void SetText(const YString& text);
    /// The same from UTF-16 units, without an intermediate text.
    void SetText(const char16_t* units, int32_t count);
    /// Stores a copy of the bytes, zlib-compressed at level 9 when packed. A length of 0 or less
    /// leaves an empty text. Stream and zlib errors pass through.
    void SetBuffer(const void* bytes, int64_t length, bool packed);

    Kind GetKind() const { return static_cast<Kind>(kind_); }
    /// For buffers: the bytes are held zlib-compressed.
    bool IsPacked() const { return kind_ == kBuffer && value_.packed; }
    /// The buffer record of a buffer variant, else null; the variant keeps it.
    const YByteBuffer* Buffer() const { return buffer_; }
    const YShortString& Text() const { return text_; }

    /// A buffer of size 0 or an empty text; never a number.
    bool IsEmpty() const;
    /// A text gets the text appended; any other kind becomes that text.
    void AppendText(const YString& text);

    // Conversions never fail: what is not a number reads as 0; results beyond the target's range
    // saturate at its limits, and NaN gives 0.
    bool ToBool() const;
    int16_t ToInt16() const;
    int32_t ToInt() const;
    int64_t ToInt64() const;
    float ToFloat() const;
    double ToDouble() const;
    /// Numbers in decimal (floats with 6 decimals, doubles with 12 significant digits), the
    /// text itself, a buffer as '$' and base64 of its stored bytes.
    YString ToString() const;

    /// Writes at most max bytes of the value's bytes to target; returns how many. A packed
    /// buffer is inflated; a text is decoded from '$'+base64 (dollarForm), base64 or
    /// hexadecimal, and with unpack inflated when it holds zlib data. Numbers throw
    /// "Not a buffer variant." (code 0).
    int64_t WriteBufferTo(YStream& target, bool unpack, bool dollarForm, int64_t max) const;

    /// Negative, 0 or positive. Texts compare with accents as their base letters (case counts);
    /// a text or buffer against another kind compares both as texts; other mixed kinds compare
    /// as doubles (differences within 1e-10 are equal).
    int32_t Compare(const YVariant& other) const;

    /// Appends the binary form: integers in the smallest width that holds them.
    void Write(YByteSink& sink) const;
    /// Reads one value at offset of source into this variant and returns the offset behind it.
    /// Throws "Unknown variant type." or "Data range not available." (code 0); the variant is
    /// unchanged then. A text whose stored form is longer than a compressed document may be
    /// (kMaxInflatedDocument, 64 MiB) is refused with the latter before anything is allocated.
    int64_t Read(const YByteBuffer& source, int64_t offset);

private:
    int64_t IntegerValue() const;  // kinds 0 to 3, sign-extended
    double NumberValue() const;    // kinds 0 to 5
    void ReleaseBuffer() noexcept;

    int32_t kind_ = kText;
    union Value {
        int64_t i64;
        int32_t i32;
        int16_t i16;
        int8_t i8;
        float f;
        double d;
        bool packed;
    } value_{0};
    YShortString text_;
    YByteBuffer* buffer_ = nullptr;
};

/// The text as a double: commas read as points, leading blanks skipped, the longest valid prefix
/// taken, 0 when there is none. Used for texts of both storages.
double ShortTextToDouble(const YShortString& text);

/// Assigns the variant's text form (YVariant::ToString) to the text.
void AssignVariant(YString& text, const YVariant& variant);

}  // namespace veltrane::inline io
