#pragma once
#include <cstdint>
#include <memory>

#include "core/base/ystring.h"
#include "io/streams/stream.h"

namespace veltrane::platform {
class ReadOnlyMapping;
}

namespace veltrane::inline io {

/// A whole file mapped read-only and served as a stream (archive entries are read through it).
/// Writing, flushing and truncating throw the stream base's "not implemented" errors. The view
/// stays valid until Close, the next Open or the destructor. One user at a time.
class YMappedFile : public YStream {
public:
    YMappedFile();
    ~YMappedFile() override;
    YMappedFile(const YMappedFile&) = delete;
    YMappedFile& operator=(const YMappedFile&) = delete;

    /// Throws YException (code 0) "Could not open file {0} for mapping. Error: {1}", or the size,
    /// "Could not create file mapping for {0}. Error: {1}" (an empty file cannot be mapped) and
    /// "Could not map file {0} to memory. Error: {1}" messages. Backslashes in the path are read
    /// as separators; the name keeps the path as passed. The position is not changed.
    void Open(const YString& path);
    void Close();

    const YString& Name() const { return name_; }
    /// The first mapped byte, or null; the owner may read the bytes through it directly.
    const uint8_t* View() const;

    int64_t Read(void* buffer, int64_t length) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position_; }
    bool IsEnd() override { return position_ >= size_; }
    int64_t GetSize() override { return size_; }
    bool IsOpen() override { return View() != nullptr; }

private:
    YString name_;
    std::unique_ptr<veltrane::platform::ReadOnlyMapping> mapping_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

}  // namespace veltrane::inline io
