/*
 * Keeps files fetched early in fixed slots and hands each one over at most once per fetch: Fetch
 * fills the slots, Take swaps a slot's bytes out, and Forget empties what is left.
 */
#include "app/manager/catalogue_ahead.h"

#include <cstring>

namespace veltrane::inline app {

void CatalogueAhead::Fetch(const ServerSite& site) {
    source_ = site;
    for (int i = 0; i < kFiles; ++i) {
        File& file = files_[i];
        HttpDownloadFile(site, file.error, YString(kPaths[i]), file.bytes, false, nullptr, -1, -1);
        // Set even when the transfer failed: Take then returns true with the stored error, and the
        // caller sees that failure.
        file.fetched = true;
    }
}

bool CatalogueAhead::Take(const ServerSite& site, const char* path, YMemoryStream& target, YString& error) {
    for (int i = 0; i < kFiles; ++i) {
        File& file = files_[i];
        if (std::strcmp(kPaths[i], path) != 0) continue;
        if (!file.fetched || !SameCatalogueSource(site, source_)) return false;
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
    for (File& file : files_) {
        file.fetched = false;
        file.bytes.Clear();
        file.error = YString();
    }
}

}  // namespace veltrane::inline app
