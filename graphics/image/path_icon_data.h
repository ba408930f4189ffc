#pragma once
// The nine built-in path pictures: YIMG images (kind 0, 32 x 32) in the program's read-only data.

#include <cstdint>

namespace veltrane::inline graphics {

enum class PathPicture : int32_t {
    kFolder,
    kHome,
    kDocuments,
    kDownloads,
    kDesktop,
    kAudioFile,
    kImageFile,
    kTextFile,
    kFile,
    kCount
};

/// Bytes that live as long as the program.
struct StoredImage {
    const uint8_t* data;
    int64_t size;
};

StoredImage BuiltInPathPicture(PathPicture picture);

}  // namespace veltrane::inline graphics
