#include "app/manager/picture_fetcher.h"

#include "app/manager/plugin_tile.h"
#include "core/base/exception.h"
#include "graphics/bitmap/image_memory.h"
#include "io/files/file.h"
#include "io/net/connection_reuse.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline app {

namespace {

// The file fetched from the site and saved, unless it exists. Never throws: a failure leaves at
// most an empty file, which the decode then deletes.
void FetchTileFile(const ServerSite& site, const YString& folder, const YString& file, const YString& serverPath) {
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
}

}  // namespace

void LoadTilePicture(const YString& file, YBitmap& picture) {
    try {
        YImagePixelLimitScope tile(kTilePicturePixels);
        picture.Load(file);
        // Palette and grey images load in palette form, which the drawers do not blit: the
        // tile shows the colours of their pixels.
        picture.ExpandPalette();
    } catch (const YException&) {
        picture = YBitmap();
        QuietGuard("LoadTilePicture", [&] { YFile::Delete(file); });
    }
}

YBitmap DecodeTilePicture(const YString& file) {
    YBitmap picture;
    LoadTilePicture(file, picture);
    picture.SetPixelDensity(2);
    return picture;
}

bool TilePictureSize(const YString& file, YPixelSize& size) {
    bool read = false;
    QuietGuard("TilePictureSize", [&] {
        YFileStream in(file, YFileStream::kRead);
        read = YBitmap::ReadPngSize(in, size);
    });
    return read && static_cast<int64_t>(size.width) * size.height <= kTilePicturePixels;
}

PictureFetcher::PictureFetcher(const ServerSite& site) : site_(site) {}

PictureFetcher::~PictureFetcher() { Stop(); }

void PictureFetcher::Add(Job job) {
    std::lock_guard hold(mutex_);
    if (stopping_) return;
    (job.decode ? decodes_ : fetches_).push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    changed_.notify_all();
}

int32_t PictureFetcher::TakeArrived(const std::function<void(Arrival&)>& apply) {
    std::vector<Arrival> arrived;
    {
        std::lock_guard hold(mutex_);
        arrived.swap(arrived_);
    }
    for (Arrival& arrival : arrived) apply(arrival);
    return static_cast<int32_t>(arrived.size());
}

void PictureFetcher::WaitUntilDone() {
    std::unique_lock hold(mutex_);
    changed_.wait(hold, [this] { return stopping_ || (decodes_.empty() && fetches_.empty() && inFlight_ == 0); });
}

void PictureFetcher::Stop() {
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
        decodes_.clear();
        fetches_.clear();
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
            changed_.wait(hold, [this] { return stopping_ || !decodes_.empty() || !fetches_.empty(); });
            if (stopping_) return;
            // The newest decode first: a window scrolled quickly asks for many, and the tiles it
            // shows now asked last.
            if (!decodes_.empty()) {
                job = std::move(decodes_.back());
                decodes_.pop_back();
            } else {
                job = std::move(fetches_.front());
                fetches_.pop_front();
            }
            ++inFlight_;
        }
        Arrival arrival;
        arrival.plugin = job.plugin;
        if (!job.decode) FetchTileFile(site_, job.folder, job.file, job.serverPath);
        // A fetched picture's size lets its tile make room; its pixels wait until it is shown.
        if (job.decode || !TilePictureSize(job.file, arrival.size)) {
            arrival.size = {};
            arrival.picture = DecodeTilePicture(job.file);
            arrival.decoded = true;
        }
        std::lock_guard hold(mutex_);
        --inFlight_;
        arrived_.push_back(std::move(arrival));
        changed_.notify_all();
    }
}

}  // namespace veltrane::inline app
