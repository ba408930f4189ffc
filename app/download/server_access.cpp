/*
 * Decides which server the manager talks to and carries out its plain downloads. A ServerSite
 * holds the chosen bases, and HttpDownloadFile turns a server path into either a read from the
 * override folder or an HTTP request, reporting failure as text. ConnectionTest builds on that
 * routine to tell online from offline, and ConnectionProbe runs the test on its own thread. The
 * probe's results are shared without a lock, so they may be read only after the thread has been
 * joined.
 */
#include "app/download/server_access.h"

#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "io/net/http_client.h"
#include "io/net/server_address.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

// Also measures how much CopyOverrideFile cuts from the front of a path, so the test for the
// prefix and the cut stay in step.
const YString kDownloadPrefix("/download/");

bool StartsWithNoCase(const YString& text, const YString& prefix) {
    // The length is compared first so that a text shorter than the prefix is never taken for a
    // match.
    return text.Length() >= prefix.Length() && text.CompareNoCase(0, prefix, 0, prefix.Length()) == 0;
}

// Server paths begin with "/", so a base that kept its own slash would give a double one when
// joined. A text of slashes alone becomes empty.
YString WithoutTrailingSlashes(YString address) {
    int32_t length = address.Length();
    while (length > 0 && address[length - 1] == u'/') --length;
    return address.Substring(0, length);
}

// The override file's bytes appended to the target at its position.
void CopyOverrideFile(const YString& folder, const YString& path, YMemoryStream& target) {
    // "/download/yveltrane/a.exe" loses its first 10 characters and is looked up as
    // "yveltrane/a.exe" inside the folder.
    const YString local = JoinPathConfined(folder, path.Substring(kDownloadPrefix.Length(), path.Length()));
    YFileStream file(local, YFileStream::kRead);
    uint8_t buffer[65536];
    for (;;) {
        const int64_t read = file.Read(buffer, sizeof buffer);
        if (read <= 0) break;
        target.Write(buffer, read);
    }
    file.Close();
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const YString& path, int64_t limit) {
    YFileStream in(path, YFileStream::kRead);
    const int64_t size = in.GetSize();
    // Checked before the vector is allocated, so the limit also bounds the memory used.
    if (size < 0 || size > limit) throw YException(YString("File is too large."), YException::kIo);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A short read is an error, not a shorter result, so callers get the whole file or an
    // exception. An empty file skips the read and gives an empty vector.
    if (size > 0 && in.Read(bytes.data(), size) != size)
        throw YException(YString("Could not read the file."), YException::kIo);
    return bytes;
}

// catalogueServerBase copies serverBase, which works because serverBase is declared first in the
// struct; members are initialised in declaration order, not in the order written here.
ServerSite::ServerSite(const YXmlNode* packageSettings)
    : serverBase(ConfiguredServerBase(packageSettings)), catalogueServerBase(serverBase), caFile(ServerCaFile()) {}

bool IsPlainHttpsAddress(const YString& address) {
    const YString scheme("https://");
    if (!StartsWithNoCase(address, scheme)) return false;
    const int32_t hostStart = scheme.Length();
    // The host runs from index 8 to the next slash, or to the end of the text. With an
    // 11-character host and a path behind it, hostEnd is 19.
    int32_t hostEnd = address.Find(YString("/"), hostStart);
    if (hostEnd < 0) hostEnd = address.Length();
    // Nothing between the scheme and the next slash means there is no host.
    if (hostEnd == hostStart) return false;
    for (int32_t i = 0; i < address.Length(); ++i) {
        const char16_t c = address[i];
        if (c <= 32 || c == u'?' || c == u'#' || c == u'\\' || c == 127) return false;
        // An '@' before hostEnd would mark a user part; further on it is an ordinary character of
        // the path.
        if (c == u'@' && i < hostEnd) return false;
    }
    return true;
}

YString ConfiguredServerBase(const YXmlNode* packageSettings) {
    // The variable outranks the settings, so "ServerAddress" is not even read while it is set.
    if (std::getenv("VELTRANE_SERVER")) return ServerBaseAddress();
    if (packageSettings) {
        YString setting;
        packageSettings->GetAttributeText(setting, YHashedName::FromLiteral("ServerAddress"), YString());
        if (IsPlainHttpsAddress(setting)) return WithoutTrailingSlashes(setting);
        // An absent or empty setting falls back quietly; only one that was given and refused is
        // logged.
        if (!setting.IsEmpty())
            WriteToLog(YFormat("Ignoring server address {0}: only https addresses are used.").AddText(setting).text);
    }
    return ServerBaseAddress();
}

bool AdoptProductsServer(ServerSite& site, const YString& server) {
    if (server.IsEmpty()) return false;
    if (!IsPlainHttpsAddress(server)) {
        WriteToLog(YFormat("Ignoring server address {0}: only https addresses are used.").AddText(server).text);
        return false;
    }
    // The catalogue base stays as it was, so SameCatalogueSource still holds for a copy made
    // earlier, while SameSite fails if the address differs.
    site.serverBase = WithoutTrailingSlashes(server);
    return true;
}

YString& HttpDownloadFile(const ServerSite& site, YString& error, YString path, YMemoryStream& target, bool serverBase,
                          const ProgressReporter* progress, int64_t first, int64_t last) {
    // Clears the text of an earlier call, so callers can reuse one variable and test it for empty.
    error = YString();
    // The override folder replaces the server completely for these paths: a file missing there is
    // an error, with no request made instead. Progress and range are not used on this route.
    if (!site.overrideFolder.IsEmpty() && StartsWithNoCase(path, kDownloadPrefix)) {
        try {
            CopyOverrideFile(site.overrideFolder, path, target);
        } catch (const YException& e) {
            error = e.Message();
        }
        return error;
    }
    try {
        WriteToLog(Cat("\nDownloading file ", path));
        const YString url = Cat(serverBase ? site.serverBase : site.catalogueServerBase, path);
        YHttpClient client;
        if (url.FindNoCase(YString("ConnectionTest.pkgy"), 0) >= 0)
            WriteToLog(Cat("TLS available: ", YString::FromInt(client.tlsAvailable ? 1 : 0)));
        // Setting up the request has its own handler, so that its failures are reported as "Cannot
        // contact the server."
        try {
            client.SetCaFile(site.caFile);
            client.PrepareGet(url, progress);
            if (first >= 0) {
                WriteToLog(YFormat("  range {0} to {1}").AddInt(first).AddInt(last < 0 ? -1 : last).text);
                // HTTP ranges include both ends: first 100 and last 199 give "bytes=100-199",
                // which is 100 bytes. With last at -1 the text is "bytes=100-", meaning up to the
                // end.
                YString range = Cat("bytes=", YString::FromInt(first), "-");
                if (last >= 0) range.Append(YString::FromInt(last));
                client.AddHeader(YString("Range"), range);
            }
        } catch (const YException& e) {
            error = Cat("Cannot contact the server. ", e.Message());
            WriteToLog(Cat("  ", error));
            return error;
        }
        bool ok = false;
        try {
            ok = client.Perform(5);
        } catch (const YException&) {
            // The client throws for statuses of 400 and more; they are answers, not transport faults.
            const int32_t status = client.ResponseCode();
            // Below 300 there is no refusal to report, so the transfer itself failed and the outer
            // handler takes the exception's own message. A 404 goes on with ok still false and is
            // reported by its number.
            if (status < 300) throw;
        }
        if (ok) {
            // The response reaches the target only here, so a failed request adds nothing to it.
            client.CopyResponseToStream(target);
            WriteToLog(YString("  success"));
            return error;
        }
        // The server's answer says why: a file it does not hold, a refusal, its own fault.
        error = YFormat("Cannot download the file. The server answered {0}. ").AddInt(client.ResponseCode()).text;
        WriteToLog(Cat("  ", error));
    } catch (const YException& e) {
        WriteToLog(Cat("  Exception ", e.Message()));
        error = e.Message();
    }
    return error;
}

bool ConnectionTest(const ServerSite& site, YString* reason) {
    YString why;
    try {
        YMemoryStream stream;
        HttpDownloadFile(site, why, YString("/download/ConnectionTest.pkgy"), stream, true, nullptr, -1, -1);
        // An answer without content does not count as online, even though the transfer itself
        // succeeded.
        if (why.IsEmpty() && stream.GetSize() == 0) why = YString("The connection test file is empty.");
    } catch (const YException& e) {
        why = e.Message().IsEmpty() ? YString("The connection test failed.") : e.Message();
    }
    if (reason) *reason = why;
    return !why.IsEmpty();
}

bool SameSite(const ServerSite& a, const ServerSite& b) {
    return a.serverBase == b.serverBase && a.catalogueServerBase == b.catalogueServerBase &&
           a.overrideFolder == b.overrideFolder && a.caFile == b.caFile;
}

// serverBase is left out because catalogue requests do not use it.
bool SameCatalogueSource(const ServerSite& a, const ServerSite& b) {
    return a.catalogueServerBase == b.catalogueServerBase && a.overrideFolder == b.overrideFolder && a.caFile == b.caFile;
}

ConnectionProbe::ConnectionProbe(const ServerSite& site, std::function<void(const ServerSite&)> whenOnline) : site_(site) {
    auto test = [this, whenOnline = std::move(whenOnline)] {
        try {
            // The thread writes offline_, reason_ and error_ with no lock; joining it in
            // OfflineFor is what makes them visible to the caller.
            offline_ = ConnectionTest(site_, &reason_);
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept for
            // OfflineFor to raise on the caller's thread.
            error_ = std::current_exception();
            return;
        }
        if (offline_ || !whenOnline) return;
        try {
            whenOnline(site_);
        } catch (...) {
            // What runs after the test is an extra: the caller does without it.
        }
    };
    try {
        // The thread gets a copy of test, so the original is still usable below if no thread can
        // be started.
        thread_ = std::thread(test);
    } catch (const std::system_error&) {
        test();  // no thread to be had: the test runs here
    }
}

ConnectionProbe::~ConnectionProbe() {
    // Destroying a std::thread that is still joinable ends the program. The wait also keeps the
    // members alive while the thread uses them.
    if (thread_.joinable()) thread_.join();
}

bool ConnectionProbe::OfflineFor(const ServerSite& site, YString* reason) {
    // Not joinable after an earlier call or when the test ran in the constructor; the results are
    // then already complete.
    if (thread_.joinable()) thread_.join();
    // The exchange empties error_, so the exception is raised once. A later call for the same site
    // finds offline_ still at its initial true.
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    // The site may have changed since the probe began, for instance through AdoptProductsServer;
    // the stored answer then says nothing about it.
    if (!SameSite(site, site_)) return ConnectionTest(site, reason);
    if (reason) *reason = reason_;
    return offline_;
}

}  // namespace veltrane::inline app
