#include "app/download/item_download.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/record_fields.h"
#include "app/run/manager_download.h"
#include "app/download/server_access.h"
#include "app/run/verified_files.h"
#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "io/files/whole_file_writer.h"
#include "io/net/http_client.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline app {

namespace {

constexpr int64_t kBlock = YHttpClient::kBlockSize;

// One line of the side file without its '\n'; false at the end of the data.
bool NextLine(const uint8_t* data, size_t length, size_t& position, std::string& line) {
    if (position >= length) return false;
    size_t end = position;
    while (end < length && data[end] != '\n') ++end;
    line.assign(reinterpret_cast<const char*>(data) + position, end - position);
    position = end < length ? end + 1 : end;
    return true;
}

std::string Trimmed(const std::string& line) {
    size_t first = 0;
    size_t last = line.size();
    while (first < last && static_cast<unsigned char>(line[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(line[last - 1]) <= 32) --last;
    return line.substr(first, last - first);
}

// An optional '-' and the leading decimal digits; 0 without digits. Saturates instead of wrapping.
int64_t LeadingNumber(const std::string& line) {
    size_t i = 0;
    const bool negative = i < line.size() && line[i] == '-';
    if (negative) ++i;
    int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (line[i] - '0');
    return negative ? -value : value;
}

// The item's name in messages: a content pack being updated carries "_Update" and the entry's
// version minus 1; an entry without "version" is named by its position in the list.
YString ItemName(AddonItem& item) {
    YString name = item.GetName();
    if (item.IsPackage() || item.currentUpdate == nullptr) return name;
    name.Append(YString("_Update"));
    if (widgetxml::Find(*item.currentUpdate, "version")) {
        name.Append(YString::FromInt(IntAttribute(item.currentUpdate, "version", 1) - 1));
        return name;
    }
    for (int32_t i = 0; i < item.updateNodes.Count(); ++i)
        if (item.updateNodes[i] == item.currentUpdate) name.Append(YString::FromInt(i));
    return name;
}

void Publish(AddonItem& item, const YString& text) {
    if (item.IsPackage()) SetDownloadStatus(text, false, 0);
    else SetDownloadStatus(text, true, 0);
}

void Pause(ItemDownloadContext& context, int32_t ms) {
    if (context.sleepMs) context.sleepMs(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// What an offline folder lacks of a package.
enum class OfflineLack { kSideFile, kFile, kWholeFile };

// The OFFLINE end: the item leaves the queue and waits for a manual or offline installation. A
// package the run is to install cannot come: the run ends with it as its failure, as after a
// download given up, instead of waiting for it for ever.
void OfflineEnd(ItemDownloadContext& context, AddonItem& item, const YString& text) {
    SetCurrentItem(nullptr);
    item.download = 0;
    item.downloading = 0;
    const bool ended = item.IsPackage() && item.install;
    item.install = 1;
    item.StoreState();
    SetDownloadStatus(text, false, 0);
    if (!ended) return;
    WriteToLog(Cat("  ", text));
    context.runFailure = text;
    if (context.endPackageRun) context.endPackageRun(text);
}

YString OfflineMissingText(AddonItem& item, const YString& name, OfflineLack lack) {
    const bool sideFile = lack == OfflineLack::kSideFile;
    if (item.IsPackage()) {
        const char* what = sideFile                     ? "its security info (.md5)"
                           : lack == OfflineLack::kFile ? "its package file"
                                                        : "its whole package file (the file there is cut short)";
        return YFormat("Cannot download {0} package in offline mode: the offline installation data lacks {1}.")
            .AddText(name)
            .AddText(YString(what))
            .text;
    }
    if (sideFile)
        return Cat("Cannot download ", name,
                   " addon in offline mode. Addon is not present in offline installation data. You have to i.e. "
                   "install this addon manually by clicking button 'Install manually/3rd party addons', or include "
                   "it in offline installation data.");
    return Cat("Cannot download ", name,
               " addon in offline mode. You have to install this addon manually by clicking button 'Install "
               "manually/3rd party addons'.");
}

// A pack given up keeps the verified blocks its attempts wrote, with its side file, so that the
// next request resumes after them; only a partial file that holds none goes, with its side file
// (a new request fetches both again). Never a file of the download-override folder, which is used
// as it stands.
void RemoveEmptyPartialPack(AddonItem& item) {
    ExceptionGuard("RemoveEmptyPartialPack", [&] {
        const YString local = item.LocalFilePath();
        if (YFile::IsFile(local) && YFile::GetFileSize(local) > 0) {
            WriteToLog(Cat("  kept the verified blocks of ", local, " for the next attempt"));
            return;
        }
        for (const YString& path : {local, Cat(local, ".md5")}) {
            if (!YFile::IsFile(path)) continue;
            YFile::Delete(path);
            WriteToLog(Cat("  removed ", path));
        }
    });
}

// Counts a failed attempt; the fifth in a row without a new verified block gives the item up.
void NoteFailure(ItemDownloadContext& context, AddonItem& item, const YString& name, const YString& message,
                 uint64_t verified, bool stalled = false) {
    ItemDownloadContext::Retry& retry = context.retries[&item];
    retry.failures = verified > retry.verified ? 1 : retry.failures + 1;
    // A server that let a whole time-out pass without one new verified block would only hold
    // the run for more of them: the item is given up at once.
    retry.verified = verified;
    if (retry.failures < ItemDownloadContext::kMaxFailedAttempts && !stalled) {
        retry.notBefore = context.Now() + RetryDelayMs(retry.failures);
        return;
    }
    const YString text = YFormat("Download of {0} failed after {1} attempts: {2}")
                             .AddText(name)
                             .AddInt(retry.failures)
                             .AddText(message)
                             .text;
    context.retries.erase(&item);
    // What is on disk of it is not the whole file: nothing may take it for downloaded.
    const bool pack = !item.IsPackage();
    const bool offlinePack = pack && item.install == 0;
    item.download = 0;
    item.downloading = 0;
    item.downloaded = 0;
    // A pack fetched for the offline folder leaves the download (it is fetched while its install
    // mark is off); the folder job goes on and names it as missing at its end.
    if (offlinePack) item.install = 1;
    if (pack) RemoveEmptyPartialPack(item);
    item.StoreState();
    context.runFailure = text;
    SetDownloadStatus(text, true, 0);
    if (offlinePack) StartPackagesWhenPacksAreIn(context, &item);
    // A pack to be installed fails as a failed installation does: the packs' run ends naming it.
    if (pack && !offlinePack && context.model) context.model->NoteAddonFailure(&item, name, text);
    // The run cannot install without this package: it ends now with the give-up as its failure.
    if (item.IsPackage() && item.install && context.endPackageRun) context.endPackageRun(text);
}

uint64_t LocalLength(const YString& path) {
    return YFile::Exists(path) ? static_cast<uint64_t>(YFile::GetFileSize(path)) : 0;
}

void Finish(ItemDownloadContext& context, AddonItem& item) {
    if (item.install) {
        if (item.IsPackage()) {
            if (context.installDownloadedPackages) context.installDownloadedPackages();
        } else if (context.installAddon) {
            try {
                context.installAddon(&item, item.localFilePath);
            } catch (const YException&) {
                // The file is whole and verified: fetching it again would fail the same way.
                // The request ends here; the pack's tile and the run's end report it.
                item.download = 0;
                throw;
            }
        }
    } else if (!item.IsPackage()) {
        AdvanceOfflineAddon(context, &item);
        SetDownloadStatus(YFormat("Download of {0} finished succesfully").AddText(ItemName(item)).text, true, 0);
    }
}

void MarkDownloaded(AddonItem& item) {
    item.download = 0;
    item.downloading = 0;
    item.redownload = 0;
    item.downloaded = 1;
    item.StoreState();
}

void Save(const std::function<void()>& save) {
    if (!save) return;
    try {
        save();
    } catch (const YException& e) {
        ReportSwallowed("Save item state", e);
    }
}

}  // namespace

SecurityInfoRead ParseSecurityInfo(const uint8_t* data, size_t length, SecurityInfo& info) {
    info = SecurityInfo();
    size_t position = 0;
    std::string first;
    std::string second;
    if (!NextLine(data, length, position, first) || !NextLine(data, length, position, second))
        return SecurityInfoRead::kUnreadable;
    info.fileDigest = YString::FromLatin1(Trimmed(first));
    info.size = LeadingNumber(second);
    if (info.size <= 0) return SecurityInfoRead::kZeroSize;
    std::string line;
    NextLine(data, length, position, line);  // not used
    const int64_t blocks = (info.size - 1) / kBlock + 1;
    while (info.digests.Count() < blocks && NextLine(data, length, position, line)) {
        const std::string digest = Trimmed(line);
        if (digest.empty()) break;
        info.digests.Append_String(YString::FromLatin1(digest));
    }
    return SecurityInfoRead::kOk;
}

namespace {

// Test hook: $VELTRANE_TEST_RETRY_PAUSE_MS=<n> makes the first pause n ms instead of a second
// (the later ones double from there), so the program's tests of given-up downloads need not wait
// for the whole back-off. Unset (always, outside those tests): a second.
int64_t FirstRetryPauseMs() {
    static const int64_t pause = [] {
        const char* text = std::getenv("VELTRANE_TEST_RETRY_PAUSE_MS");
        const long ms = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
        return ms > 0 && ms < 1000 ? int64_t{ms} : int64_t{1000};
    }();
    return pause;
}

}  // namespace

int64_t RetryDelayMs(int32_t failures) {
    const int32_t shift = failures < 1 ? 0 : failures > 5 ? 4 : failures - 1;
    return FirstRetryPauseMs() << shift;
}

int64_t ItemDownloadContext::Now() const {
    if (nowMs) return nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ItemDownloadContext::AttemptDue(const AddonItem* item) const {
    const auto found = retries.find(item);
    return found == retries.end() || Now() >= found->second.notBefore;
}

void DownloadItem(ItemDownloadContext& context, AddonItem* itemPointer) {
    AddonItem& item = *itemPointer;
    if (!context.AttemptDue(&item)) return;
    const bool package = item.IsPackage();
    const bool offline = context.model->state.OfflineMode;
    context.model->workerPollMs = package ? 1 : 500;
    item.BeginDownload();
    SetCurrentItem(&item);
    YString name;
    try {
        name = ItemName(item);
    } catch (const YException& e) {
        name = e.Message();
    }
    WriteToLog(Cat("\nSTARTING DOWNLOAD FOR ITEM ", name));

    uint64_t verified = 0;
    bool stalled = false;  // the transfer timed out without a new verified block
    try {
        const YString url = Cat(context.site->serverBase, item.GetServerPath());
        YString localPath = item.LocalFilePath();
        const YString fileName = GetFileName(localPath);
        YFile::CreatePathRecursive(GetDirectoryPart(localPath));
        const YString sidePath = Cat(localPath, ".md5");
        item.localFilePath = localPath;
        item.fileName = fileName;
        WriteToLog(Cat("  url ", url));
        WriteToLog(Cat("  md5 path ", sidePath));

        // ---- Security info ----
        if (item.redownload || !YFile::Exists(sidePath)) {
            if (offline) {
                OfflineEnd(context, item, OfflineMissingText(item, name, OfflineLack::kSideFile));
                return;
            }
            Publish(item, YFormat("Downloading security info for {0}...").AddText(name).text);
            YMemoryStream side;
            YString error;
            HttpDownloadFile(*context.site, error, item.GetSecurityInfoPath(), side, true, nullptr, -1, -1);
            if (error.IsEmpty() && side.GetSize() == 0) error = YString("Security info is empty.");
            if (error.IsEmpty()) {
                WriteWholeFile(sidePath, side.Data(), side.GetSize());
            } else {
                if (YFile::Exists(sidePath)) YFile::Delete(sidePath);
                item.downloading = 0;
                item.downloaded = 0;
                item.StoreState();
                const YString text =
                    YFormat("Cannot download security info for {0} ({1})").AddText(name).AddText(error).text;
                Publish(item, text);
                WriteToLog(Cat("   ", text));
                NoteFailure(context, item, name, text, LocalLength(localPath));
                SetCurrentItem(nullptr);
                return;
            }
        }
        SecurityInfo info;
        {
            const std::vector<uint8_t> bytes = ReadFileBytes(sidePath, YHttpClient::kMaxResponseSize);
            const SecurityInfoRead read = ParseSecurityInfo(bytes.data(), bytes.size(), info);
            if (read != SecurityInfoRead::kOk) {
                YFile::Delete(sidePath);
                const YString text =
                    read == SecurityInfoRead::kZeroSize
                        ? YFormat("Corrupt security info for {0}.").AddText(name).text
                        : YFormat("Corrupt security info for {0}, trying to re-download!").AddText(name).text;
                Publish(item, text);
                WriteToLog(Cat("   ", text));
                if (read == SecurityInfoRead::kUnreadable) Pause(context, 500);
                NoteFailure(context, item, name, text, LocalLength(localPath));
                SetCurrentItem(nullptr);
                return;
            }
        }
        const uint64_t size = static_cast<uint64_t>(info.size);

        // ---- Download-override folder (content packs): used in place, never changed ----
        bool complete = false;
        if (!package && !context.site->overrideFolder.IsEmpty()) {
            const int32_t at = url.FindNoCase(YString("/download/"), 0);
            if (at < 0) throw YException(YFormat("Weird non-local url {0}!").AddText(url).text, YException::kGeneral);
            const YString local = JoinPathConfined(context.site->overrideFolder, url.Substring(at + 10, url.Length()));
            if (!YFile::IsFile(local))
                throw YException(YFormat("Local file {0} does not exist!").AddText(local).text, YException::kGeneral);
            if (LocalLength(local) != size)
                throw YException(YFormat("Local file {0} does not match its security info.").AddText(local).text,
                                 YException::kGeneral);
            localPath = local;
            item.localFilePath = local;
            complete = true;
        }

        // ---- Resume decision ----
        uint64_t resume = 0;
        if (!complete) {
            if (!item.redownload && YFile::IsFile(localPath)) {
                resume = LocalLength(localPath);
                WriteToLog(YFormat("  already exists, {0} bytes").AddUInt64(resume).text);
                if (offline && resume != size) {
                    OfflineEnd(context, item, OfflineMissingText(item, name, OfflineLack::kWholeFile));
                    return;
                }
                if (resume == size) {
                    complete = true;
                } else if (resume > size || resume % kBlock != 0) {
                    WriteToLog(YFormat("  too big or incorrect size, {0} bytes").AddUInt64(resume).text);
                    resume = (resume < size ? resume : size) / kBlock * kBlock;
                    WriteToLog(YFormat("  fixing to {0} bytes").AddUInt64(resume).text);
                    YFileStream file(localPath, YFileStream::kRead | YFileStream::kWrite);
                    file.Seek(static_cast<int64_t>(resume), 0);
                    file.Truncate();
                    file.Close();
                }
            } else if (offline) {
                OfflineEnd(context, item, OfflineMissingText(item, name, OfflineLack::kFile));
                return;
            }
        }
        verified = resume;

        if (complete) {
            const double progress = package ? item.MapProgress(float(size), float(size)) : 1.0;
            SetDownloadStatus(YFormat("Download of {0} finished succesfully").AddText(name).text, true, progress);
            WriteToLog(YString("  finished!"));
            context.retries.erase(&item);
            MarkDownloaded(item);
            Finish(context, item);
            SetCurrentItem(nullptr);
            item.StoreState();
            Save(context.saveAllSettings);
            return;
        }

        // ---- Transfer ----
        WriteToLog(Cat("\nDownloading file ", url));
        WriteToLog(Cat("\nDownloading file fs:u8path : ", FromNative(ToNative(localPath))));
        YHttpClient client;
        client.SetCaFile(context.site->caFile);
        client.PrepareFileDownload(url, localPath, resume, info.digests, &g_managerDownload);
        client.SetExpectedSize(size);
        client.SetLowSpeedLimit(YHttpClient::kLowSpeedBytesPerSecond, context.lowSpeedWindowSeconds);
        client.AddHeader(YString("Range"), Cat("bytes=", YString::FromInt(int64_t(resume)), "-"));
        {
            ScopedLock lock(g_managerDownload.lock);
            g_managerDownload.totalSize = double(size);
            g_managerDownload.bytesBefore = double(resume);
            g_managerDownload.itemName = name;
            g_managerDownload.itemIsPackage = package;
            g_managerDownload.lastPublished = 0;
            if (package) {
                g_managerDownload.progressStart = item.GetProgressStart();
                g_managerDownload.progressEnd = item.GetProgressEnd();
            }
        }
        bool ok = false;
        try {
            ok = client.Perform(5);
        } catch (const YException&) {
            verified = client.BytesWritten();
            stalled = client.TimedOut() && verified <= resume;
            const int32_t status = client.ResponseCode();
            if (status < 300) throw;
        }
        verified = client.BytesWritten();
        // The installation that follows takes the digest computed on the way in instead of
        // reading the whole file again.
        RememberVerifiedFile(localPath, ok ? client.FileDigest() : std::string());
        if (!ok)
            throw YException(YFormat("The server answered {0} for {1}.").AddInt(client.ResponseCode()).AddText(name).text,
                             YException::kGeneral);
        if (context.stopCounter && context.stopCounter->load() > 0)
            throw YException(YString("Download manager is being closed."), YException::kGeneral);
        if (!item.download && item.currentUpdate == nullptr && item.pinnedUpdate == nullptr) {
            context.retries.erase(&item);
            throw YException(YString("Download has been stopped."), YException::kGeneral);
        }
        if (package) SetDownloadStatus(YFormat("Package {0} has been downloaded.").AddText(name).text, false, 0);
        else SetDownloadStatus(YFormat("Product {0} has been downloaded.").AddText(name).text, true, 0);
        context.retries.erase(&item);
        MarkDownloaded(item);
        Finish(context, item);
        SetCurrentItem(nullptr);
        item.StoreState();
        Save(context.saveSettings);
    } catch (const YException& e) {
        // An abort before any progress was published comes without a text; the log still names it.
        // A transfer the GUI aborted is no failed attempt: the worker just chooses again.
        const bool aborted = e.Code() == YException::kTransfer &&
                             (e.Message().IsEmpty() || e.Message() == YString("Current donwload has been aborted."));
        // Aborting the transfer to choose again is part of every run, no exception.
        if (aborted) WriteToLog(YString("  Current donwload has been aborted."));
        else WriteToLog(YFormat("  Exception {0} ").AddText(e.Message()).text);
        if (context.reenableRequest) context.reenableRequest->store(0);
        SetDownloadStatus(e.Message(), true, 0);
        item.downloading = 0;
        item.downloaded = 0;
        item.StoreState();
        SetCurrentItem(nullptr);
        item.StoreState();
        if (item.download && !aborted) NoteFailure(context, item, name, e.Message(), verified, stalled);
    }
}

void AdvanceOfflineAddon(ItemDownloadContext& context, AddonItem* pack) {
    if (pack->updateNodes.Count() > 0) {
        if (pack->currentUpdate == nullptr) {
            pack->currentUpdate = pack->updateNodes[0];
            return;
        }
        bool advanced = false;
        for (YXmlNode* entry : pack->updateNodes) {
            const YVariant* version = widgetxml::Find(*entry, "version");
            const YVariant* current = widgetxml::Find(*pack->currentUpdate, "version");
            if (version && current && version->Compare(*current) > 0) {
                pack->currentUpdate = entry;
                advanced = true;
            }
        }
        if (advanced) return;
    }
    pack->currentUpdate = nullptr;
    pack->install = 1;
    StartPackagesWhenPacksAreIn(context, pack);
}

void StartPackagesWhenPacksAreIn(ItemDownloadContext& context, AddonItem* pack) {
    // The package phase begins once no other pack of the offline selection is still wanted,
    // whichever pack happens to finish (or be given up) last.
    bool pending = false;
    if (context.model) {
        for (AddonItem* other : context.model->addons) {
            if (other == pack || !(other->download || other->downloading)) continue;
            for (const YString& chosen : context.model->offlinePacks)
                pending = pending || CompareTextNoCase(other->GetName(), chosen) == 0;
        }
    }
    if (!pending && context.startOfflineDataDownload) context.startOfflineDataDownload();
}

}  // namespace veltrane::inline app
