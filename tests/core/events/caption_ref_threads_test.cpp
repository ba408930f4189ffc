/*
 * Four threads copy, detach and release handles to one caption at once, and the original must come
 * out unchanged with a single owner.
 */
#include "core/events/caption_ref.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace veltrane;

namespace {

TEST(CaptionRefThreadsTest, HandlesToOneBlockCopiedAndReleasedOnManyThreads) {
    YCaptionRef shared(YString("Shared"), 24);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 5000; ++i) {
                YCaptionRef copy = shared;
                YCaptionRef another(copy);
                if (i % 100 == 0) another.Detach().textLayout = 25;  // a private copy
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Each lambda captured a handle by value, so that one must be gone too for the count to be 1.
    EXPECT_EQ(shared.ShareCount(), 1);
    EXPECT_EQ(shared.Get()->textLayout, 24);
}

}  // namespace
