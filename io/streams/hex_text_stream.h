#pragma once
#include "io/streams/stream.h"

namespace veltrane::inline io {

/// Sits in front of another stream: each byte written becomes two upper-case hexadecimal
/// characters, and every two characters read (either case) become one byte. The inner stream is
/// borrowed and must outlive this one.
class YHexTextStream : public YStream {
public:
    explicit YHexTextStream(YStream* inner = nullptr) : inner_(inner) {}

    void SetInner(YStream* inner) { inner_ = inner; }

    void Write(const void* data, int64_t length) override;
    /// A character that is not a hexadecimal digit throws "Invalid character to be converted to
    /// a number." (code 0); the buffer holds the bytes before it.
    int64_t Read(void* buffer, int64_t length) override;
    /// The offset counts characters of the inner stream.
    void Seek(int64_t offset, int32_t origin) override { inner_->Seek(offset, origin); }
    int64_t GetPosition() override { return inner_->GetPosition() / 2; }
    void Flush() override { inner_->Flush(); }
    bool IsEnd() override { return inner_->IsEnd(); }
    int64_t GetSize() override { return inner_->GetSize() / 2; }
    bool IsOpen() override { return inner_ != nullptr; }

private:
    YStream* inner_;
};

}  // namespace veltrane::inline io
