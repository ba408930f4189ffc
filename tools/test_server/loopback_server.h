#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::test {

/// Faults the loopback server injects into the answers to file requests. A fault set applies to
/// the next `requests` file requests (-1: until replaced); afterwards files are served cleanly.
struct ServerFaults {
    bool ignoreRange = false;        // answer 200 with the whole file even when a Range is asked for
    int64_t cutAfter = -1;           // the body ends after this many bytes...
    bool cutKeepsLength = false;     // ...announcing the full length (a dropped connection) or not
    int64_t stallAfter = -1;         // after this many body bytes nothing more is sent
    int64_t dripBytesPerSecond = 0;  // above 0: the body trickles out at about this rate
    int64_t corruptByte = -1;        // file offset of a byte sent with its bits flipped
    int status = 0;                  // 404 or 204: answered instead of the file
    bool redirectToHttp = false;     // 302 to the same path over plain http
    int requests = -1;
    std::string path = {};  // not empty: only requests for this path ("/a/b.pkgy") take the faults
};

/// What the server saw of one request.
struct RecordedRequest {
    std::string method;
    std::string path;            // decoded, without the query
    std::string query;           // the raw text after '?', empty when absent
    std::string range;           // the Range header, empty when absent
    std::string acceptEncoding;  // the Accept-Encoding header, empty when absent
    std::string referer;
    std::string userAgent;
    std::string body;  // the request body (a POST's form fields)
};

/// A HTTP or HTTPS server on 127.0.0.1 with a free port, serving the files of one folder with
/// byte ranges. Paths "/hop/<n>/<path>" redirect n times (same scheme) before <path> is served.
/// Runs its own threads from construction until Stop() or destruction; every member may be
/// called from any thread. Throws std::runtime_error when it cannot start.
class LoopbackServer {
public:
    struct Options {
        std::string root;  // folder whose files are served
        bool tls = false;
        std::string certFile;  // PEM certificate and key, when tls
        std::string keyFile;
        int port = 0;  // 0: a free port
    };

    explicit LoopbackServer(const Options& options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const;
    /// "https://127.0.0.1:<port>/<path>" (or http), path given without its leading '/'.
    std::string Url(const std::string& path) const;

    /// Serves another folder from the next request on.
    void SetRoot(const std::string& root);

    void SetFaults(const ServerFaults& faults);
    void ClearFaults() { SetFaults(ServerFaults{.requests = 0}); }
    std::vector<RecordedRequest> Requests() const;

    /// Ends stalls at once and stops the threads; idempotent.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltrane::test
