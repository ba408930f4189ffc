#pragma once
// YPlainStyle: the style base with every operation of a definition format answered plainly: no
// caption bands, no borders, no tracker geometry, and nothing painted (backgrounds leave the
// control to paint itself). The flat style's instances build on it, and so do styles that only
// need the base's tables. GUI thread.

#include "gui/style/base_style.h"

namespace veltrane::inline gui {

class YPlainStyle : public YBaseStyle {
public:
    void GetServiceInfo(YStyleServiceInfo&) override {}
    bool PaintBackground(YControl&, YDrawer&) override { return true; }
    double TrackerPositionToValue(YControl&, int32_t) override { return 0; }
    YPixelRect GetTrackerRect(YControl&) override { return {}; }
    YPixelRect GetVTrackerRect(YControl&) override { return {}; }
    bool HandleScrollBarMouse(YControl&, InputEvent&) override { return false; }
    int32_t HitTestScrollBar(YControl&, YPixelPoint) override { return 0; }
    void PaintItemCheckBox(YControl&, YDrawer&, uint32_t, const YPixelRect&) override {}
    void PaintItemBackground(YControl&, YDrawer&, const YPixelRect&, uint8_t, bool) override {}
    void PaintExpandBox(YControl&, YDrawer&, const YPixelRect&, int32_t, int32_t, bool) override {}
    void PaintTreeLine(YControl&, YDrawer&, YPixelPoint, YPixelPoint) override {}
    void PaintTab(YControl&, YDrawer&, const YPixelRect&, bool) override {}
    void PaintMenuBarItem(YControl&, YDrawer&, const YPixelRect&, bool, bool) override {}
    void PaintSplitter(YControl&, YDrawer&, const YPixelRect&, int32_t, bool) override {}
    int32_t GetCaptionHeight(int32_t, int32_t, bool) override { return 0; }
    YPixelPoint GetBorderSize(int32_t, int32_t) override { return {0, 0}; }
};

}  // namespace veltrane::inline gui
