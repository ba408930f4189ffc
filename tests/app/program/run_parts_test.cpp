#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/program/app_module.h"
#include "app/program/single_instance.h"
#include "core/text/utf8_codec.h"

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
