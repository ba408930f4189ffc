#include "io/streams/file_stream.h"

#include <atomic>
#include <cerrno>

#include "core/base/byte_buffer.h"
#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "platform/file_io.h"
#include "platform/file_system.h"

namespace veltrane::inline io {

namespace {

constexpr const char* kWriteError = "Error writing to file \"{0}\", error \"{1}\".";

void IgnoreRefusedFile(const YString&) {}
std::atomic<RefusedFileReporter> g_refusedFileReporter{&IgnoreRefusedFile};

}  // namespace

void SetRefusedFileReporter(RefusedFileReporter reporter) noexcept {
    g_refusedFileReporter.store(reporter ? reporter : &IgnoreRefusedFile);
}

void ReportRefusedFile(const YString& text) noexcept {
    try {
        g_refusedFileReporter.load()(text);
    } catch (...) {
    }
}

YFileStream::YFileStream(const YString& path, int32_t flags) { Open(path, flags); }

YFileStream::~YFileStream() {
    ExceptionGuard("YFileStream::~YFileStream", [this] { Close(); });
}

void YFileStream::ThrowFileError(const char* pattern, int error) const {
    YFormat format{YString(pattern)};
    format.AddText(name_).AddText(SystemErrorText(error));
    throw YException(format.text, YException::kIo);
}

void YFileStream::Open(const YString& path, int32_t flags) {
    Close();
    if (!path.IsEmpty()) name_ = path;
    if (name_.IsEmpty())
        throw YException("Empty filename cannot be created. This is an internal error.", YException::kGeneral);
    const char* mode = nullptr;
    if (!(flags & kWrite)) {
        if (flags & kRead) mode = "rb";
    } else if (flags & kCreate) {
        // A read-only file in the way is deleted rather than refused; failures show at the open
        // (no exception for the usual case of nothing there).
        veltrane::platform::RemoveFile(ToNative(name_));
        mode = flags & kAppend ? "a+b" : "w+b";
    } else if (flags & kAppend) {
        mode = "a+b";
    } else {
        mode = "r+b";
    }
    // Reading opens only regular files, judged on the handle opened without blocking: a FIFO in
    // place of a document would otherwise hang the open, and a device would feed a reader for ever.
    std::FILE* file = nullptr;
    if (mode != nullptr && !(flags & kWrite)) file = veltrane::platform::OpenRegularFileForReading(ToNative(name_));
    else if (mode != nullptr && !(flags & kRegularOnly)) file = veltrane::platform::OpenFile(ToNative(name_), mode);
    else if (mode != nullptr) errno = EINVAL;
    if (!file) {
        const int error = mode ? errno : EINVAL;
        // The open itself never fails so for reading: the handle was there but is no regular file.
        if (mode != nullptr && !(flags & kWrite) && (error == EINVAL || error == EISDIR))
            ReportRefusedFile(YFormat(YString("File \"{0}\" is not a regular file; it is not read.")).AddText(name_).text);
        YFormat format{YString(flags & kCreate
                                   ? "File \"{0}\" could not be created. Make sure there is no write-protected "
                                     "file already existing.\nError: \"{1}\"."
                                   : "File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".")};
        format.AddText(name_).AddText(SystemErrorText(error));
        throw YException(format.text, YException::kOpen);
    }
    read_ = write_ = file;
    direction_ = Direction::kNone;
    sizeAtOpen_ = GetSize();
}

void YFileStream::OpenForAppend(const YString& path) { Open(path, kWrite | kAppend); }

void YFileStream::Close() {
    std::FILE* read = read_;
    std::FILE* write = write_;
    ForgetHandles();
    direction_ = Direction::kNone;
    int error = 0;
    if (read && std::fclose(read) != 0) error = errno;
    if (write && write != read && std::fclose(write) != 0 && error == 0) error = errno;
    if (error != 0) ThrowFileError(kWriteError, error);
}

void YFileStream::CheckOpen() const {
    if (!read_ && !write_) throw YException("File stream is not initialized.", YException::kNotInitialized);
}

void YFileStream::Turn(Direction direction) {
    if (direction_ != direction && direction_ != Direction::kNone && read_ == write_)
        veltrane::platform::SeekFile(read_, 0, 1);
    direction_ = direction;
}

void YFileStream::Write(const void* data, int64_t length) {
    CheckOpen();
    if (length <= 0) return;
    Turn(Direction::kWriting);
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(length), write_);
        if (written == 0) ThrowFileError(kWriteError, errno);
        bytes += written;
        length -= static_cast<int64_t>(written);
    }
}

int64_t YFileStream::Read(void* buffer, int64_t length) {
    CheckOpen();
    if (length <= 0) return 0;
    Turn(Direction::kReading);
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(length), read_);
    if (static_cast<int64_t>(got) < length && !std::feof(read_) && std::ferror(read_))
        ThrowFileError("Error reading from file \"{0}\", error \"{1}\".", errno);
    return static_cast<int64_t>(got);
}

void YFileStream::Seek(int64_t offset, int32_t origin) {
    CheckOpen();
    if (veltrane::platform::SeekFile(read_, offset, origin) != 0)
        ThrowFileError("Error performing seek \"{0}\", error \"{1}\".", errno);
    direction_ = Direction::kNone;
}

int64_t YFileStream::GetPosition() {
    CheckOpen();
    return veltrane::platform::TellFile(read_);
}

void YFileStream::Flush() {
    CheckOpen();
    if (std::fflush(write_) != 0) ThrowFileError(kWriteError, errno);
}

bool YFileStream::IsEnd() { return GetPosition() >= sizeAtOpen_; }

void YFileStream::Truncate() {
    CheckOpen();
    if (veltrane::platform::TruncateFile(write_, GetPosition()) != 0) ThrowFileError(kWriteError, errno);
}

int64_t YFileStream::GetSize() {
    CheckOpen();
    const int64_t position = GetPosition();
    Seek(0, 2);
    const int64_t size = GetPosition();
    Seek(position, 0);
    return size;
}

}  // namespace veltrane::inline io
