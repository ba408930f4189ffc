#pragma once
// The program's self-update: the versions database on the server names the newest release; a
// newer one is fetched with its Ed25519 signature ("<setup>.sig", 128 hex digits) and written
// (temporary file, then rename) only when the signature verifies under the update key, for the
// setup's name and the version the list claims together with its bytes (setup_statement.h). Without a
// configured key no update is started. Also the setups fetched for an offline folder.
//
// Threads: SelfUpdateCheck runs on the GUI thread before the worker exists; DownloadProgramSetup
// on the worker.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline core {
struct ProgressReporter;
}

namespace veltrane::inline app {

class ManagerMessages;
struct ServerSite;

/// The program's own version.
extern const char* const kOwnVersion;

/// What the check leaves for the window and the run routine.
struct SelfUpdateState {
    YXmlNode versionsDocument;
    YString newestVersion;  // empty when the database was not read
    YString setupName;      // the newest version's "setupname", the setup for this system
    YString setupPath;      // the prepared, verified setup; empty until one is
    bool upToDate = true;   // false: the setup at setupPath is started instead of the window
};

/// What the check needs of the manager window.
struct SelfUpdateContext {
    const ServerSite* site = nullptr;           // required
    const YXmlNode* packageSettings = nullptr;  // "CheckAutoSelfUpdate", "UpdateKey"; may be null
    ManagerMessages* messages = nullptr;        // boxes and the question; null (silent): none shown
    bool offlineMode = false;                   // the run state's OfflineMode: no check, up to date
    /// Opens the progress window with its information text and returns what the transfer drives
    /// (null: no progress shown); closeProgress completes and closes it. Either may be empty.
    std::function<ProgressReporter*(const YString&)> openProgress;
    std::function<void()> closeProgress;
};

/// The "version" of the last child of the first "yveltrane_installers" list named
/// "AVAILABLE_VERSIONS_PC" whose last child is a "yveltrane" element (names ignoring case), with
/// its "setupname" in `setupName`. Throws "No corresponding Veltrane version found in
/// VELTRANEDATABASE! XML is corrupted." without one, the XML layer's error for a missing
/// attribute, and "Setup name {0} is not a plain file name." for a name with a folder part.
YString ParseAvailableVersions(YXmlNode& document, YString& setupName);

/// The 64 signature bytes from a ".sig" file's text: exactly 128 hex digits, blanks and line ends
/// around them allowed. False for anything else.
bool ReadSetupSignature(const uint8_t* text, size_t length, uint8_t signature[64]);
/// Whether the signature text is a valid Ed25519 signature of the bytes under the key (64 hex
/// digits).
bool SetupSignatureValid(const uint8_t* bytes, size_t length, const uint8_t* signatureText, size_t signatureLength,
                         const YString& updateKey);

/// Whether the signature text is a valid signature of the setup's statement (SetupStatement:
/// name, version and bytes together) under the key. A setup verifies only under the name and the
/// version it was signed for.
bool SetupStatementValid(const YString& setupName, const YString& version, const uint8_t* bytes, size_t length,
                         const uint8_t* signatureText, size_t signatureLength, const YString& updateKey);

/// The check at start-up (not in OFFLINE or silent runs): fetches the database, compares, asks
/// unless automatic updates are on, and prepares a verified setup in the Downloads folder (else
/// the temp folder's "YVeltrane"). Every failure leaves the program up to date.
void SelfUpdateCheck(SelfUpdateContext& context, SelfUpdateState& state);

/// Fetches "/download/yveltrane/<setupName>" into the offline folder unless it is there already.
/// Failures are logged (transfer) or shown (write) through `messages` (null: logged only); nothing
/// throws.
void DownloadProgramSetup(const ServerSite& site, const YString& offlineFolder, const YString& setupName,
                          ManagerMessages* messages);

}  // namespace veltrane::inline app
