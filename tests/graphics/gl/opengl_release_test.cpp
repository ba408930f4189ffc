// Releasing the process's OpenGL state when nothing ever drew through OpenGL: a silent run ends
// this way, and must not load the driver just to release nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "graphics/gl/opengl_shared.h"

using namespace veltrane;

namespace {

/// True when a Mesa driver or its compiler is mapped into this process.
bool DriverLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("_dri.so") != std::string::npos || line.find("libLLVM") != std::string::npos) return true;
    return false;
}

TEST(OpenGLReleaseTest, ReleasingWhatWasNeverMadeLoadsNoDriver) {
    // A fresh process (the threadsafe style runs this test alone in a new copy of the binary), so
    // no earlier test has opened a context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (DriverLoaded()) std::exit(2);
            ReleaseGlobalOpenGL();
            std::exit(DriverLoaded() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
