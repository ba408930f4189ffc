#include "core/virtual_memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/system_error.h"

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

TEST(SystemErrorText, NamesTheLastError) {
    errno = ENOENT;
    const YString text = GetSystemErrorText();
    EXPECT_EQ(text, YString("No such file or directory"));
}

}  // namespace
