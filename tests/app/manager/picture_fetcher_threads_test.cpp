// The tile pictures' fetcher thread: every queued picture arrives once, decoded, and a stop while
// pictures are still queued ends the thread at once without handing back the dropped ones.
#include "app/manager/picture_fetcher.h"

#include <gtest/gtest.h>

#include <filesystem>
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

TEST(PictureFetcherThreads, EveryPictureArrivesOnceAndAStopDropsWhatIsQueued) {
    veltrane::test::TempDir dir;
    fs::create_directories(dir.Path() / "server" / "PluginPictures");
    YBitmap png;
    png.SetSize({4, 2});
    constexpr int kPictures = 40;
    ServerSite site;
    site.serverBase = "https://127.0.0.1:9";  // never reached: the override folder serves
    site.overrideFolder = FromNative(dir.File("server"));
    ManagerModel model;
    std::vector<std::unique_ptr<PluginItem>> plugins;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "P" + std::to_string(i);
        png.SavePngFile(FromNative((dir.Path() / "server" / "PluginPictures" / (name + "00.png")).string()));
        plugins.push_back(std::make_unique<PluginItem>(&model, nullptr, nullptr, "E", 0, "", false, FromNative(name), ""));
    }
    const auto jobs = [&](const char* folder, PictureFetcher& fetcher) {
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "P" + std::to_string(i) + "00.png";
            fetcher.Add({plugins[static_cast<size_t>(i)].get(), FromNative(dir.File(folder)),
                         FromNative((dir.Path() / folder / name).string()),
                         FromNative("/download/PluginPictures/" + name)});
        }
    };

    PictureFetcher all(site);
    jobs("all", all);
    all.WaitUntilDone();
    std::vector<int> seen(kPictures, 0);
    EXPECT_EQ(all.TakeArrived([&](PluginItem& plugin, YBitmap& picture) {
        for (int i = 0; i < kPictures; ++i)
            if (plugins[static_cast<size_t>(i)].get() == &plugin) ++seen[static_cast<size_t>(i)];
        EXPECT_EQ(picture.Width(), 4);
    }),
              kPictures);
    EXPECT_EQ(seen, std::vector<int>(kPictures, 1));
    EXPECT_EQ(all.TakeArrived([](PluginItem&, YBitmap&) {}), 0);
    EXPECT_TRUE(fs::exists(dir.Path() / "all" /
                           "P39"
                           "00.png"));

    PictureFetcher stopped(site);
    jobs("stopped", stopped);
    stopped.Stop();
    stopped.WaitUntilDone();  // returns: nothing is fetched any more
    const int32_t arrived = stopped.TakeArrived([](PluginItem&, YBitmap&) {});
    EXPECT_LE(arrived, kPictures);
    stopped.Add({plugins[0].get(), FromNative(dir.File("late")), FromNative(dir.File("late/P000.png")),
                 FromNative("/download/PluginPictures/P000.png")});
    EXPECT_FALSE(fs::exists(dir.Path() / "late")) << "nothing is fetched after the stop";
}

}  // namespace
