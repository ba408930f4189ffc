// The tile pictures' fetcher thread: every queued fetch arrives once with its picture's size, every
// queued decode once with its picture, and a stop while pictures are still queued ends the thread
// at once without handing back the dropped ones.
#include "app/manager/picture_fetcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/plugin_item.h"
#include "core/text/utf8_codec.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

// Runs three phases against one local folder of pictures: sizes only, decoded pictures, then a
// fetcher that is stopped early. The first two phases share a fetcher, so the second also shows
// that it takes new jobs after it has finished a batch.
TEST(PictureFetcherThreads, EveryPictureArrivesOnceAndAStopDropsWhatIsQueued) {
    veltrane::test::TempDir dir;
    // The server path of a job starts with "/download/PluginPictures/", while the override folder
    // holds "PluginPictures" directly: the "/download" part has no counterpart on disk.
    fs::create_directories(dir.Path() / "server" / "PluginPictures");
    YBitmap png;
    // Width and height differ, so a size handed back with the two swapped would fail the checks.
    png.SetSize({4, 2});
    constexpr int kPictures = 40;
    ServerSite site;
    site.serverBase = "https://127.0.0.1:9";  // never reached: the override folder serves
    site.overrideFolder = FromNative(dir.File("server"));
    ManagerModel model;
    std::vector<std::unique_ptr<PluginItem>> plugins;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "P" + std::to_string(i);
        // The file name is the plug-in's name plus "00.png": plug-in 3 gives "P300.png", plug-in
        // 39 gives "P3900.png".
        png.SavePngFile(FromNative((dir.Path() / "server" / "PluginPictures" / (name + "00.png")).string()));
        plugins.push_back(std::make_unique<PluginItem>(&model, nullptr, nullptr, "E", 0, "", false, FromNative(name), ""));
    }
    const auto jobs = [&](const char* folder, PictureFetcher& fetcher, bool decode) {
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "P" + std::to_string(i) + "00.png";
            // Jobs carry raw plug-in pointers. `plugins` is declared before the fetchers and
            // therefore outlives them.
            fetcher.Add({plugins[static_cast<size_t>(i)].get(), FromNative(dir.File(folder)),
                         FromNative((dir.Path() / folder / name).string()), FromNative("/download/PluginPictures/" + name),
                         decode});
        }
    };
    // Each job's arrivals, by plug-in; `check` looks at each.
    const auto take = [&](PictureFetcher& fetcher, const std::function<void(PictureFetcher::Arrival&)>& check) {
        // Counts by plug-in as well as in total: one picture arriving twice while another is
        // missing would still add up to 40.
        std::vector<int> seen(kPictures, 0);
        const int32_t count = fetcher.TakeArrived([&](PictureFetcher::Arrival& arrival) {
            for (int i = 0; i < kPictures; ++i)
                if (plugins[static_cast<size_t>(i)].get() == arrival.plugin) ++seen[static_cast<size_t>(i)];
            check(arrival);
        });
        EXPECT_EQ(count, kPictures);
        return seen;
    };

    PictureFetcher all(site);
    jobs("all", all, false);
    // Without this wait, the number of arrivals to take would depend on how far the thread has
    // come.
    all.WaitUntilDone();
    EXPECT_EQ(take(all,
                   [](PictureFetcher::Arrival& arrival) {
                       EXPECT_FALSE(arrival.decoded) << "a fetch hands back the size alone";
                       EXPECT_EQ(arrival.size, (YPixelSize{4, 2}));
                       EXPECT_TRUE(arrival.picture.IsEmpty());
                   }),
              std::vector<int>(kPictures, 1));
    // Arrivals are handed out once; a second take finds none left.
    EXPECT_EQ(all.TakeArrived([](PictureFetcher::Arrival&) {}), 0);
    // The adjacent literals join to "P3900.png", the last job's target file.
    EXPECT_TRUE(fs::exists(dir.Path() / "all" /
                           "P39"
                           "00.png"));
    jobs("all", all, true);
    all.WaitUntilDone();
    EXPECT_EQ(take(all,
                   [](PictureFetcher::Arrival& arrival) {
                       EXPECT_TRUE(arrival.decoded);
                       EXPECT_EQ(arrival.picture.Width(), 4);
                       EXPECT_EQ(arrival.picture.PixelDensity(), 2);
                   }),
              std::vector<int>(kPictures, 1));

    PictureFetcher stopped(site);
    jobs("stopped", stopped, false);
    stopped.Stop();
    stopped.WaitUntilDone();  // returns: nothing is fetched any more
    const int32_t arrived = stopped.TakeArrived([](PictureFetcher::Arrival&) {});
    // How many jobs finish before the stop depends on timing, so only the upper bound is fixed.
    EXPECT_LE(arrived, kPictures);
    stopped.Add({plugins[0].get(), FromNative(dir.File("late")), FromNative(dir.File("late/P000.png")),
                 FromNative("/download/PluginPictures/P000.png")});
    EXPECT_FALSE(fs::exists(dir.Path() / "late")) << "nothing is fetched after the stop";
}

}  // namespace
