#pragma once
// YPianoKeyboard: a horizontal keyboard of up to 128 keys (MIDI notes) on which the user marks
// keys with the left mouse button, either as one current note (the note cell) or as per-key
// marked flags. A second flag array highlights keys. The keyboard scrolls by the wheel, by two
// repeating border buttons or by a zoomer below the keys (which also sets the key width); in fit
// mode it is stretched over the control and never scrolls. It invalidates itself at each paint,
// so changes of the flag arrays show at the next frame without notification. GUI thread; the
// flag arrays are read at paint time without a lock.

#include <cstdint>
#include <vector>

#include "core/events/event.h"
#include "gui/control/control.h"
#include "gui/widgets/basic/bindable_cell.h"

namespace veltrane::inline gui {

class YRepeaterButton;
class YZoomer;

enum class PianoScrollMode : int32_t { Fit = 0, BorderButtons = 1, ZoomerOnly = 2, ZoomerWithButtons = 3 };

/// One note of the 112-unit octave: x0 the right edge of the key's upper part, x1 the right edge
/// of a white key's lower part (a black key repeats the white key's before it).
struct PianoKeyGeometry {
    int32_t x0;
    int32_t x1;
    bool black;
};
extern const PianoKeyGeometry kPianoKeyGeometry[12];

class YPianoKeyboard : public YControl {
public:
    enum PianoFlags : uint8_t {
        kOwnsMarked = 0x01,
        kOwnsHighlighted = 0x02,
        kFit = 0x04,
        kLabels = 0x08,
        kScrollToNoteOnArrange = 0x10,
        kHasZoomer = 0x20,
    };
    /// An explicit colour with alpha wins; otherwise the style colour of the index.
    struct ColourSetting {
        int32_t index;
        uint32_t colour;
    };
    static constexpr int32_t kOctaveUnits = 112;
    static constexpr int32_t kMaxZoom = 16;
    static constexpr int32_t kWheelStep = 20;
    static constexpr int32_t kBorderStep = 55;

    YPianoKeyboard(YControl* parent, const YString& name, PianoScrollMode mode);
    /// Frees the flag arrays it owns.
    ~YPianoKeyboard() override;

    void GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetPlasticAxes() override { return 1; }
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    void GetHelp(YXmlNode& node) override;
    bool HasOwnHelp() override { return true; }
    bool OnEvent(InputEvent& event) override;

    /// Binds the note cell (record with a variable), stores a value (set), or returns to the own
    /// storage; then repaints and, with `scroll`, scrolls the referred note into view.
    void SetNoteValue(const YValueRecord<int32_t>& record, bool scroll);
    void ScrollToNote(int32_t note);
    void SetScrollPosition(int32_t position);
    /// The key hit at the point (control coordinates), -1 for none; valid after a paint.
    int32_t KeyAt(YPixelPoint point) const;
    /// A left-button press at the point (control coordinates).
    void PressKeyAt(YPixelPoint point);
    void OnZoomIn(YEventArgs24& args);
    void OnZoomOut(YEventArgs24& args);
    void OnBorderButton(YEventArgs32B& args);
    /// The keys' rectangles as the last paint laid them out.
    const std::vector<YPixelRect>& KeyRects() const { return keyRects_; }
    const std::vector<YPixelRect>& LowerKeyRects() const { return lowerRects_; }
    /// The label of octave k as painted: the octave name, else "C" and k + the number base.
    YString OctaveLabel(int32_t octave) const;
    /// The label strip of the octave as painted last (empty when none).
    const std::vector<YPixelRect>& LabelStrips() const { return labelStrips_; }
    YZoomer* Zoomer() const { return zoomer_; }
    YRepeaterButton* LeftButton() const { return leftButton_; }
    YRepeaterButton* RightButton() const { return rightButton_; }
    int32_t LeftStep() const { return leftStep_; }
    int32_t RightStep() const { return rightStep_; }
    int32_t HoverKey() const { return hoverKey_; }

    YBindableCell<int32_t> scroll{0};
    YBindableCell<int32_t> note{0};
    YBindableCell<int32_t> zoom{1};
    /// One flag per key; when present the keys toggle instead of setting the note. Borrowed
    /// unless kOwnsMarked (then allocated with new[]).
    uint8_t* marked = nullptr;
    uint8_t* highlighted = nullptr;
    /// One label per octave replacing "C<number>"; borrowed.
    const char* const* octaveNames = nullptr;
    /// Posted on every left-button press, with the piano as sender.
    YEvent24 PressEvent;
    ColourSetting markedColour{2, 0};
    ColourSetting highlightColour{4, 0};
    ColourSetting bothColour{3, 0};
    uint8_t pianoFlags = kLabels;
    int32_t octaveBase = -1;
    int32_t noteCount = 128;
    int32_t keyAreaHeight = 0;

private:
    void LayoutKeys();
    /// The position wheel and note scrolling start from: 0 in fit mode, else the zoomer's or
    /// the scroll cell's.
    int32_t CurrentPosition() const;
    void RefreshZoomerRange();
    int32_t TotalWidth() const;
    int32_t ScaleX(int32_t length) const;
    int32_t ScaleY(int32_t length) const;

    int32_t hoverKey_ = -1;
    YZoomer* zoomer_ = nullptr;
    YRepeaterButton* leftButton_ = nullptr;
    YRepeaterButton* rightButton_ = nullptr;
    int32_t leftStep_ = 0;
    int32_t rightStep_ = 0;
    std::vector<YPixelRect> keyRects_;
    std::vector<YPixelRect> lowerRects_;
    std::vector<YPixelRect> labelStrips_;
    int32_t labelHeight_ = 0;
};

}  // namespace veltrane::inline gui
