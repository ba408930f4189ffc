#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/program/app_module.h"
#include "app/program/single_instance.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace {

TEST(SingleInstanceTest, OneHolderAtATimeInTheTestRootsTempFolder) {
    const char* root = std::getenv("VELTRANE_ROOT");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ToNative(SingleInstanceLock::LockFilePath()),
              std::string(root) + "/tmp/CorvantaYVeltraneMutexForSingleInstancePC.lock");
    SingleInstanceLock first;
    SingleInstanceLock second;
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(second.Acquire());  // another open of the file: refused without waiting
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_TRUE(second.Acquire());
}

TEST(SilentWaitTest, EndsWithTheWorkerOrAtTheLimit) {
    int32_t sleeps = 0;
    const auto count = [&](int32_t ms) {
        EXPECT_EQ(ms, 100);
        ++sleeps;
    };
    EXPECT_TRUE(WaitForWorkerEnd([&] { return sleeps < 3; }, count));
    EXPECT_EQ(sleeps, 3);  // the state is read after each sleep

    sleeps = 0;
    EXPECT_FALSE(WaitForWorkerEnd([] { return true; }, count));
    EXPECT_EQ(int64_t{sleeps} * 100, kSilentRunLimitMs);  // five hours of 100 ms sleeps

    sleeps = 0;
    EXPECT_TRUE(WaitForWorkerEnd([] { return false; }, count));  // never started: one sleep
    EXPECT_EQ(sleeps, 1);
}

TEST(SilentWaitTest, ExitCodesOfASilentRun) {
    struct Case {
        const char* what;
        bool started;
        int32_t codeBefore, codeAfter;  // the window's exit code before and after the worker's end
        bool database, uninstall;
        int32_t runningSteps;  // sleeps until the worker ends; -1: never
        int32_t workerEnd;
        int32_t expected;
        int32_t sleeps;
        bool definition = true;
    };
    const Case cases[] = {
        {"OFFLINE", false, 2, 2, true, false, 0, 0, 2, 0},
        {"nothing to uninstall", false, 0, 0, true, true, 0, 0, 0, 0},
        {"no database", true, 0, 0, false, false, -1, 0, 5, 0},
        {"no database, uninstalling", true, 0, 0, false, true, -1, 0, 0, 0},
        {"worker done", true, 0, 0, true, false, 4, 0, 0, 4},
        {"a run failed", true, 0, 5, true, false, 2, 0, 5, 2},
        {"the worker failed", true, 0, 0, true, false, 2, -1, 5, 2},
        {"five hours", true, 0, 0, true, false, -1, 0, 1, 500},
        {"no definition", true, 0, 0, true, false, -1, 0, 5, 0, false},
        {"no definition, no worker", false, 0, 0, true, false, 0, 0, 5, 0, false},
        {"no definition, OFFLINE", false, 2, 2, true, false, 0, 0, 2, 0, false},
        {"no definition, uninstalling", false, 0, 0, true, true, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t sleeps = 0;
        SilentRunState state;
        state.workerStarted = c.started;
        const auto ended = [&] { return c.runningSteps >= 0 && sleeps >= c.runningSteps; };
        state.exitCode = [&] { return ended() ? c.codeAfter : c.codeBefore; };
        state.databaseLoaded = c.database;
        state.definitionLoaded = c.definition;
        state.uninstall = c.uninstall;
        state.workerRunning = [&] { return !ended(); };
        state.workerEnd = [&] { return c.workerEnd; };
        state.sleep = [&](int32_t) { ++sleeps; };
        state.limitMs = 50000;
        EXPECT_EQ(SilentRunResult(state), c.expected);
        EXPECT_EQ(sleeps, c.sleeps);
    }
}

TEST(ProgramArgumentsTest, WholeUtf8ArgumentsOrTheProgramPath) {
    const std::string longArgument(5000, 'x');
    const char* argv[] = {"veltrane", "Plug\xc3\xafn\xe2\x82\xac", longArgument.c_str(), "a b;c"};
    const YArray<YString> arguments = ProgramArguments(4, argv, YString("/opt/veltrane"));
    ASSERT_EQ(arguments.Count(), 3);
    EXPECT_EQ(ToNative(arguments[0]), "Plug\xc3\xafn\xe2\x82\xac");
    EXPECT_EQ(arguments[0].Length(), 7);
    EXPECT_EQ(ToNative(arguments[1]), longArgument);
    EXPECT_EQ(ToNative(arguments[2]), "a b;c");

    const YArray<YString> none = ProgramArguments(1, argv, YString("/opt/veltrane"));
    ASSERT_EQ(none.Count(), 1);
    EXPECT_EQ(ToNative(none[0]), "/opt/veltrane");
}

}  // namespace
