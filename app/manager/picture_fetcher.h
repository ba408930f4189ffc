#pragma once
// The tile pictures' thread, so that the window shows its tiles at once and decodes only what it
// shows: the pictures not on disk yet are fetched in turn over one connection (and one TLS
// session) and saved into the data folder, and the pictures a tile asks for when it is first
// shown are decoded, those before any fetch and the newest first. The window's thread takes what
// arrived and shows it (PluginsPage::ApplyArrivedPictures, from the window's timer): a fetched
// picture's size, so that its tile makes room for it, and a decoded picture, moved into its record
// (one copy of it).
//
// Threads: Add, TakeArrived and Stop on the window's thread; the fetching and decoding on the
// fetcher's own. The fetcher never reads a record: it hands back the pointer it was given.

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
        /// Decode the file on disk (a tile shows it) instead of fetching it.
        bool decode = false;
    };
    /// What a job gives.
    struct Arrival {
        PluginItem* plugin = nullptr;
        /// A decode's picture: empty when the file was no picture (it is then gone, fetched
        /// again at the next start).
        YBitmap picture;
        /// A fetch's picture size, from the saved file's header; 0 x 0 when the fetch gave
        /// nothing readable, which the fetcher then decoded (and deleted) as a decode does.
        YPixelSize size;
        bool decoded = false;
    };

    explicit PictureFetcher(const ServerSite& site);
    /// Stops.
    ~PictureFetcher();
    PictureFetcher(const PictureFetcher&) = delete;
    PictureFetcher& operator=(const PictureFetcher&) = delete;

    /// Queues the job; the thread starts with the first one. Decodes go before the fetches
    /// still queued, the newest first (the tiles shown now asked last); fetches in turn.
    void Add(Job job);
    /// Hands each arrival since the last call to `apply`; returns how many.
    int32_t TakeArrived(const std::function<void(Arrival& arrival)>& apply);
    /// Waits until every queued job has arrived (or Stop ran).
    void WaitUntilDone();
    /// Drops what is still queued and waits for the job being done. Idempotent.
    void Stop();

private:
    void Run();

    const ServerSite site_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> decodes_;
    std::deque<Job> fetches_;
    std::vector<Arrival> arrived_;
    int32_t inFlight_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

/// Loads a tile's picture file with the tile's pixel limit, in 32-bit pixels whatever the file's
/// colour type (palette and grey images are expanded). For a file that is no picture the picture
/// is empty and the file deleted (fetched again at the next start).
void LoadTilePicture(const YString& file, YBitmap& picture);

/// The picture file decoded as LoadTilePicture does, at two device pixels a pixel; an empty
/// picture for a file that is no picture.
YBitmap DecodeTilePicture(const YString& file);

/// The size a picture file's PNG header gives when the tile may show it (no more pixels than the
/// tile's limit); false for a file that cannot be opened, is no PNG image or is larger: only
/// decoding it tells what it holds.
bool TilePictureSize(const YString& file, YPixelSize& size);

}  // namespace veltrane::inline app
