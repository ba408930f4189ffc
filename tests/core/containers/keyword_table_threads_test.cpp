/*
 * Lets eight threads race on the first Find of a fresh keyword table and checks that each look-up
 * already gets the right index.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/containers/keyword_table.h"
#include "tests/support/run_together.h"

using namespace veltrane;

namespace {

using veltrane::test::RunTogether;

TEST(KeywordTableThreads, FirstLookUpsFromManyThreadsBuildTheTableOnce) {
    // A fresh table per round, so every round races on the first look-up.
    for (int round = 0; round < 20; ++round) {
        NameTable<7> priorities("Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical");
        const char* keys[] = {"idle", "LOWEST", "low", "Normal", "high", "HIGHEST", "critical"};
        std::atomic<int> wrong{0};
        RunTogether(8, [&](int t) {
            for (int i = 0; i < 7; ++i) {
                // Threads start at different keys: t = 3 looks up 3, 4, 5, 6, 0, 1, 2, so the
                // first look-ups are mixed.
                int k = (i + t) % 7;
                if (priorities.Find(YString(keys[k])) != k) ++wrong;
            }
        });
        EXPECT_EQ(wrong.load(), 0);
    }
}

}  // namespace
