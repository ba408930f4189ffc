#pragma once
#include <cstdint>
#include <cstdio>

#include "core/base/ystring.h"
#include "io/streams/stream.h"

namespace veltrane::inline io {

/// A stream that carries the path it was opened with, so its errors can name the file.
class YNamedStream : public YStream {
public:
    const YString& Name() const { return name_; }

protected:
    YString name_;
};

/// Where a refused file is told: a read open of something that is not a regular file, or a
/// document larger than its reader takes. The program logs it; with no reporter it goes nowhere.
/// Any thread; the reporter must not throw.
using RefusedFileReporter = void (*)(const YString& text);
void SetRefusedFileReporter(RefusedFileReporter reporter) noexcept;
void ReportRefusedFile(const YString& text) noexcept;

/// A file through the C runtime's buffered handles: the stream behind every settings file, log,
/// download target and file copy. Errors carry the C runtime's text. Every service on a closed
/// stream throws "File stream is not initialized." (code 258). One user at a time.
class YFileStream : public YNamedStream {
public:
    enum Flags : int32_t { kRead = 1, kWrite = 2, kCreate = 4, kRegularOnly = 8, kAppend = 16 };

    YFileStream() = default;
    /// Opens at once; an open failure propagates.
    YFileStream(const YString& path, int32_t flags);
    /// Closes; a failure to write out the last buffered bytes cannot be reported from here, so
    /// writers call Close (or Flush) themselves.
    ~YFileStream() override;
    YFileStream(const YFileStream&) = delete;
    YFileStream& operator=(const YFileStream&) = delete;

    /// kRead ("rb"), kRead|kWrite or kWrite ("r+b", the file must exist), kWrite|kCreate
    /// ("w+b", an existing file is deleted first). An empty path reopens the previous name.
    /// Reading alone (kRead, with or without kRegularOnly) opens only an existing regular file,
    /// judged on the handle opened without blocking: no FIFO, device or folder is ever read
    /// (a FIFO is refused with EINVAL, a folder with EISDIR). kRegularOnly with kWrite is refused.
    /// kWrite|kAppend ("a+b") writes every block at the file's end as it stands then, whoever
    /// else writes to it; a missing file is made (with kCreate an existing one is deleted first).
    /// Throws YException code 257 with the runtime's error text; the stream stays closed.
    void Open(const YString& path, int32_t flags);
    /// Opens an existing file for writing at its end (kWrite|kAppend), or creates it.
    void OpenForAppend(const YString& path);
    /// Closes the handles. Throws "Error writing to file ..." (code 256) when buffered bytes
    /// could not be written out (a full disk); the stream is closed either way.
    void Close();
    void CheckOpen() const;

    /// Every byte or an error: a write the runtime cannot complete throws "Error writing to file
    /// \"{0}\", error \"{1}\"." (code 256); bytes written before stay written.
    void Write(const void* data, int64_t length) override;
    /// A short read at the end of the file is no error.
    int64_t Read(void* buffer, int64_t length) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    /// Throws the write error when the buffered bytes cannot be written out.
    void Flush() override;
    /// Compares with the size the file had when it was opened.
    bool IsEnd() override;
    /// Cuts the file at the current position.
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override { return read_ || write_; }

protected:
    enum class Direction { kNone, kReading, kWriting };

    [[noreturn]] void ThrowFileError(const char* pattern, int error) const;
    // The C runtime needs a seek between reading and writing on one handle.
    void Turn(Direction direction);
    void ForgetHandles() { read_ = write_ = nullptr; }

    int64_t sizeAtOpen_ = 0;
    std::FILE* read_ = nullptr;
    std::FILE* write_ = nullptr;
    Direction direction_ = Direction::kNone;
};

}  // namespace veltrane::inline io
