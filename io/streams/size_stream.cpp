/*
 * Confines reads, writes and seeks to a window of length_ bytes on an inner stream, cutting each
 * request down against the window's own position before passing it on. Both Init forms end in
 * SetWindow, which must run before any transfer because inner_ starts out null. The position is
 * counted here and not asked of the inner stream, so moving that stream directly puts the two out
 * of step.
 */
#include "io/streams/size_stream.h"

#include <algorithm>

#include "core/base/exception.h"

namespace veltrane::inline io {

void YSizeStream::Init(YStream* inner, int64_t length, bool seekable) {
    // Setting the window up again on the stream it already owns must keep that stream alive; any
    // other pointer drops the old one.
    if (inner != ownedInner_.get()) ownedInner_.reset();
    SetWindow(inner, length, seekable);
}

void YSizeStream::Init(std::unique_ptr<YStream> inner, int64_t length, bool seekable) {
    ownedInner_ = std::move(inner);
    SetWindow(ownedInner_.get(), length, seekable);
}

void YSizeStream::SetWindow(YStream* inner, int64_t length, bool seekable) {
    inner_ = inner;
    length_ = length;
    seekable_ = seekable;
    position_ = 0;
    start_ = seekable ? inner->GetPosition() : 0;
}

void YSizeStream::ReleaseInner() {
    ownedInner_.reset();
    inner_ = nullptr;
}

void YSizeStream::Write(const void* data, int64_t length) {
    const int64_t n = std::max<int64_t>(0, std::min(length_ - position_, length));
    if (n > 0) inner_->Write(data, n);
    position_ += n;
    if (n < length) throw YException("The stream cannot be written, because its size is out of range.", YException::kIo);
}

int64_t YSizeStream::Read(void* buffer, int64_t length) {
    const int64_t n = std::min(length_ - position_, length);
    if (n <= 0) return 0;
    const int64_t got = inner_->Read(buffer, n);
    position_ += got;
    return got;
}

void YSizeStream::Seek(int64_t offset, int32_t origin) {
    if (!seekable_) {
        if (offset == position_) return;
        throw YException("Seeking operation is forbidden for the size-stream.", YException::kIo);
    }
    position_ = ClampedSeekTarget(offset, origin, position_, length_);
    // A window that began at inner position 100 turns window position 20 into inner position 120.
    inner_->Seek(start_ + position_, 0);
}

}  // namespace veltrane::inline io
