#pragma once
// YCornerLayout ("corner"): four corner controls and four edge lines around the area (the
// scroll bars of a scrolled view and their corner). A child's element names its place with
// "target". GUI thread.

#include <cstdint>

#include "gui/definitions/side_layout.h"

namespace veltrane::inline gui {

class YCornerLayout : public YLayout {
public:
    /// Places, as numbered in CornerTargetNames.
    enum Target : int32_t { kCorner0 = 0, kCorner1, kCorner2, kCorner3, kLeft, kTop, kRight, kBottom };

    explicit YCornerLayout(YControl& owner);
    /// The edge lines' controls leave first (bottom, top, right, left), then the corner controls.
    ~YCornerLayout() override = default;

    /// Reads the required "target" and puts the control there (an edge also reads "space").
    /// Throws YException ("Could not find required attribute ({0})." or "Invalid target for
    /// corner layout."); the control then stays in no place.
    void ReadChildXml(YControl& control, YXmlNode& element) override;
    /// Nothing: a child's place comes from its target alone.
    void AddControl(YControl& control) override;
    /// Puts the control at a target (0 to 7); a corner's previous control leaves the layout.
    /// Throws YException ("Invalid target for corner layout.") for another number.
    void AddControl(YControl& control, int32_t target);
    /// Also empties the corner slot holding the control.
    void Remove(YControl& control) override;
    YPixelRect Arrange(YControl& owner, const YPixelRect& area) override;
    void Measure(YControl& owner, LayoutAccumulators& sums, const SizeMeasure& measure) override;
    uint8_t GetResizableAxes() override;

    YControl* Corner(int32_t index) const { return corners_[index]; }
    YStackLayout& Edge(int32_t target);

private:
    struct Frame {
        int32_t leftW = 0, rightW = 0, topH = 0, bottomH = 0, edgeMinW = 0, edgeMinH = 0;
    };
    Frame MeasureFrame();
    bool CornerShown(int32_t index) const;

    // Declared in this order so that they are destroyed bottom, top, right, left.
    YStackLayout left_;
    YStackLayout right_;
    YStackLayout top_;
    YStackLayout bottom_;
    YControl* corners_[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace veltrane::inline gui
