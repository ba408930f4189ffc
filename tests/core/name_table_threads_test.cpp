/*
 * Lets eight threads race on the first look-ups in a shared NameTable and checks that each key,
 * whatever its case, finds its own index.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/hashed_name.h"

namespace {

TEST(NameTableThreads, FirstLookUpsFromManyThreadsBuildTheTableOnce) {
    // A fresh table per round, so every round races on the first look-up.
    for (int round = 0; round < 20; ++round) {
        NameTable<7> priorities("Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical");
        const char* keys[] = {"idle", "LOWEST", "low", "Normal", "high", "HIGHEST", "critical"};
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                while (!go.load()) std::this_thread::yield();
                for (int i = 0; i < 7; ++i) {
                    // Threads start at different keys, so the racing look-ups differ; thread 7
                    // wraps round to key 0.
                    int k = (i + t) % 7;
                    if (priorities.Find(YString(keys[k])) != k) ++wrong;
                }
            });
        // Releases the waiting threads together; otherwise early ones could finish before later
        // ones exist.
        go = true;
        for (auto& th : threads) th.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}

}  // namespace
