// The style fuzz targets' shared part: a style base that answers its format operations plainly,
// and a test root of the process's own whose font folder holds Roboto when the machine has it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/font/font_library.h"
#include "gui/style/base_style.h"

class FuzzStyle final : public YBaseStyle {
public:
    void GetServiceInfo(YStyleServiceInfo&) override {}
    bool PaintBackground(YControl&, YDrawer&) override { return true; }
    double TrackerPositionToValue(YControl&, int32_t) override { return 0; }
    YPixelRect GetTrackerRect(YControl&) override { return {}; }
    YPixelRect GetVTrackerRect(YControl&) override { return {}; }
    bool HandleScrollBarMouse(YControl&, InputEvent&) override { return false; }
    int32_t HitTestScrollBar(YControl&, YPixelPoint) override { return 0; }
    void PaintItemCheckBox(YControl&, YDrawer&, uint32_t, const YPixelRect&) override {}
    void PaintItemBackground(YControl&, YDrawer&, const YPixelRect&, uint32_t) override {}
    void PaintExpandBox(YControl&, YDrawer&, const YPixelRect&, bool) override {}
    void PaintTreeLine(YControl&, YDrawer&, YPixelPoint, YPixelPoint) override {}
    void PaintTab(YControl&, YDrawer&, const YPixelRect&, uint32_t) override {}
    void PaintMenuBarItem(YControl&, YDrawer&, const YPixelRect&, uint32_t, bool) override {}
    void PaintSplitter(YControl&, YDrawer&, const YPixelRect&, uint32_t) override {}
    int32_t GetCaptionHeight(int32_t, int32_t, bool) override { return 0; }
    YPixelPoint GetBorderSize(int32_t, int32_t) override { return {0, 0}; }
};

inline void StartFuzzFonts() {
    static const bool started = [] {
        namespace fs = std::filesystem;
        const fs::path root = fs::temp_directory_path() / ("fuzz_style." + std::to_string(getpid()));
        const fs::path fonts = root / "usr/share/fonts";
        fs::create_directories(fonts);
        std::error_code ignored;
        fs::copy_file("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
                      fonts / "Roboto-Regular.ttf", ignored);
        setenv("VELTRANE_ROOT", root.c_str(), 1);
        AcquireFontLibrary();
        return true;
    }();
    (void)started;
}
