#include "app/manager/picture_fetcher.h"

#include "app/manager/plugin_tile.h"
#include "core/base/exception.h"
#include "graphics/bitmap/image_memory.h"
#include "io/files/file.h"
#include "io/net/connection_reuse.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline app {

YBitmap FetchTilePicture(const ServerSite& site, const YString& folder, const YString& file, const YString& serverPath) {
    ExceptionGuard("LoadPluginPicture", [&] {
        if (YFile::Exists(file)) return;
        if (!YFile::Exists(folder)) YFile::CreatePathRecursive(folder);
        YFileStream out(file, YFileStream::kWrite | YFileStream::kCreate);
        YMemoryStream fetched;
        YString error;
        HttpDownloadFile(site, error, serverPath, fetched, true, nullptr, -1, -1);
        if (fetched.GetSize() > 0) out.Write(fetched.Data(), fetched.GetSize());
        out.Close();
    });
    YBitmap picture;
    try {
        YImagePixelLimitScope tile(kTilePicturePixels);
        picture.Load(file);
    } catch (const YException&) {
        picture = YBitmap();
        QuietGuard("LoadPluginPicture", [&] { YFile::Delete(file); });
    }
    picture.SetPixelDensity(2);
    return picture;
}

PictureFetcher::PictureFetcher(const ServerSite& site) : site_(site) {}

PictureFetcher::~PictureFetcher() { Stop(); }

void PictureFetcher::Add(Job job) {
    std::lock_guard hold(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    changed_.notify_all();
}

int32_t PictureFetcher::TakeArrived(const std::function<void(PluginItem&, YBitmap&)>& apply) {
    std::vector<std::pair<PluginItem*, YBitmap>> arrived;
    {
        std::lock_guard hold(mutex_);
        arrived.swap(arrived_);
    }
    for (auto& [plugin, picture] : arrived) apply(*plugin, picture);
    return static_cast<int32_t>(arrived.size());
}

void PictureFetcher::WaitUntilDone() {
    std::unique_lock hold(mutex_);
    changed_.wait(hold, [this] { return stopping_ || (queue_.empty() && inFlight_ == 0); });
}

void PictureFetcher::Stop() {
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
        queue_.clear();
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

void PictureFetcher::Run() {
    // One connection and TLS session for every picture, as long as the run lasts.
    YConnectionReuse connections;
    for (;;) {
        Job job;
        {
            std::unique_lock hold(mutex_);
            changed_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            ++inFlight_;
        }
        YBitmap picture = FetchTilePicture(site_, job.folder, job.file, job.serverPath);
        std::lock_guard hold(mutex_);
        --inFlight_;
        arrived_.emplace_back(job.plugin, std::move(picture));
        changed_.notify_all();
    }
}

}  // namespace veltrane::inline app
