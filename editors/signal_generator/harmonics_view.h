#pragma once
// The harmonics graphs of the signal-generator editor. A HarmonicsView is the graph-editor layer
// that shows one list of harmonic values (the generator's magnitudes or phases) as bars, the
// octaves (harmonics 1, 2, 4, 8, ...) behind a band with a vertical caption ("Fundamental",
// "+1 oct", ...), and edits them: a drag sets each bar under the pointer, a Ctrl-drag fine-tunes
// one latched bar with the pointer held in place, and the right button resets a bar or opens its
// "Default value"/"Help" menu ("RightClickDefault" swaps the two). HarmonicsViews holds both
// views and the harmonic-number axis their two graph editors share. The views borrow the
// generator's arrays and count. GUI thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/events/event.h"
#include "core/base/ystring.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/graph_object.h"
#include "graphics/bitmap/alpha_mask.h"

namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::editors {

class YGraphEditor;

/// A rendered vertical caption and the text it was rendered from.
struct HarmonicLabel {
    YAlphaMask mask;
    YString text;
};

class HarmonicsView : public YGraphObject {
public:
    enum Cursor : int32_t { kCursorArrow = 0, kCursorPen = 6, kCursorHidden = 13 };
    enum MenuCommand : int32_t { kMenuDefault = 1, kMenuHelp = 2 };

    /// Colour index 1, opacity 1, flags 0x73 (input, painted, following both zooms), ranges 0..1;
    /// no values until the owner points them at its arrays.
    HarmonicsView();
    ~HarmonicsView() override;

    void Paint(YDrawer& drawer) override;
    /// Non-zero when consumed. Every edit of a bar raises Changed {0, this, 0, index} at once and
    /// repaints the graph editor.
    int32_t OnMouseEvent(InputEvent& event) override;
    /// 0 while no button of the mouse is down; else 6, or 13 while Ctrl is held.
    int32_t GetCursor(int32_t x, int32_t y) override;

    /// The bar menu for bar `index` on the graph editor control.
    void ShowMenu(YControl& editor, int32_t index);
    /// A choice of the bar menu: 1 resets the remembered bar, 2 opens the editor's help.
    void OnMenuItem(int32_t command);
    /// Sets bar i to the default value, raises Changed and repaints; invalid indices do nothing.
    void ResetBar(int32_t i);

    /// The caption of bar i: "Fundamental", "+n oct" on the other octaves, else empty.
    static YString Caption(int32_t i);
    /// The cached label of bar i, or null when none was painted yet.
    const HarmonicLabel* Label(int32_t i) const;

    float* values = nullptr;   // the first of *count values; borrowed
    int32_t* count = nullptr;  // borrowed, shared by both views
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    int32_t barColourIndex = 1;
    int32_t octaveColourIndex = 4;
    uint8_t barOpacity = 220;
    /// {0, the view, 0, harmonic index} after every edit of one value.
    YEvent32 Changed;

private:
    struct PointerState {
        uint8_t left = 0;
        uint8_t right = 0;
        int32_t latched = -1;
    };
    int32_t Count() const { return count != nullptr && values != nullptr ? *count : 0; }
    void Store(int32_t i, double value);
    void RightAction(int32_t i, uint8_t modifiers);

    std::unordered_map<int32_t, std::unique_ptr<HarmonicLabel>> labels_;
    PointerState pointers_[16];
    YPixelPoint last_{0, 0};  // the anchor of a Ctrl drag, relative to the graph editor
    YControl* menuEditor_ = nullptr;
    int32_t menuIndex_ = -1;
    // Expires with the view, so that a menu choice arriving later finds nobody.
    std::shared_ptr<HarmonicsView*> alive_ = std::make_shared<HarmonicsView*>(this);
};

/// The editor's two harmonics views and their shared axis.
struct HarmonicsViews {
    HarmonicsViews() = default;
    /// Takes the axis away from both graph editors first (they may outlive it).
    ~HarmonicsViews();
    HarmonicsViews(const HarmonicsViews&) = delete;
    HarmonicsViews& operator=(const HarmonicsViews&) = delete;

    /// Numbers the bar boundaries 0..harmonicCount on the shared axis: both editors lose the axis
    /// while its marks change under its lock, then get it back (mark i at i / count). The caller
    /// invalidates its control afterwards.
    void RebuildAxis(int32_t harmonicCount);

    HarmonicsView magnitudes;
    HarmonicsView phases;
    YGraphEditor* magnitudesEditor = nullptr;  // "Magnitudes"; borrowed
    YGraphEditor* phasesEditor = nullptr;      // "Phases"; borrowed
    GraphAxis axis;
};

}  // namespace veltrane::editors
