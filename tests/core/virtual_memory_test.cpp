#include "core/virtual_memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/base/exception.h"
#include "core/system_error.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

TEST(VirtualMemory, ReserveCommitGrowShrinkRelease) {
    EXPECT_EQ(ReserveVirtualMemory(0), nullptr);
    EXPECT_EQ(ReserveVirtualMemory(-5), nullptr);
    const int64_t size = int64_t{64} << 20;
    auto* base = static_cast<uint8_t*>(ReserveVirtualMemory(size));
    ASSERT_NE(base, nullptr);
    ResizeVirtualMemory(base, 0, 1);  // one page
    base[0] = 1;
    base[4095] = 2;
    ResizeVirtualMemory(base, 1, 4096);  // same page: nothing changes
    EXPECT_EQ(base[0], 1);
    ResizeVirtualMemory(base, 4096, size);
    std::memset(base, 7, static_cast<size_t>(size));  // all of it is writable now
    ResizeVirtualMemory(base, size, 8192);
    EXPECT_EQ(base[8191], 7);
    ReleaseVirtualMemory(base);
    ReleaseVirtualMemory(nullptr);
}

TEST(VirtualMemory, ResizeStaysInsideTheReservation) {
    const int64_t page = 4096;
    // Two reservations made one after the other usually lie side by side (upper right above
    // lower), so a resize past the lower one would reach into the upper one.
    auto* upper = static_cast<uint8_t*>(ReserveVirtualMemory(page));
    auto* lower = static_cast<uint8_t*>(ReserveVirtualMemory(page));
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    ResizeVirtualMemory(upper, 0, page);
    upper[0] = 42;
    struct Case {
        void* base;
        int64_t oldSize, newSize;
    } cases[] = {
        {lower, 0, 2 * page},     // growing past the end
        {lower, 2 * page, 0},     // shrinking from past the end
        {lower, page + 1, page},  // an old size one byte too large
        {nullptr, 0, page},       // no reservation at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldSize << " -> " << c.newSize);
        veltrane::test::ExpectYException([&] { ResizeVirtualMemory(c.base, c.oldSize, c.newSize); },
                                         "Error reallocating virtual memory: Cannot allocate memory",
                                         YException::kGeneral);
        EXPECT_EQ(upper[0], 42);  // the neighbour keeps its pages and its contents
    }
    ResizeVirtualMemory(lower, 0, page);  // the whole reservation is fine
    lower[page - 1] = 1;
    ReleaseVirtualMemory(lower);
    ReleaseVirtualMemory(upper);
}

TEST(SystemErrorText, NamesTheLastError) {
    errno = ENOENT;
    const YString text = GetSystemErrorText();
    EXPECT_EQ(text, YString("No such file or directory"));
}

}  // namespace
