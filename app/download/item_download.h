#pragma once
// Downloading one catalogue item (a package or a content pack) with its security-info side file
// ("<file>.md5": the whole file's MD5, the size, an unused line, then one MD5 per 1 MiB block):
// resumed after the verified blocks on disk, every block checked as it arrives, then handed to
// the installation. Failed items wait 1, 2, 4 and 8 s between attempts; five attempts in a row
// without a new verified block take the item out of the queue. A content pack given up leaves no
// partial file or side file behind, and one that was to be installed is kept as a failure of the
// packs' run (ManagerModel::NoteAddonFailure), which the run's end reports.
//
// Threads: DownloadItem and AdvanceOfflineAddon run on the worker only. The GUI reads the shared
// download state under its lock and withdraws items by clearing their request and raising the
// transfer abort.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

class AddonItem;
class ManagerModel;
struct ServerSite;

/// What a side file says.
struct SecurityInfo {
    YString fileDigest;       // line 1, kept for the drum-pack check
    int64_t size = 0;         // line 2
    YArray<YString> digests;  // one per block, trimmed
};

enum class SecurityInfoRead { kOk, kZeroSize, kUnreadable };

/// Reads a side file's bytes. The size is the leading number of line 2 (an optional '-' and
/// digits); 0, a negative or no number gives kZeroSize; fewer than two lines give kUnreadable.
/// The digest list ends at the first empty line and holds no more entries than the size needs.
SecurityInfoRead ParseSecurityInfo(const uint8_t* data, size_t length, SecurityInfo& info);

/// The pause before the next attempt after `failures` failed attempts in a row (1-based):
/// 1, 2, 4, 8, then 16 s (the program's tests set a shorter first pause:
/// $VELTRANE_TEST_RETRY_PAUSE_MS, below a second).
int64_t RetryDelayMs(int32_t failures);

/// What DownloadItem needs of the manager window; set once by the window before the worker runs.
struct ItemDownloadContext {
    static constexpr int32_t kMaxFailedAttempts = 5;
    /// A transfer that moves fewer than YHttpClient::kLowSpeedBytesPerSecond for this long times
    /// out; one that timed out without a new verified block is given up at once.
    int32_t lowSpeedWindowSeconds = 60;

    ManagerModel* model = nullptr;     // required
    const ServerSite* site = nullptr;  // required
    /// The worker's stop counter (above 0: stopping); may be null.
    const std::atomic<int32_t>* stopCounter = nullptr;
    /// The re-enable request of the action controls, cleared by a failure; may be null.
    std::atomic<uint8_t>* reenableRequest = nullptr;
    /// The last content pack name of the offline-data selection. Not consulted any more:
    /// AdvanceOfflineAddon starts the package phase once no chosen pack is still wanted.
    YString lastOfflineAddon;

    // ---- The window's services; an empty one does nothing ----
    std::function<void()> installDownloadedPackages;
    std::function<void(AddonItem*, const YString&)> installAddon;  // the content-pack installation
    std::function<void()> startOfflineDataDownload;
    /// Ends the package run after a package it installs was given up (the text is the failure).
    std::function<void(const YString&)> endPackageRun;
    std::function<void()> saveSettings;     // Settings.xml
    std::function<void()> saveAllSettings;  // Settings.xml, SettingsPackage.xml, SettingsPlugins.xml
    std::function<void(int32_t)> sleepMs;   // empty: the thread sleeps
    std::function<int64_t()> nowMs;         // the clock of the retry pauses; empty: steady clock

    /// One item's failed attempts in a row and when it may be tried again.
    struct Retry {
        int32_t failures = 0;
        uint64_t verified = 0;  // bytes on disk after the last attempt
        int64_t notBefore = 0;
    };
    std::map<const AddonItem*, Retry> retries;
    /// The message of the last item that was given up ("Download of {0} failed after ..."); the
    /// run that wanted it ends with this failure. Empty while none was.
    YString runFailure;

    int64_t Now() const;
    /// Whether the item's pause after a failure has passed.
    bool AttemptDue(const AddonItem* item) const;
};

/// Fetches the item's side file and its missing verified blocks and hands a complete file to
/// the installation (see the header comment). Failures are published and logged; nothing throws.
/// Does nothing while the item's retry pause runs.
void DownloadItem(ItemDownloadContext& context, AddonItem* item);

/// A content pack downloaded for the offline folder moves to its next update entry, or is
/// finished; once no other pack of the selection (model->offlinePacks) is requested or
/// downloading, the package phase starts.
void AdvanceOfflineAddon(ItemDownloadContext& context, AddonItem* pack);

/// Starts the offline folder's package phase once no pack of the selection other than `pack` is
/// requested or downloading (a pack finished or given up).
void StartPackagesWhenPacksAreIn(ItemDownloadContext& context, AddonItem* pack);

}  // namespace veltrane::inline app
