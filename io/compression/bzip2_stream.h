#pragma once
#include <cstdint>
#include <memory>

#include "io/streams/stream.h"

namespace veltrane::inline io {

/// Compresses what is written into an inner stream with bzip2, or decompresses what is read from
/// it (archive entries and definition blocks); used as YZlibStream is. The inner stream is never owned.
class YBzip2Stream : public YStream {
public:
    YBzip2Stream();
    /// An unfinished compressor is released without throwing.
    ~YBzip2Stream() override;
    YBzip2Stream(const YBzip2Stream&) = delete;
    YBzip2Stream& operator=(const YBzip2Stream&) = delete;

    /// Block size (quality - 1) / 10 held within 1..9, work factor 30. Errors as YZlibStream's,
    /// with "BZIP2 stream has not been terminated.".
    void Init(YStream* inner, bool compress, int32_t quality);
    virtual void Terminate();
    /// Throws "Data could not be compressed." (code 0) when the library fails.
    virtual void Finish();

    YStream* GetSubstream() override { return inner_; }
    /// Throws "Data could not be compressed." (code 256) when the library fails.
    void Write(const void* data, int64_t length) override;
    /// As YZlibStream::Read.
    int64_t Read(void* buffer, int64_t length) override;
    int64_t GetPosition() override { return position_; }
    void Flush() override { inner_->Flush(); }
    bool IsEnd() override { return atEnd_; }

    static int32_t BlockSizeOfQuality(int32_t quality);

private:
    struct State;
    void EndState() noexcept;

    bool compress_ = false;
    YStream* inner_ = nullptr;
    std::unique_ptr<State> state_;
    uint8_t input_[4096];
    uint8_t output_[16384];
    int64_t position_ = 0;
    bool atEnd_ = false;
};

}  // namespace veltrane::inline io
