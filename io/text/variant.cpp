#include "io/text/variant.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "core/base/exception.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/text/text_codec.h"
#include "io/streams/memory_stream.h"
#include "io/streams/stream.h"
#include "io/compression/zlib_stream.h"

namespace veltrane::inline io {

namespace {

constexpr int64_t kPiece = 65536;

template <class T>
T Saturate(int64_t v) {
    if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

// Rounds half to even; beyond the 64-bit range saturates, NaN gives 0.
int64_t RoundToInt64(double v) {
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);
    if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

// An optional '-', then decimal digits up to the first other character; nothing is skipped.
// Beyond the 64-bit range the value saturates.
int64_t LeadingInteger(const YShortString& text) {
    const int32_t n = text.Length();
    int32_t i = 0;
    bool negative = false;
    if (n > 0 && text.CharAt(0) == u'-') {
        negative = true;
        i = 1;
    }
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; i < n; ++i) {
        char16_t c = text.CharAt(i);
        if (c < u'0' || c > u'9') break;
        uint64_t digit = c - u'0';
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

int32_t Sign(double difference) { return difference < -1e-10 ? -1 : (difference > 1e-10 ? 1 : 0); }

YException DataRangeNotAvailable() { return YException("Data range not available.", YException::kGeneral); }

void PutLittleEndian(YByteSink& sink, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) sink.PutByte(static_cast<uint8_t>(v >> (8 * i)));
}

// Each unit (below 256) as one byte, with the flush points of PutByte: the buffer goes to the
// stream when it holds capacity - 1 bytes (at least one) and another byte comes.
void PutNarrowed(YByteSink& sink, const char16_t* units, int32_t count) {
    const int64_t limit = sink.capacity - 1 < 1 ? 1 : sink.capacity - 1;
    int32_t i = 0;
    while (i < count) {
        if (sink.fill >= limit) sink.Flush();
        const int64_t room = limit - sink.fill;
        const int32_t run = room < count - i ? static_cast<int32_t>(room) : count - i;
        uint8_t* out = sink.buffer + sink.fill;
        for (int32_t k = 0; k < run; ++k) out[k] = static_cast<uint8_t>(units[i + k]);
        sink.fill += run;
        i += run;
    }
}

uint64_t GetLittleEndian(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

// A fresh pooled record holding a copy of the bytes.
YByteBuffer* PooledCopy(const void* bytes, int64_t size) {
    YByteBuffer* record = ByteBufferPool::Allocate();
    try {
        *record = YByteBuffer(size);
        if (size > 0) std::memcpy(record->data, bytes, static_cast<size_t>(size));
    } catch (...) {
        ByteBufferPool::Free(record);
        throw;
    }
    return record;
}

// Reads through an inflating stream in pieces, at most max bytes, writing each piece to target.
int64_t InflateTo(YStream& compressed, YStream& target, int64_t max) {
    YZlibStream inflater;
    inflater.Init(&compressed, false, 100);
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
    int64_t total = 0;
    while (total < max) {
        int64_t want = max - total < kPiece ? max - total : kPiece;
        int64_t got = inflater.Read(piece.get(), want);
        if (got > 0) target.Write(piece.get(), got);
        total += got > 0 ? got : 0;
        if (got < kPiece) break;
    }
    return total;
}

int64_t CopyTo(YStream& source, YStream& target, int64_t max) {
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
    int64_t total = 0;
    while (total < max) {
        int64_t want = max - total < kPiece ? max - total : kPiece;
        int64_t got = source.Read(piece.get(), want);
        if (got > 0) target.Write(piece.get(), got);
        total += got > 0 ? got : 0;
        if (got < kPiece) break;
    }
    return total;
}

}  // namespace

// ---- life

YVariant::YVariant(const YVariant& other) : kind_(other.kind_), value_(other.value_), text_(other.text_) {
    if (other.buffer_) buffer_ = PooledCopy(other.buffer_->data, other.buffer_->size);
}

YVariant::YVariant(YVariant&& other) noexcept
    : kind_(other.kind_), value_(other.value_), text_(std::move(other.text_)), buffer_(other.buffer_) {
    other.buffer_ = nullptr;
    other.kind_ = kText;
}

YVariant& YVariant::operator=(const YVariant& other) {
    if (this == &other) return *this;
    if (other.buffer_ == nullptr) {
        // Only the text can fail to copy, and it is copied before anything changes.
        text_ = other.text_;
        if (buffer_) ReleaseBuffer();
        kind_ = other.kind_;
        value_ = other.value_;
        return *this;
    }
    YVariant copy(other);
    *this = std::move(copy);
    return *this;
}

YVariant& YVariant::operator=(YVariant&& other) noexcept {
    if (this == &other) return *this;
    ReleaseBuffer();
    kind_ = other.kind_;
    value_ = other.value_;
    text_ = std::move(other.text_);
    buffer_ = other.buffer_;
    other.buffer_ = nullptr;
    other.kind_ = kText;
    return *this;
}

YVariant::~YVariant() {
    if (buffer_) ReleaseBuffer();
}

void YVariant::ReleaseBuffer() noexcept {
    ByteBufferPool::Free(buffer_);
    buffer_ = nullptr;
}

void YVariant::Clear() {
    if (buffer_) ReleaseBuffer();
    kind_ = kText;
    value_.i64 = 0;
    // The shared empty text stays as it is.
    if (text_.Length() != 0 || text_.BorrowedBytes() == nullptr) text_ = YShortString();
}

void YVariant::SetInt64(int64_t v) {
    Clear();
    kind_ = kInt64;
    value_.i64 = v;
}
void YVariant::SetInt32(int32_t v) {
    Clear();
    kind_ = kInt32;
    value_.i32 = v;
}
void YVariant::SetInt16(int16_t v) {
    Clear();
    kind_ = kInt16;
    value_.i16 = v;
}
void YVariant::SetInt8(int8_t v) {
    Clear();
    kind_ = kInt8;
    value_.i8 = v;
}
void YVariant::SetFloat(float v) {
    Clear();
    kind_ = kFloat;
    value_.f = v;
}
void YVariant::SetDouble(double v) {
    Clear();
    kind_ = kDouble;
    value_.d = v;
}
void YVariant::SetText(const YString& text) {
    YShortString copy(text);
    Clear();
    text_ = std::move(copy);
}

void YVariant::SetText(const char16_t* units, int32_t count) {
    if (kind_ == kText && !buffer_) {
        text_.Assign(units, count);
        value_.i64 = 0;
        return;
    }
    YShortString copy;
    copy.Assign(units, count);
    Clear();
    text_ = std::move(copy);
}

void YVariant::SetBuffer(const void* bytes, int64_t length, bool packed) {
    Clear();
    if (length <= 0) return;
    if (!packed) {
        buffer_ = PooledCopy(bytes, length);
    } else {
        YMemoryStream compressed;
        YZlibStream deflater;
        deflater.Init(&compressed, true, 100);
        deflater.Write(bytes, length);
        deflater.Finish();
        buffer_ = PooledCopy(compressed.Data(), compressed.GetSize());
    }
    kind_ = kBuffer;
    value_.i64 = 0;
    value_.packed = packed;
}

bool YVariant::IsEmpty() const {
    if (kind_ == kBuffer) return !buffer_ || buffer_->size == 0;
    return kind_ == kText && text_.Length() == 0;
}

void YVariant::AppendText(const YString& text) {
    if (kind_ != kText) {
        SetText(text);
        return;
    }
    const int32_t own = text_.Length(), added = text.Length();
    if (added == 0) return;
    YString source(text);  // text may share its block with ours
    text_.Reserve(own + added);
    char16_t* units = text_.WritableUnits();
    for (int32_t i = 0; i < added; ++i) units[own + i] = source.CharAt(i);
    text_.SetLength(own + added);
}

// ---- conversions

int64_t YVariant::IntegerValue() const {
    switch (kind_) {
        case kInt64: return value_.i64;
        case kInt32: return value_.i32;
        case kInt16: return value_.i16;
        case kInt8: return value_.i8;
        default: return 0;
    }
}

double YVariant::NumberValue() const {
    if (kind_ == kFloat) return value_.f;
    if (kind_ == kDouble) return value_.d;
    return static_cast<double>(IntegerValue());
}

bool YVariant::ToBool() const {
    switch (kind_) {
        case kInt64:
        case kInt32:
        case kInt16:
        case kInt8: return IntegerValue() != 0;
        case kFloat:
        case kDouble: {
            double v = NumberValue();
            return std::isnan(v) || std::fabs(v) >= 1e-10;
        }
        case kText: return LeadingInteger(text_) != 0;
        default: return false;
    }
}

int64_t YVariant::ToInt64() const {
    switch (kind_) {
        case kInt64:
        case kInt32:
        case kInt16:
        case kInt8: return IntegerValue();
        case kFloat:
        case kDouble: return RoundToInt64(NumberValue());
        case kText: return LeadingInteger(text_);
        default: return 0;
    }
}

int32_t YVariant::ToInt() const { return kind_ == kBuffer ? 0 : Saturate<int32_t>(ToInt64()); }

int16_t YVariant::ToInt16() const { return kind_ == kBuffer ? 0 : Saturate<int16_t>(ToInt64()); }

double YVariant::ToDouble() const {
    if (kind_ == kText) return ShortTextToDouble(text_);
    if (kind_ == kBuffer) return 0.0;
    return NumberValue();
}

float YVariant::ToFloat() const {
    if (kind_ == kInt64) return static_cast<float>(value_.i64);  // nearest float, not via double
    if (kind_ == kFloat) return value_.f;
    return static_cast<float>(ToDouble());
}

YString YVariant::ToString() const {
    switch (kind_) {
        case kInt64:
        case kInt32:
        case kInt16:
        case kInt8: return YString::FromInt(IntegerValue(), 10, 0, u' ');
        case kFloat:
        case kDouble: {
            YShortString s;
            s.SetDouble(NumberValue(), kind_ == kFloat ? 6 : 12);
            return YString(s);
        }
        case kText: return YString(text_);
        case kBuffer: {
            YMemoryStream bytes;
            if (buffer_ && buffer_->size > 0) bytes.Attach(buffer_->data, buffer_->size);
            YString text;
            YStream::ReadAllBase64(bytes, text, true, true);
            return text;
        }
        default: return YString();
    }
}

double ShortTextToDouble(const YShortString& text) {
    const int32_t n = text.Length();
    std::string narrow(static_cast<size_t>(n), '\0');
    for (int32_t i = 0; i < n; ++i) {
        char16_t c = text.CharAt(i);
        // Only ASCII can belong to a number; anything else ends it.
        narrow[static_cast<size_t>(i)] = c == u',' ? '.' : (c < 128 && c != 0 ? static_cast<char>(c) : '\x01');
    }
    return std::strtod(narrow.c_str(), nullptr);
}

void AssignVariant(YString& text, const YVariant& variant) { text = variant.ToString(); }

// ---- bytes out

int64_t YVariant::WriteBufferTo(YStream& target, bool unpack, bool dollarForm, int64_t max) const {
    if (kind_ == kBuffer) {
        if (!buffer_ || buffer_->size <= 0 || max <= 0) return 0;
        if (!value_.packed) {
            int64_t n = buffer_->size < max ? buffer_->size : max;
            target.Write(buffer_->data, n);
            return n;
        }
        YMemoryStream compressed;
        compressed.Attach(buffer_->data, buffer_->size);
        return InflateTo(compressed, target, max);
    }
    if (kind_ != kText) throw YException("Not a buffer variant.", YException::kGeneral);

    YMemoryStream decoded;
    DecodeTextToStream(decoded, YString(text_), dollarForm);
    decoded.Seek(0, 0);
    if (unpack) {
        YMemoryStream inflated;
        bool isZlib = true;
        try {
            InflateTo(decoded, inflated, max);
        } catch (const YException&) {
            isZlib = false;  // not zlib data: the decoded bytes are the value
        }
        if (isZlib) {
            inflated.Seek(0, 0);
            return CopyTo(inflated, target, std::numeric_limits<int64_t>::max());
        }
        decoded.Seek(0, 0);
    }
    return CopyTo(decoded, target, max);
}

// ---- order

int32_t YVariant::Compare(const YVariant& other) const {
    if (kind_ == other.kind_) {
        switch (kind_) {
            case kInt64:
            case kInt32: {
                int64_t a = IntegerValue(), b = other.IntegerValue();
                return a < b ? -1 : (a > b ? 1 : 0);
            }
            case kInt16:
            case kInt8: return static_cast<int32_t>(IntegerValue() - other.IntegerValue());
            case kFloat: return Sign(static_cast<double>(value_.f - other.value_.f));
            case kDouble: return Sign(value_.d - other.value_.d);
            case kText: return CompareTextNoAccent(YString(text_), YString(other.text_));
            case kBuffer: {
                int64_t a = buffer_ ? buffer_->size : 0, b = other.buffer_ ? other.buffer_->size : 0;
                if (a != b) return a < b ? -1 : 1;
                if (a == 0) return 0;
                int c = std::memcmp(buffer_->data, other.buffer_->data, static_cast<size_t>(a));
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            default: return 0;
        }
    }
    if (kind_ >= kText || other.kind_ >= kText) return CompareTextNoAccent(ToString(), other.ToString());
    return Sign(NumberValue() - other.NumberValue());
}

// ---- binary form

void YVariant::Write(YByteSink& sink) const {
    switch (kind_) {
        case kInt64:
        case kInt32:
        case kInt16:
        case kInt8: {
            int64_t v = IntegerValue();
            if (v >= -128 && v <= 127) {
                sink.PutByte('1');
                PutLittleEndian(sink, static_cast<uint64_t>(v), 1);
            } else if (v >= -32768 && v <= 32767) {
                sink.PutByte('2');
                PutLittleEndian(sink, static_cast<uint64_t>(v), 2);
            } else if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                sink.PutByte('4');
                PutLittleEndian(sink, static_cast<uint64_t>(v), 4);
            } else {
                sink.PutByte('8');
                PutLittleEndian(sink, static_cast<uint64_t>(v), 8);
            }
            return;
        }
        case kFloat: {
            uint32_t bits;
            std::memcpy(&bits, &value_.f, 4);
            sink.PutByte('f');
            PutLittleEndian(sink, bits, 4);
            return;
        }
        case kDouble: {
            uint64_t bits;
            std::memcpy(&bits, &value_.d, 8);
            sink.PutByte('d');
            PutLittleEndian(sink, bits, 8);
            return;
        }
        case kText: {
            const int32_t n = text_.Length();
            if (const char* bytes = text_.BorrowedBytes()) {
                sink.PutByte('s');
                sink.PutBlock(bytes, n + 1);  // with the literal's own zero byte
                return;
            }
            const char16_t* units = text_.Units();
            bool latin1 = true;
            for (int32_t i = 0; i < n && latin1; ++i) latin1 = units[i] <= 255;
            if (latin1) {
                sink.PutByte('s');
                PutNarrowed(sink, units, n);
                sink.PutByte(0);
                return;
            }
            // Stored: its raw-byte escapes (a path that is not UTF-8) are read back as escapes.
            YByteBuffer utf8 = YUtf8Codec::EncodeStored(YString(text_), false);
            sink.PutByte('u');
            PutLittleEndian(sink, static_cast<uint64_t>(utf8.size), 4);
            sink.PutBlock(utf8.data, utf8.size);
            return;
        }
        case kBuffer: {
            const int64_t size = buffer_ ? buffer_->size : 0;
            if (size <= std::numeric_limits<int32_t>::max()) {
                sink.PutByte(value_.packed ? 'z' : 'b');
                PutLittleEndian(sink, static_cast<uint64_t>(size), 4);
            } else {
                sink.PutByte(value_.packed ? 'Z' : 'B');
                PutLittleEndian(sink, static_cast<uint64_t>(size), 8);
            }
            if (size > 0) sink.PutBlock(buffer_->data, size);
            return;
        }
        default: sink.PutByte('!');
    }
}

int64_t YVariant::Read(const YByteBuffer& source, int64_t offset) {
    const int64_t size = source.size;
    const uint8_t* data = source.data;
    // True when n bytes from position p lie inside the source.
    auto inside = [size](int64_t p, int64_t n) { return p >= 0 && n >= 0 && p <= size && n <= size - p; };
    if (!inside(offset, 1)) throw DataRangeNotAvailable();
    const uint8_t tag = data[offset];
    const int64_t body = offset + 1;
    YVariant result;
    int64_t end;
    auto integer = [&](int bytes) {
        if (!inside(body, bytes)) throw DataRangeNotAvailable();
        uint64_t raw = GetLittleEndian(data + body, bytes);
        end = body + bytes;
        return raw;
    };
    switch (tag) {
        case '1': result.SetInt8(static_cast<int8_t>(integer(1))); break;
        case '2': result.SetInt16(static_cast<int16_t>(integer(2))); break;
        case '4': result.SetInt32(static_cast<int32_t>(integer(4))); break;
        case '8': result.SetInt64(static_cast<int64_t>(integer(8))); break;
        case 'f': {
            uint32_t bits = static_cast<uint32_t>(integer(4));
            float f;
            std::memcpy(&f, &bits, 4);
            result.SetFloat(f);
            break;
        }
        case 'd': {
            uint64_t bits = integer(8);
            double d;
            std::memcpy(&d, &bits, 8);
            result.SetDouble(d);
            break;
        }
        case 's': {
            if (!inside(body, 1)) throw DataRangeNotAvailable();
            const void* zero = std::memchr(data + body, 0, static_cast<size_t>(size - body));
            if (!zero) throw DataRangeNotAvailable();
            const int64_t n = static_cast<const uint8_t*>(zero) - (data + body);
            if (n > kMaxInflatedDocument) throw DataRangeNotAvailable();
            if (n > 0 && n <= YShortString::kInlineCapacity) {
                // A short text is widened on the stack and goes inline: no intermediate text.
                char16_t units[YShortString::kInlineCapacity + 1];
                int64_t i = 0;
                if constexpr (std::endian::native == std::endian::little) {
                    for (; i + 4 <= n; i += 4) {  // four bytes spread over four units
                        uint32_t four;
                        std::memcpy(&four, data + body + i, sizeof four);
                        uint64_t x = four;
                        x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
                        x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
                        std::memcpy(units + i, &x, sizeof x);
                    }
                }
                for (; i < n; ++i) units[i] = data[body + i];
                result.SetText(units, static_cast<int32_t>(n));
            } else {
                result.SetText(YString::FromLatin1(
                    std::string_view(reinterpret_cast<const char*>(data + body), static_cast<size_t>(n))));
            }
            end = body + n + 1;
            break;
        }
        case 'u': {
            const int64_t n = static_cast<int32_t>(integer(4));
            if (!inside(end, n) || n > kMaxInflatedDocument) throw DataRangeNotAvailable();
            result.SetText(YUtf8Codec::Decode(data + end, n));
            end += n;
            break;
        }
        case 'b':
        case 'z':
        case 'B':
        case 'Z': {
            const bool wide = tag == 'B' || tag == 'Z';
            const int64_t n = wide ? static_cast<int64_t>(integer(8)) : static_cast<int32_t>(integer(4));
            if (!inside(end, n)) throw DataRangeNotAvailable();
            result.buffer_ = PooledCopy(data + end, n);
            result.kind_ = kBuffer;
            result.value_.i64 = 0;
            result.value_.packed = tag == 'z' || tag == 'Z';
            end += n;
            break;
        }
        default: throw YException("Unknown variant type.", YException::kGeneral);
    }
    *this = std::move(result);
    return end;
}

}  // namespace veltrane::inline io
