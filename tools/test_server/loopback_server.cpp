#include "tools/test_server/loopback_server.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace veltrane;

namespace veltrane::test {
namespace {

constexpr size_t kChunk = 256 * 1024;

struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// Only plain names below the root: no "..", no empty path.
bool SafeRelativePath(const std::string& path) {
    if (path.empty()) return false;
    size_t start = 0;
    // Compares whole components, so "a/../b" is refused while "a..b" passes. Empty components, as
    // in "a//b", are let through.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    // open() takes a C string and would stop at a NUL, so the name opened would differ from the
    // one checked here.
    return path.find('\0') == std::string::npos;
}

// "bytes=a-" or "bytes=a-b"; false for anything else.
bool ParseRange(const std::string& header, int64_t size, int64_t& start, int64_t& end) {
    const std::string prefix = "bytes=";
    if (header.compare(0, prefix.size(), prefix) != 0) return false;
    std::string spec = header.substr(prefix.size());
    size_t dash = spec.find('-');
    // A dash in first place is the suffix form ("bytes=-500"), which is not supported.
    if (dash == std::string::npos || dash == 0) return false;
    try {
        size_t used = 0;
        start = std::stoll(spec.substr(0, dash), &used);
        if (used != dash) return false;
        end = size - 1;
        if (dash + 1 < spec.size()) {
            std::string last = spec.substr(dash + 1);
            // An end past the file is clamped: for size 1000, "bytes=200-5000" gives 200 to 999. A
            // list such as "0-9,20-29" fails the next test, because the number stops at the comma.
            end = std::min<int64_t>(std::stoll(last, &used), size - 1);
            if (used != last.size()) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    // An empty file satisfies no range, since start < 0 and start >= 0 cannot both hold.
    return start >= 0 && start < size && start <= end;
}

}  // namespace

// The request handlers keep a plain pointer to this object, so it must outlive the listening
// thread; Stop() joins that thread first.
struct LoopbackServer::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> faultGeneration{0};

    // Guards faults, requests and options.root. The other options and the port are settled before
    // the thread starts and need no lock.
    mutable std::mutex mutex;
    ServerFaults faults{.requests = 0};
    std::vector<RecordedRequest> requests;

    std::string Scheme() const { return options.tls ? "https" : "http"; }
    std::string Origin(const std::string& scheme) const { return scheme + "://127.0.0.1:" + std::to_string(port); }

    // Hands out a copy, so a later SetFaults cannot change an answer under way. With requests = 2,
    // two matching requests get the faults and the third gets the defaults, which inject nothing.
    // A request for another path uses up no turn, and -1 is never counted down.
    ServerFaults TakeFaults(const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex);
        if (faults.requests == 0 || (!faults.path.empty() && faults.path != path)) return ServerFaults{};
        if (faults.requests > 0) --faults.requests;
        return faults;
    }

    void Record(const httplib::Request& req) {
        size_t mark = req.target.find('?');
        RecordedRequest r{req.method,
                          req.path,
                          mark == std::string::npos ? std::string() : req.target.substr(mark + 1),
                          req.get_header_value("Range"),
                          req.get_header_value("Accept-Encoding"),
                          req.get_header_value("Referer"),
                          req.get_header_value("User-Agent"),
                          req.body};
        std::lock_guard<std::mutex> hold(mutex);
        requests.push_back(std::move(r));
    }

    // Waits until the stall is lifted (faults replaced) or the server stops; false when stopping.
    bool Stall(uint64_t generation) {
        while (!stopping && faultGeneration == generation) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !stopping;
    }

    // A tenth of a second between drips; false when stopping.
    bool DripPause() {
        // Sleeps in ten short steps so that a shutdown is noticed within about one of them.
        for (int i = 0; i < 10 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !stopping;
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        Record(req);
        // Read before the faults are taken: a SetFaults in between can then only end a stall
        // early, never leave an old stall waiting on the new generation.
        uint64_t generation = faultGeneration;
        ServerFaults f = TakeFaults(req.path);
        std::string path = req.path;

        const std::string hop = "/hop/";
        if (path.compare(0, hop.size(), hop) == 0) {
            size_t slash = path.find('/', hop.size());
            int count = slash == std::string::npos ? 0 : std::atoi(path.substr(hop.size(), slash - hop.size()).c_str());
            std::string rest = slash == std::string::npos ? "/" : path.substr(slash);
            // Counts down in the path itself, so the server keeps no redirect state:
            // "/hop/2/a.bin" leads to "/hop/1/a.bin", and that to "/a.bin".
            std::string next = count > 1 ? hop + std::to_string(count - 1) + rest : rest;
            res.set_redirect(Origin(Scheme()) + next, 302);
            return;
        }
        if (f.redirectToHttp) {
            res.set_redirect(Origin("http") + path, 302);
            return;
        }
        if (f.status != 0) {
            res.status = f.status;
            return;
        }

        // Shared because the callback below runs after Serve has returned; the descriptor closes
        // when its last holder goes, on the early returns too.
        auto file = std::make_shared<OpenFile>();
        struct stat st {};
        std::string root;
        {
            std::lock_guard<std::mutex> hold(mutex);
            root = options.root;
        }
        // The check must come before open(). The leading '/' is dropped for it, so a request for
        // "/" is an empty name and gets 404.
        if (!SafeRelativePath(path.substr(1)) || (file->fd = ::open((root + path).c_str(), O_RDONLY | O_CLOEXEC)) < 0 ||
            ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            res.status = 404;
            return;
        }
        const int64_t size = st.st_size;
        int64_t start = 0;
        int64_t end = size - 1;
        bool partial = false;
        std::string range = req.get_header_value("Range");
        if (!range.empty() && !f.ignoreRange) {
            if (!ParseRange(range, size, start, end)) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
            partial = true;
        }
        const int64_t length = end - start + 1;
        int64_t sendLength = length;
        bool announceLength = true;
        // The cut counts body bytes, not file offsets, and one at or past the body's length has no
        // effect.
        if (f.cutAfter >= 0 && f.cutAfter < length) {
            sendLength = f.cutAfter;
            announceLength = f.cutKeepsLength;
        }
        res.status = partial ? 206 : 200;
        if (partial)
            res.set_header("Content-Range",
                           "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(size));
        if (announceLength) res.set_header("Content-Length", std::to_string(length));
        else res.set_header("Connection", "close");

        res.set_content_provider("application/octet-stream", [this, file, f, start, sendLength, length,
                                                              generation](size_t offset, httplib::DataSink& sink) {
            int64_t sent = static_cast<int64_t>(offset);
            // Tested before the end of the body, so a stall at exactly sendLength holds back the
            // finish as well. Once lifted, the generation differs for good and later calls pass
            // straight through.
            if (f.stallAfter >= 0 && sent >= f.stallAfter && !Stall(generation)) return false;
            if (sent >= sendLength) {
                // A cut that announced the full length drops the connection.
                if (sendLength < length) return false;
                sink.done();
                return true;
            }
            int64_t n = std::min<int64_t>(kChunk, sendLength - sent);
            // Shortens the piece to land exactly on the stall point: for stallAfter = 300000 the
            // pieces are 262144 and 37856 bytes.
            if (f.stallAfter > sent) n = std::min(n, f.stallAfter - sent);
            if (f.dripBytesPerSecond > 0) {
                // One tenth of the rate per pause: 1000 bytes a second gives pieces of 100. The
                // minimum of 1 keeps rates below 10 moving.
                n = std::min(n, std::max<int64_t>(1, f.dripBytesPerSecond / 10));
                if (!DripPause()) return false;
            }
            std::string buffer(static_cast<size_t>(n), '\0');
            // pread takes its own offset and moves no file position. A file that has shrunk since
            // fstat gives a short read, which ends the transfer.
            ssize_t got = ::pread(file->fd, buffer.data(), buffer.size(), start + sent);
            if (got != n) return false;
            // Turns the file offset into a buffer index, so the same file byte is hit whatever
            // range is asked for: with start 1000, nothing sent and corruptByte 1200, it is index
            // 200.
            int64_t corrupt = f.corruptByte - (start + sent);
            if (f.corruptByte >= 0 && corrupt >= 0 && corrupt < n)
                buffer[static_cast<size_t>(corrupt)] = static_cast<char>(~buffer[static_cast<size_t>(corrupt)]);
            return sink.write(buffer.data(), buffer.size());
        });
    }
};

LoopbackServer::LoopbackServer(const Options& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    if (options.tls) {
        auto tls = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
        if (!tls->is_valid()) throw std::runtime_error("loopback server: cannot load the TLS certificate");
        impl_->server = std::move(tls);
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *impl_->server;
    server.set_keep_alive_timeout(1);
    // Small answers leave at once: with Nagle's delay on, each waits for the client's delayed
    // acknowledgement (about 40 ms on the loopback), and runs measure that instead of the client.
    server.set_tcp_nodelay(true);
    server.Get(".*", [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) { impl->Serve(req, res); });
    // A POST is answered with the file at its path, like a GET; its body is recorded.
    server.Post(".*",
                [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) { impl->Serve(req, res); });
    if (options.port > 0) impl_->port = server.bind_to_port("127.0.0.1", options.port) ? options.port : -1;
    else impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("loopback server: cannot bind to 127.0.0.1");
    // Starts only after every throw above: the destructor does not run for a failed constructor,
    // and destroying a joinable std::thread would terminate the program.
    impl_->thread = std::thread([&server] { server.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() { Stop(); }

int LoopbackServer::Port() const { return impl_->port; }

std::string LoopbackServer::Url(const std::string& path) const { return impl_->Origin(impl_->Scheme()) + "/" + path; }

void LoopbackServer::SetFaults(const ServerFaults& faults) {
    std::lock_guard<std::mutex> hold(impl_->mutex);
    impl_->faults = faults;
    // Stall() compares this number, not the contents, so setting even identical faults releases a
    // stalled body.
    ++impl_->faultGeneration;
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> hold(impl_->mutex);
    return impl_->requests;
}

void LoopbackServer::SetRoot(const std::string& root) {
    std::lock_guard<std::mutex> hold(impl_->mutex);
    impl_->options.root = root;
}

void LoopbackServer::Stop() {
    if (!impl_->thread.joinable()) return;
    // Must be set before the join, or a handler waiting in Stall() would keep the listening thread
    // from finishing.
    impl_->stopping = true;
    impl_->server->stop();
    impl_->thread.join();
}

}  // namespace veltrane::test
