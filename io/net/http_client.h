#pragma once
// The framework's HTTP(S) client over the libcurl easy interface, and its download-to-file mode
// with 1 MiB blocks checked against MD5 digests.

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "core/progress_port.h"

namespace veltrane::inline io {

class YStream;
class YMemoryStream;
struct DownloadState;

/// One form field of a query or a POST body: the value is already text.
struct YFormField {
    YString name;
    YString value;
};

/// One request: construct, one Prepare call, optional AddHeader calls, Perform once, read the
/// response, destroy. Bound to the thread that made it; the library's callbacks run on that
/// thread inside Perform. Certificates and host names are always verified, TLS 1.2 is the
/// minimum, and redirects are followed only to https.
class YHttpClient {
public:
    static constexpr uint32_t kBlockSize = 1048576;
    /// Redirects are never followed more often than this, whatever Perform is given.
    static constexpr int32_t kMaxRedirects = 5;
    /// An answer read into memory (side files, catalogues, form replies) holds at most this many
    /// bytes, far above any real one; a longer answer ends the transfer.
    static constexpr int64_t kMaxResponseSize = int64_t{64} << 20;
    /// A transfer slower than this many bytes per second over the whole window fails like a
    /// stalled one (a time-out, tried once more).
    static constexpr int32_t kLowSpeedBytesPerSecond = 1024;
    static constexpr int32_t kLowSpeedWindowSeconds = 60;

    /// The library's process-wide state: started once by the framework's library start before
    /// the first client is made, ended once at shutdown. Not thread-safe.
    static void StartLibrary();
    static void EndLibrary();

    /// Throws YException ("Failed to initialize libcurl", 513) when no handle can be made.
    YHttpClient();
    ~YHttpClient();
    YHttpClient(const YHttpClient&) = delete;
    YHttpClient& operator=(const YHttpClient&) = delete;

    /// The CA certificates (a PEM file) that vouch for servers; empty means the system's store.
    /// Set before Perform.
    void SetCaFile(const YString& path);
    /// Time limits in seconds (30 to connect, 600 for the whole transfer unless changed).
    void SetTimeouts(int32_t connectSeconds, int32_t transferSeconds);
    /// The low-speed limit: a transfer that averages fewer than `bytesPerSecond` over
    /// `windowSeconds` fails with a time-out (kLowSpeedBytesPerSecond and kLowSpeedWindowSeconds
    /// unless changed).
    void SetLowSpeedLimit(int32_t bytesPerSecond, int32_t windowSeconds);

    /// A GET of `url` into memory; `display` (borrowed, may be null) follows its progress.
    void PrepareGet(const YString& url, const ProgressReporter* display);
    /// A GET of base + path + "?name=value&..." (values percent-encoded) into memory.
    void PrepareGetWithQuery(const YString& base, const YString& path, const std::vector<YFormField>* fields);
    /// A form POST to "https://<host>:<port><path>": the port named in `host` ("name:port"),
    /// else 443; a scheme in `host` is dropped.
    void PreparePost(const YString& host, const YString& path, const std::vector<YFormField>* fields);
    /// A GET of `url` into the file at `path`, each 1 MiB block checked against `digests[i]`
    /// (hexadecimal MD5, any letter case). `offset` > 0 resumes: the file must exist and hold
    /// exactly `offset` verified bytes (a whole number of blocks); 0 creates or truncates it.
    /// `state` (borrowed, may be null) receives progress under its lock and may abort the
    /// transfer. Throws YException ("Failed to open file <path> for writing.", 513).
    void PrepareFileDownload(const YString& url, const YString& path, uint64_t offset, const YArray<YString>& digests,
                             DownloadState* state);
    /// The size of the whole file, when the caller knows it; otherwise the state's total size
    /// (the side file's) counts. A file download is complete only at that size.
    void SetExpectedSize(uint64_t bytes);

    /// Appends "name: value" to the request headers; takes effect even after a Prepare call.
    /// Always one line: a CR, LF or NUL in the name or value goes out as a blank.
    void AddHeader(const YString& name, const YString& value);
    /// Borrowed; file downloads write one progress line per MiB into it. Null: no logging.
    void SetLogStream(YStream* stream);

    /// Runs the transfer; true when the final status is 200 to 299. Throws YException (513) on
    /// transfer errors (with the library's text), HTTP statuses of 400 or more, an abort, an
    /// answer in memory longer than kMaxResponseSize ("The server's answer is larger than
    /// 64 MiB."), a digest mismatch and a file download that ended before its expected size; a
    /// file download whose size is known neither from SetExpectedSize nor from the state is
    /// refused before any request ("The expected size of the download is not known."). A failed
    /// write to the file throws the file stream's error (256). A failed connection or a time-out is
    /// tried once more after a second; a file download then resumes after its verified blocks.
    /// After any failure the file holds only what was there before plus whole verified blocks.
    bool Perform(int32_t maxRedirects);

    /// The next line of the response without its '\n'; empty at the end.
    YString ReadResponseLine();
    /// The response up to its first zero byte, each byte one character (Latin-1).
    YString GetResponseText() const;
    /// Replaces the stream's contents with every response byte; position 0.
    void CopyResponseToStream(YMemoryStream& stream) const;

    int32_t ResponseCode() const;
    /// Why the last Perform returned false; appended by callers to their messages.
    const YString& ErrorText() const;
    /// Bytes of the file that are verified and written (the offset plus whole checked blocks).
    uint64_t BytesWritten() const;
    /// The MD5 (lowercase hexadecimal) of the whole file a file download just completed, computed
    /// from the bytes as they were verified and written (a resume's earlier bytes read from the
    /// file when it was prepared). Empty after any other Perform, or when those earlier bytes could
    /// not be read.
    const std::string& FileDigest() const;
    /// Whether the last Perform ended with a time-out (the transfer limit or the low-speed
    /// window). A time-out in which no new block was verified is not retried within Perform.
    bool TimedOut() const;

    /// Splits "scheme://host:port/path"; a missing or zero port gives 443, a missing path "/".
    static void SplitUrl(const YString& url, YString& host, YString& path, int16_t& port);
    /// Letters and digits stay; every other character becomes %XX for each byte of its UTF-8 form.
    static YString PercentEncode(const YString& text);

    /// What the library offers; set by the constructor.
    bool sslSupport = false;
    bool http2Support = false;
    bool http3Support = false;
    bool tlsAvailable = false;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltrane::inline io
