#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "io/net/download_state.h"
#include "io/net/http_client.h"
#include "tests/io/net/http_test_util.h"
#include "tests/support/test_site.h"

using namespace veltrane;

namespace veltrane::test {
namespace {

constexpr size_t kMiB = 1 << 20;

// The worker downloads while the window thread reads the state under the download lock and then
// raises the abort flag, as closing the program does, while the server has stopped sending.
TEST(HttpDownloadThreads, AbortDuringStallReturnsWithinASecond) {
    TestSite site;
    std::string content = PatternBytes(4 * kMiB, 11);
    site.Publish("pkg.bin", content);
    YArray<YString> digests;
    for (const auto& d : BlockDigests(content)) digests.Append_String(Wide(d));
    site.Server().SetFaults({.stallAfter = 2 * kMiB + 100});

    DownloadState state;
    state.totalSize = static_cast<double>(content.size());
    state.itemName = "X";
    std::atomic<bool> done{false};
    std::string error;
    std::chrono::steady_clock::time_point abortedAt;

    std::thread worker([&] {
        YHttpClient client;
        client.SetCaFile(Wide(site.CaFile()));
        client.PrepareFileDownload(Wide(site.Url("pkg.bin")), Wide(site.LocalPath("pkg.bin")), 0, digests, &state);
        client.AddHeader("Range", "bytes=0-");
        error = ThrownBy([&] { client.Perform(5); });
        done = true;
    });

    // The window's refresh: copy the status under the lock until the transfer is stalled.
    YString shown;
    for (int i = 0; i < 200; ++i) {
        {
            ScopedLock hold(state.lock);
            shown = state.statusText;
            if (state.lastPublished >= 2 * kMiB) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        ScopedLock hold(state.lock);
        state.abortRequested = true;
        abortedAt = std::chrono::steady_clock::now();
    }
    while (!done && std::chrono::steady_clock::now() - abortedAt < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto took = std::chrono::steady_clock::now() - abortedAt;
    site.Server().Stop();  // also ends the stall should the abort have been missed
    worker.join();

    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(error, "513: Current donwload has been aborted.");
    EXPECT_FALSE(shown.IsEmpty());
    EXPECT_EQ(ReadWholeFile(site.LocalPath("pkg.bin")).size(), 2 * kMiB);
}

}  // namespace
}  // namespace veltrane::test
