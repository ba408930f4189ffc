/*
 * Runs throwing callables through ExceptionGuard and QuietGuard and checks the result, false after
 * a throw and true otherwise, and what gets reported. The fixture installs Collect as the report
 * hook, so reports land in g_reported, where the tests read them. The tests without the fixture
 * look at YException alone: its place outside std::exception, its codes and its message text.
 */
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace veltrane;

namespace {

// Global because Collect is a free function with no fixture to write into; SetUp empties it so one
// test's reports don't count in the next.
std::vector<YString> g_reported;
void Collect(const YString& text) { g_reported.push_back(text); }

class ExceptionGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reported.clear();
        SetErrorReportHook(&Collect);
    }
    // GoogleTest runs this even after a failed ASSERT, so neither Collect nor ThrowingHook stays
    // installed for later tests.
    void TearDown() override { SetErrorReportHook(nullptr); }
};

TEST_F(ExceptionGuardTest, ReportsASwallowedYExceptionWithItsMessageAndPlace) {
    int steps = 0;
    // The report names the place of the guard call, not of the throw inside the lambda, so this
    // statement must stay directly above the call.
    const int line = __LINE__ + 1;
    const bool ok = ExceptionGuard("YEvent::ExecuteImmediately", [&] {
        ++steps;
        throw YException("Index out of range.", YException::kGeneral);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(g_reported.size(), 1u);
    const std::string text = ToNative(g_reported[0]);
    // With position 0, rfind can match only at the start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("YEvent::ExecuteImmediately: Index out of range. (", 0), 0u) << text;
    const std::string place = "exception_test.cpp:" + std::to_string(line) + ")";
    EXPECT_EQ(text.substr(text.size() - place.size()), place) << text;
}

TEST_F(ExceptionGuardTest, QuietGuardSwallowsAYExceptionWithoutAReport) {
    int steps = 0;
    EXPECT_FALSE(QuietGuard("YFile::Delete", [&] {
        ++steps;
        throw YException("File not found.", YException::kIo);
    }));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(g_reported.empty());
    EXPECT_TRUE(QuietGuard("X::Y", [] {}));
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(ExceptionGuardTest, ReportsOtherFaultsWithTheGuardsContext) {
    EXPECT_FALSE(ExceptionGuard("YFile::Move", [] { throw std::runtime_error("boom"); }));
    EXPECT_FALSE(ExceptionGuard("YThreadProc", [] { throw 42; }));
    // QuietGuard is silent for YException only: a runtime_error is still reported, with the
    // guard's context but without the text "boom".
    EXPECT_FALSE(QuietGuard("YFile::ExecuteWWW", [] { throw std::runtime_error("boom"); }));
    ASSERT_EQ(g_reported.size(), 3u);
    EXPECT_EQ(g_reported[0], YString("SYSTEM EXCEPTION! YFile::Move"));
    EXPECT_EQ(g_reported[1], YString("SYSTEM EXCEPTION! YThreadProc"));
    EXPECT_EQ(g_reported[2], YString("SYSTEM EXCEPTION! YFile::ExecuteWWW"));
    EXPECT_TRUE(ExceptionGuard("X::Y", [] {}));
    EXPECT_EQ(g_reported.size(), 3u);
}

TEST_F(ExceptionGuardTest, ACatchBlockReportsItsOwnPlace) {
    int line = 0;
    try {
        throw YException("Disk full.", YException::kIo);
    } catch (const YException& e) {
        line = __LINE__ + 1;
        ReportSwallowed("Save window state", e);
    }
    ASSERT_EQ(g_reported.size(), 1u);
    const std::string text = ToNative(g_reported[0]);
    EXPECT_EQ(text.rfind("Save window state: Disk full. (", 0), 0u) << text;
    const std::string place = "exception_test.cpp:" + std::to_string(line) + ")";
    EXPECT_EQ(text.substr(text.size() - place.size()), place) << text;
}

void ThrowingHook(const YString&) { throw std::runtime_error("hook broke"); }

TEST_F(ExceptionGuardTest, AHookThatThrowsNeverLeavesTheGuard) {
    SetErrorReportHook(&ThrowingHook);
    // One throw for each reporting path, YException and anything else; in both, the hook's own
    // exception must stay inside the guard.
    EXPECT_FALSE(ExceptionGuard("X::Y", [] { throw YException("Bad.", YException::kGeneral); }));
    EXPECT_FALSE(ExceptionGuard("X::Y", [] { throw 1; }));
}

TEST(YExceptionTest, IsNotCaughtByStandardHandlers) {
    bool caughtAsYException = false;
    try {
        try {
            // If YException derived from std::exception, the inner handler would take it before
            // the outer one could.
            throw YException("Could not acquire lock.", YException::kGeneral);
        } catch (const std::exception&) {
            FAIL() << "a standard handler caught a YException";
        }
    } catch (const YException& e) {
        caughtAsYException = true;
        EXPECT_EQ(e.Message(), YString("Could not acquire lock."));
        EXPECT_TRUE(e.Context().IsEmpty());
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_TRUE(caughtAsYException);
}

TEST(YExceptionTest, NotImplementedNamesTheService) {
    try {
        YException::NotImplemented("return substream");
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Service \"return substream\" is not implemented."));
        EXPECT_EQ(e.Code(), YException::kNotImplemented);
    }
}

TEST(YExceptionTest, FromFormatTakesTheFinishedText) {
    YFormat format("File \"{0}\" could not be opened. Error {1}.");
    format.AddText("a.txt").AddInt(2);
    // Both placeholders are filled before this call, since the exception takes the text as it
    // stands; 257 pins the number behind kOpen.
    const YException e = YException::FromFormat("", format, YException::kOpen);
    EXPECT_EQ(e.Message(), YString("File \"a.txt\" could not be opened. Error 2."));
    EXPECT_EQ(e.Code(), 257);
    EXPECT_TRUE(e.Context().IsEmpty());
}

}  // namespace
