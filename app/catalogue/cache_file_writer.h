#pragma once
// The catalogue documents the manager keeps in the data folder ("YInstallerDefinition.ybx",
// "YINSTALLERDATABASE.ybx"), written as compressed YBX off the window's thread: the document's
// YBX form is taken at once, so the document may change right after; compressing it at the
// highest level and writing the file happen on a thread of the writer's own, one file after the
// other in the order they were given, while the window goes on building. The bytes are those
// YXmlNode::SaveFile(path, true) writes. Nothing is written before Start: a whole-file write's
// part file lies beside its target, and the start removes the data folder's stale part files
// first.
//
// Threads: Save and Wait on one thread (the window's); the compression on the writer's own.

#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/base/ystring.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

class CacheFileWriter {
public:
    CacheFileWriter() = default;
    /// Waits.
    ~CacheFileWriter();
    CacheFileWriter(const CacheFileWriter&) = delete;
    CacheFileWriter& operator=(const CacheFileWriter&) = delete;

    /// Queues the document's compressed YBX file at `path`; a failure is logged by Wait as
    /// `failure` followed by its message. With YBX turned off (SetDisableYBX) the file is saved
    /// at once, as SaveFile saves it then.
    void Save(const YXmlNode& document, const YString& path, const YString& failure);
    /// The same for a document whose uncompressed YBX form (magic first) is at hand, as it was
    /// read: the form is taken as it is instead of being written again. With YBX turned off the
    /// document is saved as Save saves it.
    void SaveYbxForm(const YXmlNode& document, std::unique_ptr<YMemoryStream> ybx, const YString& path,
                     const YString& failure);
    /// Lets the queued files, and those queued from now on, be written.
    void Start();
    /// Starts, and returns once every queued file is written, after logging the failures in
    /// their order.
    void Wait();

private:
    struct Job {
        YString path;
        YString failure;
        std::unique_ptr<YMemoryStream> ybx;  // the uncompressed YBX form, magic first
    };
    void Queue(Job job);
    void Run();
    /// Starts the thread when it is not running and there is work; under no lock.
    void StartThread();

    std::mutex mutex_;
    std::deque<Job> queue_;
    std::vector<YString> failures_;
    bool started_ = false;  // Start was called
    bool running_ = false;
    std::thread thread_;
};

}  // namespace veltrane::inline app
