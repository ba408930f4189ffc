#pragma once
// The catalogue files fetched on the connection probe's thread once its test passed, over the
// test's connection, while the window's thread reads the settings files. A load takes a file only
// when the site it would fetch from asks the source the files came from (SameCatalogueSource);
// otherwise it fetches as it always did. The files are parsed on the window's thread, which walks
// their trees afterwards: a tree built on another processor is slower to walk there.
//
// Threads: Fetch on the probe's thread; the rest on the window's thread once the probe is done
// (ConnectionProbe::OfflineFor has returned).

#include "app/download/server_access.h"
#include "core/base/ystring.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline app {

class CatalogueAhead {
public:
    /// The server paths of the three files, which the window's loads fetch.
    static constexpr const char* kDefinitionPath = "/download/YInstallerDefinition.ybx";
    static constexpr const char* kProductsPath = "/download/PRODUCTSX.xml";
    static constexpr const char* kDatabasePath = "/download/YINSTALLERDATABASE.xml";

    /// Fetches the definition, the content-pack list and the versions database in turn from the
    /// site's catalogue base.
    void Fetch(const ServerSite& site);
    /// The bytes (rewound) and the transfer's error of a file fetched ahead from the source `site`
    /// asks, as HttpDownloadFile gave them: false, leaving both alone, when there is none (another
    /// source, another path, or taken already).
    bool Take(const ServerSite& site, const char* path, YMemoryStream& target, YString& error);
    /// Lets go of whatever was not taken.
    void Forget();

private:
    struct File {
        bool fetched = false;
        YMemoryStream bytes;
        YString error;
    };
    static constexpr int kFiles = 3;
    static constexpr const char* kPaths[kFiles] = {kDefinitionPath, kProductsPath, kDatabasePath};
    ServerSite source_;  // what the files were fetched from
    File files_[kFiles];
};

}  // namespace veltrane::inline app
