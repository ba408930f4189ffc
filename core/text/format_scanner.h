#pragma once
// The reverse of the "{n}" formatter: matches an input text against a format in the same
// placeholder notation and captures the piece of input standing at each placeholder; the pieces
// are then read back one after another as numbers. A local value of one thread.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline core {

struct ScannedField {
    YString text;       // the captured piece of input; empty until captured
    uint8_t flags = 0;  // 1 hexadecimal, 2 plus sign, from the placeholder's options
};

class FormatScanner {
public:
    static constexpr int32_t kFieldCount = 32;

    /// Matches at once. A mismatch only ends the matching; the one error is a format that ends
    /// inside a placeholder: YException "Formatting string ends in an argument specification."
    /// (code 0). Placeholder indices outside 0 to 31 match input but keep nothing.
    FormatScanner(YString format, const YString& input);

    /// Each read takes the next captured field; once the fields that matching reached are used
    /// up, a read leaves its output unchanged. A field without a number gives 0; for ReadInt,
    /// ReadInt16 and ReadInt8 it also ends reading (every later read does nothing).
    FormatScanner& ReadInt64(int64_t& out);
    FormatScanner& ReadInt(int32_t& out);
    FormatScanner& ReadInt16(int16_t& out);
    FormatScanner& ReadInt8(int8_t& out);
    FormatScanner& ReadDouble(double& out);
    FormatScanner& ReadFloat(float& out);

    /// The number of placeholders matching reached (also those whose piece is empty).
    int32_t MatchedCount() const noexcept { return matchedCount_; }
    const ScannedField& Field(int32_t index) const { return fields_[index]; }

private:
    void Match(const YString& format);
    bool HasField() const noexcept { return nextField_ < matchedCount_ && nextField_ < kFieldCount; }
    // Reads an integer in the width of the output type; false when the field begins with
    // neither '-' nor a digit.
    template <typename T>
    bool ReadInteger(T& out);
    template <typename T>
    FormatScanner& ReadStopping(T& out);

    ScannedField fields_[kFieldCount];
    YString input_;
    int32_t matchedCount_ = 0;
    int32_t nextField_ = 0;
};

}  // namespace veltrane::inline core
