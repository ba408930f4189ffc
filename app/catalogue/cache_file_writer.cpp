/*
 * Compresses documents and writes them to disk in the background, in the order they were queued.
 * Save and SaveYbxForm hand a job to Queue, StartThread sees that one thread at most runs, and Run
 * takes jobs until none is left, keeping failure texts for Wait to log. The mutex guards queue_,
 * failures_ and running_; started_ and thread_ are touched by the calling thread alone and need no
 * lock.
 */
#include "app/catalogue/cache_file_writer.h"

#include <exception>
#include <system_error>
#include <utility>

#include "app/run/manager_log.h"
#include "app/run/text_cat.h"
#include "core/base/exception.h"
#include "io/compression/zlib_stream.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"
#include "xml/ybx/ybx.h"

namespace veltrane::inline app {

namespace {

// What SaveYbx(stream, true) gives: the uncompressed form through the deflater at quality 100.
void WriteCompressed(const YString& path, YMemoryStream& ybx) {
    YMemoryStream file;
    YZlibStream deflater;
    deflater.Init(&file, true, 100);
    deflater.Write(ybx.Data(), ybx.GetSize());
    // The deflater may hold back output until it is finished, so the memory file is read only
    // after this. An error up to here leaves the target file untouched.
    deflater.Finish();
    deflater.Terminate();
    WriteWholeFile(path, file.Data(), file.GetSize());
}

}  // namespace

CacheFileWriter::~CacheFileWriter() {
    try {
        // Also joins the thread: destroying a std::thread that is still joinable would end the
        // program.
        Wait();
    } catch (...) {
        // Teardown never throws; what could not be logged is lost with the log line.
    }
}

void CacheFileWriter::Save(const YXmlNode& document, const YString& path, const YString& failure) {
    if (DisableYBX()) {
        try {
            document.SaveFile(path, true);
        } catch (const YException& error) {
            WriteToLog(Cat(failure, error.Message()));
        }
        return;
    }
    Job job{path, failure, std::make_unique<YMemoryStream>()};
    try {
        document.SaveYbx(*job.ybx, false);  // handed to the writer as it is, not copied
    } catch (const YException& error) {
        WriteToLog(Cat(failure, error.Message()));
        // Nothing is queued, so a form that broke off halfway never reaches the disk.
        return;
    }
    Queue(std::move(job));
}

void CacheFileWriter::SaveYbxForm(const YXmlNode& document, std::unique_ptr<YMemoryStream> ybx, const YString& path,
                                  const YString& failure) {
    if (DisableYBX() || ybx == nullptr) {
        Save(document, path, failure);
        return;
    }
    Queue(Job{path, failure, std::move(ybx)});
}

void CacheFileWriter::Queue(Job job) {
    {
        // The lock ends with this block because StartThread takes the same mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    if (started_) StartThread();
}

void CacheFileWriter::Start() {
    started_ = true;
    StartThread();
}

void CacheFileWriter::StartThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Run clears running_ under this same lock when it finds the queue empty. A new job is
        // therefore either seen by the running loop or gets a new thread here; none is left lying.
        if (running_ || queue_.empty()) return;
        running_ = true;
    }
    if (thread_.joinable()) thread_.join();  // a thread that found the queue empty and ended
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // running_ is already set and no lock is held, so Run can work through the queue on this
        // thread and clear the flag itself.
        Run();  // no thread to be had: the files are written here
    }
}

void CacheFileWriter::Run() {
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) {
                running_ = false;
                return;
            }
            job = std::move(queue_.front());
            // Only the taking is locked, so the window can queue more files while this one is
            // compressed.
            queue_.pop_front();
        }
        YString failed;
        try {
            WriteCompressed(job.path, *job.ybx);
            continue;
        } catch (const YException& error) {
            failed = Cat(job.failure, error.Message());
        } catch (const std::exception& error) {
            failed = Cat(job.failure, YString::FromLatin1(error.what()));
        }
        std::lock_guard<std::mutex> lock(mutex_);
        failures_.push_back(failed);
    }
}

void CacheFileWriter::Wait() {
    Start();
    if (thread_.joinable()) thread_.join();
    std::vector<YString> failures;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Emptied by the swap, so a second Wait, such as the destructor's, does not log the same
        // failures again.
        failures.swap(failures_);
    }
    for (const YString& failure : failures) WriteToLog(failure);
}

}  // namespace veltrane::inline app
