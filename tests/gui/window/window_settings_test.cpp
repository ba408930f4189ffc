/*
 * Pins the piano key geometry of one octave and the default folder for samples, both of which
 * other code reads as fixed values.
 */
#include "gui/window/window_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"

using namespace veltrane;

namespace {

TEST(WindowSettings, OctaveLayoutHasFiveBlackKeys) {
    // A black key repeats the whiteBoundary of the white key before it: entries 0 and 1 both have
    // 15.
    const OctaveKey expected[12] = {{9, 15, 0},  {19, 15, 1}, {27, 31, 0}, {37, 31, 1}, {46, 46, 0},  {55, 62, 0},
                                    {65, 62, 1}, {73, 78, 0}, {83, 78, 1}, {91, 94, 0}, {101, 94, 1}, {110, 110, 0}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(kOctaveLayout[i].centre, expected[i].centre) << i;
        EXPECT_EQ(kOctaveLayout[i].whiteBoundary, expected[i].whiteBoundary) << i;
        EXPECT_EQ(kOctaveLayout[i].black, expected[i].black) << i;
        EXPECT_EQ(kOctaveLayout[i].black != 0, i == 1 || i == 3 || i == 6 || i == 8 || i == 10) << i;
    }
}

TEST(WindowSettings, SampleRootDefaultsToSamplesInTheProgramFolder) {
    EXPECT_STREQ(kSampleRootSetting, "SampleRoot");
    const YString root = DefaultSampleRoot();
    EXPECT_EQ(root, JoinPath(GetSystemFolder(kSystemFolderProgramFiles), YString("Samples")));
    const std::string native = ToNative(root);
    // The suffix "/Samples" is 8 characters long.
    EXPECT_EQ(native.substr(native.size() - 8), "/Samples");
    // Checked only where the variable is set; rfind from position 0 matches nothing but a prefix.
    if (const char* base = std::getenv("VELTRANE_ROOT")) {
        EXPECT_EQ(native.rfind(base, 0), 0u) << native;
    }
}

}  // namespace
