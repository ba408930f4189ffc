/*
 * Turns one attempt at a file lock into a yes or no and a text for the user. Acquire makes the
 * lock folder when it is missing, tries the lock and leaves any refusal in Impl, worded by
 * RefusalText from the error number. Refusal only reads that stored text, so it speaks of the
 * latest Acquire.
 */
#include "app/program/single_instance.h"

#include <cerrno>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/path.h"
#include "core/system_error.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "platform/file_lock.h"

namespace veltrane::inline app {

struct SingleInstanceLock::Impl {
    veltrane::platform::FileLock lock;
    YString refusal;
};

namespace {

// The EWOULDBLOCK text must stay exactly kAnotherInstanceText: AppModule::Run compares the refusal
// with it to choose an information box over an error box.
YString RefusalText(int error, const YString& path) {
    const char* pattern = nullptr;
    switch (error) {
        case EWOULDBLOCK: return YString(kAnotherInstanceText);
        case EPERM:
            pattern =
                "The lock file {0} belongs to another user, so YVeltrane cannot tell whether another instance "
                "is running. Remove the file, or ask its owner to.";
            break;
        case ELOOP: pattern = "The lock file {0} is a link, which YVeltrane does not follow. Remove the link."; break;
        case EINVAL: pattern = "The lock file {0} is not a regular file. Remove it."; break;
        default:
            return YFormat("The lock file {0} cannot be used: {1}").AddText(path).AddText(SystemErrorText(error)).text;
    }
    return YFormat(pattern).AddText(path).text;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock() : impl_(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is complete; unique_ptr cannot delete a type that is only declared.
SingleInstanceLock::~SingleInstanceLock() = default;

YString SingleInstanceLock::LockFilePath() {
    return JoinPath(FromNative(veltrane::platform::LockFolder()),
                    YString("CorvantaYVeltraneMutexForSingleInstancePC.lock"));
}

bool SingleInstanceLock::Acquire() {
    // Cleared first, so the text of an earlier failure does not outlast a later success.
    impl_->refusal = YString();
    const YString folder = FromNative(veltrane::platform::LockFolder());
    if (!YFile::IsDirectory(folder)) {
        try {
            YFile::CreatePathRecursive(folder);
        } catch (const YException& error) {
            // AppModule::Run calls Acquire outside its try block, so this failure comes back as a
            // refusal instead of an exception.
            impl_->refusal = YFormat("The folder {0} of the lock file cannot be made: {1}")
                                 .AddText(folder)
                                 .AddText(error.Message())
                                 .text;
            return false;
        }
    }
    const YString path = LockFilePath();
    const int error = impl_->lock.TryLock(ToNative(path));
    // Zero means the lock is taken; ELOOP, for instance, stores the text about a link and returns
    // false.
    if (error != 0) impl_->refusal = RefusalText(error, path);
    return error == 0;
}

YString SingleInstanceLock::Refusal() const { return impl_->refusal; }

void SingleInstanceLock::Release() { impl_->lock.Release(); }

bool SingleInstanceLock::Held() const { return impl_->lock.Held(); }

}  // namespace veltrane::inline app
