/*
 * Serves a mapped file as a stream by copying out of its view. Open drops the old mapping, opens
 * the file, asks its size and maps it; a step that fails throws with the system's error text.
 * Close clears the name but not the size or position, so Read checks the view before it copies.
 */
#include "io/streams/mapped_file.h"

#include <algorithm>
#include <cstring>

#include "core/base/byte_buffer.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/system_error.h"
#include "core/text/utf8_codec.h"
#include "platform/file_io.h"

namespace veltrane::inline io {

namespace {

std::string NativePath(const YString& path) {
    std::string native = ToNative(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

}  // namespace

YMappedFile::YMappedFile() : mapping_(std::make_unique<veltrane::platform::ReadOnlyMapping>()) {}

// Defined here because the header only declares ReadOnlyMapping, and unique_ptr needs the full
// type to delete it.
YMappedFile::~YMappedFile() { Close(); }

const uint8_t* YMappedFile::View() const { return mapping_->View(); }

void YMappedFile::Close() {
    mapping_->Close();
    name_ = YString();
}

void YMappedFile::Open(const YString& path) {
    Close();
    name_ = path;
    const auto fail = [&](const char* pattern) {
        YFormat format{YString(pattern)};
        format.AddText(path).AddText(GetSystemErrorText());
        throw YException(format.text, YException::kGeneral);
    };
    if (!mapping_->OpenFile(NativePath(path))) fail("Could not open file {0} for mapping. Error: {1}");
    int64_t size = 0;
    if (!mapping_->QuerySize(size)) fail("Could not retrieve size of file {0} for mapping. Error: {1}");
    size_ = size;
    if (!mapping_->Map(size))
        fail(size == 0 ? "Could not create file mapping for {0}. Error: {1}"
                       : "Could not map file {0} to memory. Error: {1}");
}

int64_t YMappedFile::Read(void* buffer, int64_t length) {
    if (length < 0) throw YException("Trying to read a block of negative size.", YException::kGeneral);
    // The position survives Open, so it can lie past the end of a shorter file: at 900 in a file
    // of 500 bytes n is -400 and Read returns 0.
    const int64_t n = std::min(size_ - position_, length);
    if (n <= 0 || !View()) return 0;
    std::memcpy(buffer, View() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

void YMappedFile::Seek(int64_t offset, int32_t origin) { position_ = ClampedSeekTarget(offset, origin, position_, size_); }

}  // namespace veltrane::inline io
