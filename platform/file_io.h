#pragma once
// Buffered C runtime files and read-only file mappings, by UTF-8 path. A path with a drive
// letter opens nothing (ENOENT), as IsDrivePath in file_system.h says.

#include <cstdint>
#include <cstdio>
#include <string>

namespace veltrane::platform {

/// fopen; null with errno set on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);
/// Opens an existing regular file for reading ("rb"). The open does not block (a FIFO without a
/// writer, a device) and the type is judged on the opened descriptor, so a swapped path cannot
/// slip another kind of file in: anything but a regular file is closed again unread (EISDIR for
/// a folder, else EINVAL). Null with errno set on failure.
std::FILE* OpenRegularFileForReading(const std::string& path);
/// 64-bit fseek/ftell; SeekFile returns 0 on success, TellFile -1 on failure (errno set).
int SeekFile(std::FILE* file, int64_t offset, int origin);
int64_t TellFile(std::FILE* file);
/// Changes the size of the file behind the handle (flushes its buffer first); 0 on success.
int TruncateFile(std::FILE* file, int64_t size);

/// Copies the bytes of a regular, non-empty source into the existing target (written from its
/// start) inside the kernel. `copied` stays false when this way does not apply (nothing was
/// written: the caller copies by reading and writing); returns 0, or the errno of a failure
/// after bytes were written.
int CopyFileData(const std::string& source, const std::string& target, bool& copied);

/// A whole file mapped read-only. Each step returns false with errno set when it fails; Close
/// releases whatever the steps made.
class ReadOnlyMapping {
public:
    ReadOnlyMapping() = default;
    ~ReadOnlyMapping() { Close(); }
    ReadOnlyMapping(const ReadOnlyMapping&) = delete;
    ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;

    bool OpenFile(const std::string& path);
    /// The size of the opened file.
    bool QuerySize(int64_t& size);
    /// Maps `size` bytes; an empty file cannot be mapped (EINVAL).
    bool Map(int64_t size);
    void Close();

    const uint8_t* View() const { return view_; }

private:
    int fd_ = -1;
    uint8_t* view_ = nullptr;
    int64_t mappedSize_ = 0;
};

}  // namespace veltrane::platform
