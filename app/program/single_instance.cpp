#include "app/program/single_instance.h"

#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "platform/file_lock.h"

namespace veltrane::inline app {

struct SingleInstanceLock::Impl {
    veltrane::platform::FileLock lock;
};

SingleInstanceLock::SingleInstanceLock() : impl_(std::make_unique<Impl>()) {}

SingleInstanceLock::~SingleInstanceLock() = default;

YString SingleInstanceLock::LockFilePath() {
    return JoinPath(FromNative(veltrane::platform::LockFolder()),
                    YString("CorvantaYVeltraneMutexForSingleInstancePC.lock"));
}

bool SingleInstanceLock::Acquire() {
    const YString folder = FromNative(veltrane::platform::LockFolder());
    if (!YFile::IsDirectory(folder)) {
        try {
            YFile::CreatePathRecursive(folder);
        } catch (const YException&) {
            return false;  // the lock cannot be made: refused like a held one
        }
    }
    return impl_->lock.TryLock(ToNative(LockFilePath())) == 0;
}

void SingleInstanceLock::Release() { impl_->lock.Release(); }

bool SingleInstanceLock::Held() const { return impl_->lock.Held(); }

}  // namespace veltrane::inline app
