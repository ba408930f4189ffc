#pragma once
// The pictures of YFile::GetIcon: a folder's ".directoryicon" (PNG), or one of the built-in
// folder and file pictures. Each picture is loaded once and kept until the process ends; the
// caches have no lock, so only the GUI thread asks.

namespace veltrane::inline core {
class YString;
}

namespace veltrane::inline graphics {

class YBitmap;

/// The picture for a path, owned by the caches; null when the ".directoryicon" that covers a
/// folder cannot be loaded (tried again on the next call). A damaged built-in picture throws.
YBitmap* GetPathIcon(const YString& path);

/// Makes YFile::GetIcon answer through GetPathIcon. The program's start-up calls it (nothing
/// installs it by being linked); calling it again does no harm.
void InstallPathIconProvider();

}  // namespace veltrane::inline graphics
