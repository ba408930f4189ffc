#pragma once
// Server access of the manager: the two base addresses, the download-override folder, the one
// routine for requests other than package files (HttpDownloadFile) and the start-up connection
// test that decides between online and OFFLINE mode.
//
// Threads: HttpDownloadFile keeps no state between calls; the GUI thread and the worker may call
// it at once. A ServerSite is changed only on the GUI thread before the worker starts.

#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "app/run/run_state.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {
struct ProgressReporter;
}
namespace veltrane::inline io {
class YMemoryStream;
}
namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

/// Where the manager's requests go.
struct ServerSite {
    /// Both bases start as ConfiguredServerBase(packageSettings).
    explicit ServerSite(const YXmlNode* packageSettings = nullptr);

    YString serverBase;           // packages, content packs, side files, pictures, setups
    YString catalogueServerBase;  // the catalogue files and the versions database
    YString overrideFolder;       // stands in for the server's "/download/" folder; empty: none
    YString caFile;               // the CA that vouches for the server; empty: the system's
};

/// $VELTRANE_SERVER, else the "ServerAddress" attribute of SettingsPackage.xml's root (may be
/// null), else the built-in base; a setting that is no plain https address is ignored (logged).
YString ConfiguredServerBase(const YXmlNode* packageSettings);
/// An "https://" address with a host and without user part, query or fragment.
bool IsPlainHttpsAddress(const YString& address);
/// Takes PRODUCTSX.xml's "server" as the site's server base when it is a plain https address
/// (trailing slashes dropped); otherwise logs "Ignoring server address {0}: only https addresses
/// are used." and keeps the base. An empty text changes nothing. True when taken.
bool AdoptProductsServer(ServerSite& site, const YString& server);

/// Fetches the server path from the selected base (serverBase true: site.serverBase, else the
/// catalogue base), or from the override folder for paths under "/download/", into `target`.
/// `progress` (may be null) follows the transfer. first >= 0 asks for the bytes from `first` to
/// `last` (-1: to the end). Returns `error`: empty on success, else why it failed; never throws
/// for the transfer's own failures.
YString& HttpDownloadFile(const ServerSite& site, YString& error, YString path, YMemoryStream& target, bool serverBase,
                          const ProgressReporter* progress, int64_t first, int64_t last);

/// Fetches "/download/ConnectionTest.pkgy" from the server base; true (OFFLINE mode, which the
/// caller keeps as the run state's OfflineMode) when that fails or yields no bytes. `reason` (may
/// be null) then gets why (the transfer's error, a server whose certificate could not be
/// verified, say); empty when the test passed.
bool ConnectionTest(const ServerSite& site, YString* reason = nullptr);

/// The same sites: the bases, the override folder and the CA file alike.
bool SameSite(const ServerSite& a, const ServerSite& b);
/// Whether a catalogue fetch (HttpDownloadFile with serverBase false) of either site asks the same
/// source: the catalogue bases, the override folders and the CA files alike.
bool SameCatalogueSource(const ServerSite& a, const ServerSite& b);

/// A connection test of a site run on a thread of its own from the start, so that the caller can
/// read files meanwhile. `whenOnline` (may be empty) runs on that thread after a test that passed,
/// given the site tested, so that it reuses the test's connection; what it throws is dropped. Waits
/// for the thread when it ends.
class ConnectionProbe {
public:
    explicit ConnectionProbe(const ServerSite& site, std::function<void(const ServerSite&)> whenOnline = {});
    ~ConnectionProbe();
    ConnectionProbe(const ConnectionProbe&) = delete;
    ConnectionProbe& operator=(const ConnectionProbe&) = delete;

    /// ConnectionTest(site, reason): the probe's answer when it tested the same site, otherwise a
    /// test made now. Passes on an exception of the probe's test that is no YException. Once it has
    /// returned, what `whenOnline` did is done.
    bool OfflineFor(const ServerSite& site, YString* reason = nullptr);

private:
    const ServerSite site_;
    bool offline_ = true;
    YString reason_;
    std::exception_ptr error_;
    std::thread thread_;
};

/// The whole file's bytes; throws the file's error, or "File is too large." beyond `limit`.
std::vector<uint8_t> ReadFileBytes(const YString& path, int64_t limit);

}  // namespace veltrane::inline app
