#pragma once
// The whole-file digests the item download computed while it verified and wrote a file, so that
// installing that file right after needs no second read of it. A digest is handed out only while
// the file is still the one written (same device, inode, size and status-change time); any later
// change of the file, or a missing file, makes the installation read and test it itself.
//
// Threads: any thread (one lock).

#include <string>

#include "core/base/ystring.h"

namespace veltrane::inline app {

/// Remembers the MD5 (hexadecimal) of the file at `path` as it stands now; an empty digest or a
/// missing file forgets what was remembered for the path.
void RememberVerifiedFile(const YString& path, const std::string& md5Hex);
/// The digest remembered for `path` when the file is still the one it was computed for; empty
/// otherwise. The record is forgotten either way: one installation per download.
std::string TakeVerifiedDigest(const YString& path);

}  // namespace veltrane::inline app
