#pragma once
#include <cstdint>
#include <memory>

#include "io/streams/stream.h"

namespace veltrane::inline io {

/// A window of fixed length onto another stream (an archive entry, an image chunk). Reads and
/// writes move the inner stream along; the window's position starts at 0. One user at a time.
class YSizeStream : public YStream {
public:
    YSizeStream() = default;
    ~YSizeStream() override = default;
    YSizeStream(const YSizeStream&) = delete;
    YSizeStream& operator=(const YSizeStream&) = delete;

    /// A seekable window starts at the inner stream's current position. The inner stream is
    /// borrowed: it must outlive the window's use.
    void Init(YStream* inner, int64_t length, bool seekable);
    /// The same with an inner stream the window owns and deletes when released or set up again.
    void Init(std::unique_ptr<YStream> inner, int64_t length, bool seekable);
    /// Deletes the inner stream when owned; forgets it either way.
    void ReleaseInner();

    YStream* GetSubstream() override { return inner_; }
    /// Passes on what fits, then throws "The stream cannot be written, because its size is out
    /// of range." (code 256) when less room was left than asked.
    void Write(const void* data, int64_t length) override;
    int64_t Read(void* buffer, int64_t length) override;
    /// Held within the window. A window that is not seekable accepts only a seek to where it is
    /// and otherwise throws "Seeking operation is forbidden for the size-stream." (code 256).
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position_; }
    void Flush() override { inner_->Flush(); }
    bool IsEnd() override { return position_ == length_; }
    int64_t GetSize() override { return length_; }
    bool IsOpen() override { return inner_ != nullptr; }

private:
    void SetWindow(YStream* inner, int64_t length, bool seekable);

    YStream* inner_ = nullptr;
    std::unique_ptr<YStream> ownedInner_;
    bool seekable_ = false;
    int64_t start_ = 0;
    int64_t position_ = 0;
    int64_t length_ = 0;
};

}  // namespace veltrane::inline io
