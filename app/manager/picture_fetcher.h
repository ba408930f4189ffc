#pragma once
// The tile pictures not on disk yet, fetched on a thread of their own so that the window shows
// its tiles at once: one connection (and one TLS session) serves them in turn, each picture is
// saved into the data folder and decoded there, and the window's thread takes the decoded ones
// and repaints their tiles (PluginsPage::ApplyArrivedPictures, from the window's timer).
//
// Threads: Add, TakeArrived and Stop on the window's thread; the fetching on the fetcher's own.
// The fetcher never reads a record: it hands back the pointer it was given.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/download/server_access.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"

namespace veltrane::inline app {

class PluginItem;

class PictureFetcher {
public:
    struct Job {
        PluginItem* plugin = nullptr;  // handed back, never read here
        YString folder;                // the pictures' folder, made when missing
        YString file;                  // where the picture is saved
        YString serverPath;            // what is fetched from the site
    };

    explicit PictureFetcher(const ServerSite& site);
    /// Stops.
    ~PictureFetcher();
    PictureFetcher(const PictureFetcher&) = delete;
    PictureFetcher& operator=(const PictureFetcher&) = delete;

    /// Queues the picture; the thread starts with the first one.
    void Add(Job job);
    /// Hands each picture that arrived since the last call to `apply` (an empty bitmap when the
    /// fetch gave nothing or no picture: the file is then gone, fetched again at the next start).
    /// Returns how many.
    int32_t TakeArrived(const std::function<void(PluginItem& plugin, YBitmap& picture)>& apply);
    /// Waits until every queued picture has arrived (or Stop ran).
    void WaitUntilDone();
    /// Drops what is still queued and waits for the picture being fetched. Idempotent.
    void Stop();

private:
    void Run();

    const ServerSite site_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<std::pair<PluginItem*, YBitmap>> arrived_;
    int32_t inFlight_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

/// The picture file fetched into the folder and saved (nothing fetched when the file exists), then
/// decoded with the tile's pixel limit, at two device pixels a pixel; a file that is no picture is
/// deleted (and fetched again at the next start).
YBitmap FetchTilePicture(const ServerSite& site, const YString& folder, const YString& file, const YString& serverPath);

}  // namespace veltrane::inline app
