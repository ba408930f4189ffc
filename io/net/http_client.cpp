#include "io/net/http_client.h"
#include "io/net/connection_reuse.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/time/date_time.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/base/lock.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "io/net/download_state.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/streams/hash_stream.h"
#include "io/streams/memory_stream.h"
#include "io/streams/stream.h"
#include "platform/file_system.h"

namespace veltrane::inline io {

namespace {

constexpr double kMiB = 1048576.0;

std::string Md5Hex(const char* data, size_t size) {
    static const char kHex[] = "0123456789ABCDEF";
    YMd5Stream md5;
    md5.Write(data, static_cast<int64_t>(size));
    md5.Finish();
    uint8_t digest[16];
    md5.GetDigest(digest);
    std::string text;
    for (uint8_t b : digest) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 15]);
    }
    return text;
}

// One line "<local date and time> <text>" into the log; a failure is noted in the log itself.
void WriteLogLine(YStream* log, const YString& text) noexcept {
    try {
        if (!log || !log->IsOpen()) return;
        YString line = YDateTime::Now().ToString();
        line.Append(" ");
        line.Append(text);
        log->WriteLine(line, false);
        log->Flush();
    } catch (const YException& e) {
        // The failure is noted in the log itself; a log that cannot take even that line leaves
        // the report to the error hook.
        const bool noted = QuietGuard("WriteLogLine", [&] {
            log->Flush();
            YString line("Exception in WriteToLog! ");
            line.Append(e.Message());
            log->WriteLine(line, false);
            log->Flush();
        });
        if (!noted) ReportSwallowed("WriteLogLine", e);
    } catch (...) {
        ReportSystemFault("WriteLogLine");
    }
}

// The download target. Only whole verified blocks are written to it, and every failure path cuts
// it back to them, so a later attempt can resume after the last one.
class OutputFile {
public:
    bool IsOpen() { return stream_.IsOpen(); }

    bool Create(const YString& path) {
        // A folder that cannot be made shows up as the open's failure.
        YString folder = GetDirectoryPart(path);
        if (!YFile::Exists(folder)) {
            try {
                YFile::CreatePathRecursive(folder);
            } catch (const YException&) {
                // quiet: the open below reports the missing folder
            }
        }
        return Open(path, YFileStream::kWrite | YFileStream::kCreate);
    }

    bool OpenExistingAtEnd(const YString& path) {
        if (!Open(path, YFileStream::kWrite)) return false;
        try {
            stream_.Seek(0, 2);
        } catch (const YException&) {
            CloseQuietly();
            return false;
        }
        return true;
    }

    // Flushed at once: a block counts as written only when the system has taken all of it, and
    // a full disk shows up here rather than in a later buffered write.
    void Write(const char* data, size_t size) {
        try {
            stream_.Write(data, static_cast<int64_t>(size));
            stream_.Flush();
        } catch (...) {
            full_ = errno == ENOSPC || errno == EDQUOT;
            throw;
        }
    }

    /// A write failed because the disk (or the user's quota) is full.
    bool Full() const { return full_; }

    /// Closes and deletes the file: a partial download that filled the disk is not kept for a
    /// resume, it would only hold the space. Only the name is removed (a link, never its target).
    void CloseRemoving() noexcept {
        CloseQuietly();
        veltrane::platform::RemoveFile(ToNative(path_));
    }

    void Restart() {
        stream_.Seek(0, 0);
        stream_.Truncate();
    }

    /// Throws when buffered bytes cannot be written out (a full disk).
    void Close() { stream_.Close(); }

    void CloseKeeping(uint64_t verified) noexcept {
        CloseQuietly();
        // Reopened after the close, so that no buffered byte can land behind the cut. A cut that
        // fails leaves unverified bytes for the next attempt to check: a fault worth a report.
        ExceptionGuard("OutputFile::CloseKeeping", [&] {
            YFileStream cut(path_, YFileStream::kWrite);
            cut.Seek(static_cast<int64_t>(verified), 0);
            cut.Truncate();
            cut.Close();
        });
    }

private:
    bool Open(const YString& path, int32_t flags) {
        try {
            stream_.Open(path, flags);
            path_ = path;
            return true;
        } catch (const YException&) {
            return false;
        }
    }

    // Only on the failure paths, where the write that failed has already been reported: a close
    // that fails over the same full disk is expected and adds nothing.
    void CloseQuietly() noexcept {
        QuietGuard("OutputFile::CloseQuietly", [&] { stream_.Close(); });
    }

    YFileStream stream_;
    YString path_;
    bool full_ = false;
};

YString Latin1UpToZero(std::string_view bytes) {
    size_t zero = bytes.find('\0');
    return YString::FromLatin1(zero == std::string_view::npos ? bytes : bytes.substr(0, zero));
}

bool IsAsciiAlnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool LineStartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(text[i]);
        unsigned char b = static_cast<unsigned char>(prefix[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

// Hexadecimal digests compared without letter case.
bool SameHexNoCase(const YString& expected, const std::string& computed) {
    if (expected.Length() != static_cast<int32_t>(computed.size())) return false;
    for (int32_t i = 0; i < expected.Length(); ++i) {
        char16_t c = expected.CharAt(i);
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if (c != static_cast<unsigned char>(computed[static_cast<size_t>(i)])) return false;
    }
    return true;
}

YString Concat(std::initializer_list<YString> parts) {
    YString result;
    for (const YString& part : parts) result.Append(part);
    return result;
}

// The connections and TLS sessions the clients of the process share, so that transfers to the
// same server reuse an open connection instead of shaking hands again. The library reuses a
// connection only for a transfer with the same TLS settings (checks, CA file), so sharing leaves
// verification as each client set it.
class ConnectionCache {
public:
    ConnectionCache() : share_(curl_share_init()) {
        if (!share_) return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &ConnectionCache::Lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ConnectionCache::Unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    ~ConnectionCache() {
        if (share_) curl_share_cleanup(share_);
    }
    ConnectionCache(const ConnectionCache&) = delete;
    ConnectionCache& operator=(const ConnectionCache&) = delete;

    CURLSH* Share() const { return share_; }

    // The cache while any client or YConnectionReuse holds it; the first holder makes a new one.
    // When the last holder goes its idle connections close, as a lone client's always did.
    static std::shared_ptr<ConnectionCache> Current() {
        static std::mutex lock;
        static std::weak_ptr<ConnectionCache> current;
        std::lock_guard<std::mutex> hold(lock);
        std::shared_ptr<ConnectionCache> cache = current.lock();
        if (!cache) {
            cache = std::make_shared<ConnectionCache>();
            current = cache;
        }
        return cache;
    }

private:
    std::mutex& LockOf(curl_lock_data data) {
        return data == CURL_LOCK_DATA_CONNECT       ? connectLock_
               : data == CURL_LOCK_DATA_SSL_SESSION ? sessionLock_
                                                    : shareLock_;
    }
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<ConnectionCache*>(user)->LockOf(data).lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<ConnectionCache*>(user)->LockOf(data).unlock();
    }

    CURLSH* share_;
    std::mutex connectLock_;
    std::mutex sessionLock_;
    std::mutex shareLock_;
};

// The message of a failed transfer: the library's text, and for a server whose certificate could
// not be verified a sentence that says so, with the library's detail (which check failed).
YString TransferFailureText(CURLcode result, const char* detail) {
    switch (result) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return FromNative(std::string("The server's certificate could not be verified (") +
                              curl_easy_strerror(result) + (detail[0] != '\0' ? std::string("): ") + detail : ")") + ".");
        default: return YString(curl_easy_strerror(result));
    }
}

}  // namespace

struct YHttpClient::Impl {
    enum class Target { kNone, kMemory, kFile };

    // Outlives the handle: ~Impl cleans the handle up before the members go.
    std::shared_ptr<ConnectionCache> connections;
    CURL* handle = nullptr;
    std::vector<std::string> headerLines;  // UTF-8 "Name: value"
    curl_slist* headerList = nullptr;
    Target target = Target::kNone;
    std::string response;
    size_t readPosition = 0;
    OutputFile file;
    YString filePath;
    std::atomic<uint64_t> bytesWritten{0};
    YArray<YString> digests;
    std::string pending;
    // The MD5 of the file's bytes in order, fed with each block as it is verified and written
    // (a resumed file's earlier bytes read from it first): the finished file needs no second read.
    YMd5Stream fileHash;
    bool fileHashValid = false;
    std::string fileDigest;  // lowercase hex, set when a Perform completed the file
    const ProgressReporter* display = nullptr;
    DownloadState* state = nullptr;
    YStream* log = nullptr;
    YString host, path, query, url;
    std::string urlUtf8;
    std::string postBody;
    int32_t responseCode = -1;
    YString errorText;
    std::string caFile;
    long connectTimeout = 30;
    long transferTimeout = 600;
    bool timedOut = false;                   // the last attempt ended with a time-out
    uint64_t expectedSize = 0;               // 0: not given by the caller
    char errorDetail[CURL_ERROR_SIZE] = {};  // the library's own words on the last failure

    // Set by a callback that failed; rethrown by Perform once the library has returned.
    std::exception_ptr callbackError;
    bool answerChecked = false;  // the status of this attempt's answer has been looked at

    ~Impl() {
        if (headerList) curl_slist_free_all(headerList);
        if (handle) curl_easy_cleanup(handle);
    }

    void StartCollector() {
        response.clear();
        target = Target::kMemory;
    }

    void SetUrl(const YString& text) {
        url = text;
        urlUtf8 = ToNative(text);
        curl_easy_setopt(handle, CURLOPT_URL, urlUtf8.c_str());
    }

    void InstallHeaders() {
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
        bool ranged = false;
        for (const std::string& line : headerLines) {
            curl_slist* grown = curl_slist_append(headerList, line.c_str());
            if (!grown) throw YException("Out of memory.", YException::kTransfer);
            headerList = grown;
            ranged = ranged || LineStartsWithNoCase(line, "Range:");
        }
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
        // A compressed answer to a byte range would not line up with the file's bytes.
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, ranged ? nullptr : "");
    }

    // A repeated file request asks for what is still missing, not for the stale first range.
    void ResumeRangeForRetry() {
        pending.clear();
        std::string range = "Range: bytes=" + std::to_string(bytesWritten.load()) + "-";
        bool replaced = false;
        for (std::string& line : headerLines) {
            if (LineStartsWithNoCase(line, "Range:")) {
                line = range;
                replaced = true;
            }
        }
        if (!replaced && bytesWritten.load() > 0) headerLines.push_back(range);
        InstallHeaders();
        if (state) {  // the library counts the new transfer from zero
            ScopedLock hold(state->lock);
            state->lastPublished = 0;
            state->bytesBefore = static_cast<double>(bytesWritten.load());
        }
    }

    CURLcode RunOnce() {
        callbackError = nullptr;
        answerChecked = false;
        errorDetail[0] = '\0';
        CURLcode result = curl_easy_perform(handle);
        SettleAfterTransfer();
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        responseCode = static_cast<int32_t>(code);
        return result;
    }

    // Keeps only the verified blocks and closes the file; used on every failure path.
    void AbandonFile() noexcept {
        SettleAfterTransfer();
        if (!file.IsOpen()) return;
        if (file.Full()) {
            file.CloseRemoving();
            bytesWritten.store(0);
            return;
        }
        file.CloseKeeping(bytesWritten.load());
    }

    // A server that ignores the range sends the whole file: start it again from zero.
    void CheckAnswer() {
        answerChecked = true;
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        if (code == 200 && bytesWritten.load() > 0) {
            file.Restart();
            bytesWritten.store(0);
            pending.clear();
            fileHash.Reset();
            fileHashValid = true;
            if (state) {
                ScopedLock hold(state->lock);
                state->bytesBefore = 0;
            }
        }
    }

    bool VerifyBlock(uint64_t index, const char* data, size_t size) const {
        if (index >= static_cast<uint64_t>(digests.Count())) return false;
        return SameHexNoCase(digests[index], Md5Hex(data, size));
    }

    // One block at a time is checked, hashed into the whole-file digest and written on helper
    // threads while the transfer goes on receiving the next one. Its bytes count as written only
    // once it has passed its check and reached the file.
    struct BlockInFlight {
        std::string bytes;
        std::future<bool> checked;  // checked and, when good, written
        std::future<void> hashed;   // fed into the whole-file digest
    };
    BlockInFlight flight;

    // Waits for the block in flight; throws its failure (a digest mismatch, a failed write).
    void SettleBlock() {
        if (!flight.checked.valid()) return;
        if (flight.hashed.valid()) flight.hashed.get();
        const bool good = flight.checked.get();
        if (!good) {
            fileHashValid = false;
            throw YException("MD5 mismatch detected, retrying.", YException::kTransfer);
        }
    }

    // After a transfer attempt: the block in flight settles, its failure becomes the callback's.
    void SettleAfterTransfer() noexcept {
        try {
            SettleBlock();
        } catch (...) {
            if (!callbackError) callbackError = std::current_exception();
        }
    }

    bool CheckAndWrite(uint64_t index, const std::string& bytes) {
        if (!VerifyBlock(index, bytes.data(), bytes.size())) return false;
        file.Write(bytes.data(), bytes.size());
        bytesWritten.fetch_add(bytes.size());
        return true;
    }

    void WriteBlocks() {
        while (pending.size() >= kBlockSize) {
            SettleBlock();
            const uint64_t index = bytesWritten.load() / kBlockSize;
            // The block's bytes change hands without a copy; only what arrived past it moves.
            flight.bytes.swap(pending);
            pending.assign(flight.bytes, kBlockSize);
            flight.bytes.resize(kBlockSize);
            try {
                if (fileHashValid)
                    flight.hashed = std::async(std::launch::async,
                                               [this] { fileHash.Write(flight.bytes.data(), kBlockSize); });
                flight.checked = std::async(std::launch::async,
                                            [this, index] { return CheckAndWrite(index, flight.bytes); });
            } catch (const std::system_error&) {
                // No thread to spare: the block is done here.
                const bool hashStarted = flight.hashed.valid();
                if (hashStarted) flight.hashed.get();
                if (!CheckAndWrite(index, flight.bytes)) {
                    fileHashValid = false;
                    throw YException("MD5 mismatch detected, retrying.", YException::kTransfer);
                }
                if (fileHashValid && !hashStarted) fileHash.Write(flight.bytes.data(), kBlockSize);
            }
        }
    }

    // Hashes the `length` bytes a resumed file already holds; a file that cannot be read leaves
    // the running digest unknown (the installation then reads the whole file itself).
    void HashExistingBytes(const YString& path, uint64_t length) noexcept {
        fileHash.Reset();
        fileHashValid = false;
        QuietGuard("HashExistingBytes", [&] {
            YFileStream in;
            in.Open(path, YFileStream::kRead);
            std::unique_ptr<char[]> buffer(new char[kBlockSize]);
            uint64_t left = length;
            while (left > 0) {
                const int64_t want = static_cast<int64_t>(std::min<uint64_t>(left, kBlockSize));
                if (in.Read(buffer.get(), want) != want) return;
                fileHash.Write(buffer.get(), want);
                left -= static_cast<uint64_t>(want);
            }
            fileHashValid = true;
        });
    }

    void FinishFileHash() {
        fileDigest.clear();
        if (!fileHashValid) return;
        fileHash.Finish();
        fileHashValid = false;
        uint8_t digest[16];
        fileHash.GetDigest(digest);
        for (uint8_t b : digest) {
            fileDigest += "0123456789abcdef"[b >> 4];
            fileDigest += "0123456789abcdef"[b & 15];
        }
    }

    void FinishFileData() {
        SettleBlock();
        if (pending.empty()) return;
        uint64_t index = bytesWritten.load() / kBlockSize;
        if (!VerifyBlock(index, pending.data(), pending.size()))
            throw YException("MD5 mismatch detected after retries.", YException::kTransfer);
        file.Write(pending.data(), pending.size());
        bytesWritten.fetch_add(pending.size());
        if (fileHashValid) fileHash.Write(pending.data(), static_cast<int64_t>(pending.size()));
        pending.clear();
    }

    // The size the finished file must have: the caller's, else the side file's as the state
    // carries it; 0 when neither is known.
    double ExpectedSize() {
        if (expectedSize > 0) return static_cast<double>(expectedSize);
        if (!state) return 0;
        ScopedLock hold(state->lock);
        return state->totalSize > 0 ? state->totalSize : 0;
    }

    // Complete means: every digest was checked and exactly the expected size is on disk. A body
    // that simply stops early, even at a block boundary, is not a finished file.
    void CheckComplete() {
        uint64_t written = bytesWritten.load();
        uint64_t blocks = (written + kBlockSize - 1) / kBlockSize;
        if (blocks != static_cast<uint64_t>(digests.Count()) || static_cast<double>(written) != ExpectedSize())
            throw YException("The download ended before the whole file arrived.", YException::kTransfer);
    }

    void WriteToLog(const YString& text) noexcept { WriteLogLine(log, text); }

    int OnStateProgress(curl_off_t expected, curl_off_t received) {
        curl_off_t bytesPerSecond = 0;
        curl_easy_getinfo(handle, CURLINFO_SPEED_DOWNLOAD_T, &bytesPerSecond);
        double speed = static_cast<double>(bytesPerSecond) / kMiB;
        double share = expected < 1025 ? 0.0 : static_cast<double>(received) / static_cast<double>(expected);
        double f = share;

        ScopedLock hold(state->lock);
        // Looked at on every call, not only per MiB: the library calls in about once a second
        // even while nothing arrives, so a dead server cannot hold up an abort.
        if (state->abortRequested) {
            state->abortRequested = false;
            return 1;
        }
        uint64_t now = static_cast<uint64_t>(received);
        if (now < state->lastPublished + kBlockSize) return 0;
        state->lastPublished = now;
        if (state->bytesBefore > 0) f = (state->bytesBefore + static_cast<double>(received)) / state->totalSize;
        if (!(speed > 0)) return 0;

        double remainingMiB = std::trunc((state->totalSize - static_cast<double>(bytesWritten.load())) / kMiB);
        int64_t remainingSeconds = std::llround(remainingMiB / speed);
        if (state->itemIsPackage) {
            float start = state->progressStart;
            float end = state->progressEnd;
            float value = start + (end - start) * static_cast<float>(share);
            state->progress = std::clamp(value, std::min(start, end), std::max(start, end));
        } else {
            state->progress = std::clamp(f, 0.0, 1.0);
        }
        state->statusText = YFormat("Downloading {0} {1} ... {2.2} MB/s, downloaded {3.1} MB, remaining {4}")
                                .AddText(state->itemIsPackage ? "package" : "addon")
                                .AddText(state->itemName)
                                .AddDouble(speed)
                                .AddInt(static_cast<int64_t>(bytesWritten.load() / kBlockSize))
                                .AddText(FormatDuration(remainingSeconds))
                                .text;
        WriteToLog(state->statusText);
        return 0;
    }

    static size_t OnResponseData(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        size_t n = size * count;
        if (self && self->target == Target::kMemory) {
            try {
                if (n > static_cast<size_t>(kMaxResponseSize) - self->response.size()) {
                    std::string().swap(self->response);
                    throw YException("The server's answer is larger than 64 MiB.", YException::kTransfer);
                }
                self->response.append(data, n);
            } catch (...) {
                self->callbackError = std::current_exception();
                return 0;
            }
        }
        return n;
    }

    static size_t OnFileData(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        size_t n = size * count;
        try {
            if (self->target != Target::kFile)
                throw YException("No file to write the download to.", YException::kTransfer);
            if (!self->answerChecked) self->CheckAnswer();
            self->pending.append(data, n);
            self->WriteBlocks();
            return n;
        } catch (...) {
            self->callbackError = std::current_exception();
            return n == 0 ? 1 : 0;  // anything but n ends the transfer
        }
    }

    static int OnProgress(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
        auto* self = static_cast<Impl*>(user);
        try {
            if (self->state) return self->OnStateProgress(expected, received);
            if (self->display) {
                double f = expected < 1025 ? 0.0 : static_cast<double>(received) / static_cast<double>(expected);
                if (self->display->window) self->display->window->SetProgress(f, 0, 0);
                if (self->display->bar) self->display->bar->SetValue(f, false);
            }
            return 0;
        } catch (...) {
            self->callbackError = std::current_exception();
            return 1;
        }
    }

    void EnableProgress() {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    }

    void WriteIntoMemory() {
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Impl::OnResponseData);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    }
};

void YHttpClient::StartLibrary() {
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        throw YException("Failed to initialize libcurl", YException::kSystemLibrary);
}

void YHttpClient::EndLibrary() { curl_global_cleanup(); }

YConnectionReuse::YConnectionReuse() : cache_(ConnectionCache::Current()) {}
YConnectionReuse::~YConnectionReuse() = default;

YHttpClient::YHttpClient() : impl_(std::make_unique<Impl>()) {
    impl_->handle = curl_easy_init();
    if (!impl_->handle) throw YException("Failed to initialize libcurl", YException::kTransfer);
    CURL* h = impl_->handle;

    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    sslSupport = (info->features & CURL_VERSION_SSL) != 0;
    http2Support = (info->features & CURL_VERSION_HTTP2) != 0;
    http3Support = (info->features & CURL_VERSION_HTTP3) != 0;
    tlsAvailable = sslSupport;

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, impl_->errorDetail);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    long version = CURL_HTTP_VERSION_1_1;
    if (http2Support) version = CURL_HTTP_VERSION_2_0;
    if (http3Support) version = CURL_HTTP_VERSION_3;
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, version);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Corvanta tessaly.");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_AUTOREFERER, 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, impl_->transferTimeout);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, impl_->connectTimeout);
    SetLowSpeedLimit(kLowSpeedBytesPerSecond, kLowSpeedWindowSeconds);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 0L);
    curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPIDLE, 60L);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPINTVL, 30L);
    impl_->connections = ConnectionCache::Current();
    if (impl_->connections->Share()) curl_easy_setopt(h, CURLOPT_SHARE, impl_->connections->Share());
    impl_->headerLines = {"Accept: */*", "Accept-Language: en-US,en;q=0.9"};
    impl_->InstallHeaders();
}

YHttpClient::~YHttpClient() { impl_->AbandonFile(); }

void YHttpClient::SetCaFile(const YString& path) {
    impl_->caFile = ToNative(path);
    curl_easy_setopt(impl_->handle, CURLOPT_CAINFO, impl_->caFile.empty() ? nullptr : impl_->caFile.c_str());
}

void YHttpClient::SetTimeouts(int32_t connectSeconds, int32_t transferSeconds) {
    impl_->connectTimeout = connectSeconds;
    impl_->transferTimeout = transferSeconds;
    curl_easy_setopt(impl_->handle, CURLOPT_CONNECTTIMEOUT, impl_->connectTimeout);
    curl_easy_setopt(impl_->handle, CURLOPT_TIMEOUT, impl_->transferTimeout);
}

void YHttpClient::SetLowSpeedLimit(int32_t bytesPerSecond, int32_t windowSeconds) {
    curl_easy_setopt(impl_->handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(bytesPerSecond));
    curl_easy_setopt(impl_->handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(windowSeconds));
}

void YHttpClient::PrepareGet(const YString& url, const ProgressReporter* display) {
    impl_->responseCode = -1;
    impl_->postBody.clear();
    impl_->StartCollector();
    if (display) {
        impl_->display = display;
        impl_->state = nullptr;
        impl_->EnableProgress();
    }
    impl_->SetUrl(url);
    impl_->WriteIntoMemory();
}

namespace {

YString JoinFields(const std::vector<YFormField>& fields) {
    YString text;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text.Append("&");
        text.Append(fields[i].name);
        text.Append("=");
        text.Append(YHttpClient::PercentEncode(fields[i].value));
    }
    return text;
}

}  // namespace

void YHttpClient::PrepareGetWithQuery(const YString& base, const YString& path, const std::vector<YFormField>* fields) {
    impl_->responseCode = -1;
    impl_->postBody.clear();
    impl_->host = base;
    impl_->path = path;
    impl_->query = YString();
    if (fields && !fields->empty()) impl_->query = Concat({"?", JoinFields(*fields)});
    impl_->StartCollector();
    impl_->SetUrl(Concat({base, path, impl_->query}));
    impl_->WriteIntoMemory();
}

void YHttpClient::PreparePost(const YString& host, const YString& path, const std::vector<YFormField>* fields) {
    impl_->responseCode = -1;
    YString server = host;
    int32_t slashes = host.Find("//", 0);
    if (slashes > 0) server = host.Substring(slashes + 2, host.Length());
    // The port named in the host, else 443; the 16 bits are read unsigned (ports above 32767).
    YString name;
    YString ignoredPath;
    int16_t port = 443;
    SplitUrl(server, name, ignoredPath, port);
    impl_->host = name;
    impl_->path = path;
    impl_->StartCollector();
    impl_->SetUrl(Concat({"https://", name, ":", YString::FromInt(static_cast<uint16_t>(port)), path}));
    curl_easy_setopt(impl_->handle, CURLOPT_POST, 1L);
    impl_->postBody = fields ? ToNative(JoinFields(*fields)) : std::string();
    curl_easy_setopt(impl_->handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(impl_->postBody.size()));
    curl_easy_setopt(impl_->handle, CURLOPT_POSTFIELDS, impl_->postBody.c_str());
    impl_->WriteIntoMemory();
}

void YHttpClient::PrepareFileDownload(const YString& url, const YString& path, uint64_t offset,
                                      const YArray<YString>& digests, DownloadState* state) {
    impl_->digests = digests;
    impl_->bytesWritten.store(offset);
    impl_->pending.clear();
    impl_->fileDigest.clear();
    impl_->url = url;
    if (!path.IsEmpty()) {
        curl_easy_setopt(impl_->handle, CURLOPT_BUFFERSIZE, 100000L);
        impl_->filePath = path;
        // A resume gives the previous writer of the file a moment to let go of it.
        if (offset != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bool opened = offset != 0 ? impl_->file.OpenExistingAtEnd(path) : impl_->file.Create(path);
        if (!opened) throw YException(Concat({"Failed to open file ", path, " for writing."}), YException::kTransfer);
        impl_->target = Impl::Target::kFile;
        if (offset != 0) {
            impl_->HashExistingBytes(path, offset);
        } else {
            impl_->fileHash.Reset();
            impl_->fileHashValid = true;
        }
    }
    if (state) {
        impl_->state = state;
        impl_->display = nullptr;
        impl_->EnableProgress();
        curl_easy_setopt(impl_->handle, CURLOPT_BUFFERSIZE, 131072L);
    }
    impl_->SetUrl(url);
    curl_easy_setopt(impl_->handle, CURLOPT_WRITEFUNCTION, &Impl::OnFileData);
    curl_easy_setopt(impl_->handle, CURLOPT_WRITEDATA, impl_.get());
}

void YHttpClient::SetExpectedSize(uint64_t bytes) { impl_->expectedSize = bytes; }

void YHttpClient::AddHeader(const YString& name, const YString& value) {
    // Checked on the bytes that go out: a line break would end this header and start one of the
    // sender's choosing.
    std::string line = ToNative(Concat({name, ": ", value}));
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    impl_->headerLines.push_back(std::move(line));
}

void YHttpClient::SetLogStream(YStream* stream) { impl_->log = stream; }

bool YHttpClient::Perform(int32_t maxRedirects) {
    Impl& d = *impl_;
    if (!d.handle) throw YException("cURL not initialized", YException::kTransfer);
    if (d.target == Impl::Target::kFile && !(d.ExpectedSize() > 0)) {
        d.AbandonFile();
        throw YException("The expected size of the download is not known.", YException::kTransfer);
    }
    d.InstallHeaders();
    long redirects = maxRedirects > 1 ? std::min(maxRedirects, kMaxRedirects) : kMaxRedirects;
    curl_easy_setopt(d.handle, CURLOPT_MAXREDIRS, redirects);
    d.errorText = YString();
    d.fileDigest.clear();

    // Progress: verified blocks of a file, bytes of an answer kept in memory.
    const auto progress = [&d] {
        return d.target == Impl::Target::kFile ? d.bytesWritten.load() : uint64_t(d.response.size());
    };
    const uint64_t before = progress();
    CURLcode result = d.RunOnce();
    // A time-out without progress is not tried again: a server that stalls would only hold the
    // run for another time-out.
    const bool stalled = result == CURLE_OPERATION_TIMEDOUT && progress() == before;
    bool retryable = result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT ||
                     (result == CURLE_OPERATION_TIMEDOUT && !stalled);
    if (!d.callbackError && retryable) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (d.target == Impl::Target::kFile) d.ResumeRangeForRetry();
        else d.response.clear();
        result = d.RunOnce();
    }
    d.timedOut = result == CURLE_OPERATION_TIMEDOUT;

    try {
        if (d.callbackError) std::rethrow_exception(d.callbackError);
        if (result == CURLE_ABORTED_BY_CALLBACK) {
            bool silent = false;
            if (d.state) {
                ScopedLock hold(d.state->lock);
                silent = d.state->progress == 0;
            }
            throw YException(silent ? YString() : YString("Current donwload has been aborted."), YException::kTransfer);
        }
        if (result != CURLE_OK) throw YException(TransferFailureText(result, d.errorDetail), YException::kTransfer);
        if (d.target == Impl::Target::kFile) {
            d.FinishFileData();
            d.CheckComplete();
            d.file.Close();  // throws when buffered bytes cannot be written
            d.FinishFileHash();
        }
    } catch (...) {
        d.AbandonFile();
        throw;
    }

    bool success = static_cast<uint32_t>(d.responseCode - 200) < 100;
    if (!success) d.errorText = YFormat("HTTP status {0}").AddInt(d.responseCode).text;
    return success;
}

YString YHttpClient::ReadResponseLine() {
    std::string_view all(impl_->response);
    size_t position = impl_->readPosition;
    if (position >= all.size()) return YString();
    size_t end = all.find('\n', position);
    std::string_view line = all.substr(position, (end == std::string_view::npos ? all.size() : end) - position);
    impl_->readPosition = end == std::string_view::npos ? all.size() : end + 1;
    return Latin1UpToZero(line);
}

YString YHttpClient::GetResponseText() const { return Latin1UpToZero(impl_->response); }

void YHttpClient::CopyResponseToStream(YMemoryStream& stream) const {
    stream.Clear();
    if (!impl_->response.empty()) stream.Write(impl_->response.data(), static_cast<int64_t>(impl_->response.size()));
    stream.Seek(0, 0);
}

int32_t YHttpClient::ResponseCode() const { return impl_->responseCode; }
const YString& YHttpClient::ErrorText() const { return impl_->errorText; }
uint64_t YHttpClient::BytesWritten() const { return impl_->bytesWritten.load(); }
const std::string& YHttpClient::FileDigest() const { return impl_->fileDigest; }

bool YHttpClient::TimedOut() const { return impl_->timedOut; }

void YHttpClient::SplitUrl(const YString& url, YString& host, YString& path, int16_t& port) {
    YString rest = url;
    int32_t scheme = url.Find("://", 0);
    if (scheme >= 0) rest = url.Substring(scheme + 3, url.Length());
    int32_t slash = rest.Find("/", 0);
    if (slash >= 0) {
        host = rest.Substring(0, slash);
        path = rest.Substring(slash, rest.Length());
    } else {
        host = rest;
        path = YString("/");
    }
    port = 443;
    int32_t colon = host.Find(":", 0);
    if (colon >= 0) {
        // Wraps like a 16-bit accumulator: only the low 16 bits of the number are kept.
        port = static_cast<int16_t>(host.Substring(colon + 1, host.Length()).ToInt64(10));
        if (port == 0) port = 443;
        host = host.Substring(0, colon);
    }
}

YString YHttpClient::PercentEncode(const YString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string bytes = ToNative(text);
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (IsAsciiAlnum(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return YString::FromLatin1(out);
}

}  // namespace veltrane::inline io
