/*
 * Holds a group of threads at one shared flag and releases them together, so that their calls to
 * body overlap.
 */
#include "tests/support/run_together.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace veltrane;

namespace veltrane::test {

void RunTogether(int count, const std::function<void(int)>& body) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    // The lambda copies t, since the loop goes on changing it while earlier threads already run.
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            body(t);
        });
    go = true;
    for (auto& th : threads) th.join();
}

}  // namespace veltrane::test
