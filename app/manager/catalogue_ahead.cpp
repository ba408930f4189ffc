#include "app/manager/catalogue_ahead.h"

#include <cstring>

namespace veltrane::inline app {

namespace {

const char* const kPaths[] = {"/download/YInstallerDefinition.ybx", "/download/PRODUCTSX.xml",
                              "/download/YINSTALLERDATABASE.xml"};

}  // namespace

void CatalogueAhead::Fetch(const ServerSite& site) {
    source_ = site;
    fetched_ = true;
    for (int i = 0; i < kFiles; ++i) {
        File& file = files_[i];
        HttpDownloadFile(site, file.error, YString(kPaths[i]), file.bytes, false, nullptr, -1, -1);
        file.fetched = true;
    }
}

bool CatalogueAhead::Take(const ServerSite& site, const char* path, YMemoryStream& target, YString& error) {
    if (!fetched_ || !SameCatalogueSource(site, source_)) return false;
    for (int i = 0; i < kFiles; ++i) {
        File& file = files_[i];
        if (!file.fetched || std::strcmp(kPaths[i], path) != 0) continue;
        file.fetched = false;
        target.Clear();
        target.Swap(file.bytes);
        target.Seek(0, 0);
        error = file.error;
        return true;
    }
    return false;
}

void CatalogueAhead::Forget() {
    fetched_ = false;
    for (File& file : files_) {
        file.fetched = false;
        file.bytes.Clear();
        file.error = YString();
    }
}

}  // namespace veltrane::inline app
