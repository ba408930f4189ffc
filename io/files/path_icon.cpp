#include "core/base/exception.h"
#include "io/files/file.h"

namespace veltrane::inline io {

namespace {
PathIconProvider g_iconProvider = nullptr;
}  // namespace

void SetPathIconProvider(PathIconProvider provider) { g_iconProvider = provider; }

YBitmap* YFile::GetIcon(YString path) {
    if (!g_iconProvider) YException::NotImplemented("YFile::GetIcon");
    return g_iconProvider(path);
}

}  // namespace veltrane::inline io
