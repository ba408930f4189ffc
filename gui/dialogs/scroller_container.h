#pragma once
// YScrollerContainer: a control that holds one content panel larger than itself and moves it under
// a horizontal and a vertical scroll bar. Users put their controls into Content(); the container
// sizes the content to at least its own client area and scrolls along the axes it was made for.
// A bar's position survives relayouts and goes back to the start when the content fits.
// GUI thread (the thread of its window).

#include <cstdint>

#include "core/events/event.h"
#include "gui/control/control.h"

namespace veltrane::inline gui {

class YContainer;
class YScrollBar;

class YScrollerContainer : public YControl {
public:
    enum Axes : uint8_t { kHorizontal = 0x01, kVertical = 0x02 };
    /// The mouse wheel scrolls without a modifier key.
    static constexpr uint8_t kWheelWithoutModifier = 0x04;

    /// `axes` 1 horizontal, 2 vertical, 3 both; `contentType` the control's content type. Both
    /// bars ("hscrollbar" along the bottom, "vscrollbar" along the right) start with range 0 to
    /// 100, position 0 and page 10; the content "ScrollerContainer" is transparent. Not a tab
    /// stop.
    YScrollerContainer(YControl* parent, const YString& name, uint8_t axes, int32_t contentType);

    /// The control's attributes, then "hscrollbar" and "vscrollbar" (numbers) show or hide the
    /// bars until the next arrangement sets them from the axes again.
    void ReadXml(YXmlNode& element) override;
    /// The content's minimal width when not scrolling horizontally, its minimal height when not
    /// scrolling vertically; nothing along a scrolling axis.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// Both axes.
    uint8_t GetPlasticAxes() override;
    /// The bars' visibility from the axes, the content's minimal size, the base arrangement, then
    /// per axis: content larger than the client area sets the bar to range 0 to the content
    /// length with a page of the client length (position kept); else the bar is reset. The
    /// content moves by minus the position and is at least as large as the client area.
    void Arrange() override;
    /// Recomputes the content's minimal size and lays the container out again.
    void Actualise() override;
    /// The wheel scrolls (vertical bar first, then horizontal) when the wheel flag is set,
    /// "EnableScrollingWithoutCtrl" is on or Ctrl, Alt or Shift is held; the rest goes to the
    /// control base.
    bool OnEvent(InputEvent& event) override;

    /// A bar moved: lay out again and repaint at once.
    void OnScroll(YEventArgs24& args);

    uint8_t Axes() const { return axes_; }
    YScrollBar* HorizontalBar() const { return hBar_; }
    YScrollBar* VerticalBar() const { return vBar_; }
    YContainer* Content() const { return content_; }

    uint8_t flags = 0;

private:
    /// One axis of Arrange: the bar (null when not scrolling there), the client and content
    /// lengths; sets the bar's range and the content's length.
    static void FitAxis(YScrollBar* bar, int32_t available, int32_t needed, int32_t& length);
    /// Puts the content where the shown bars' positions place it in the client area.
    void PlaceContent();

    uint8_t axes_;
    YScrollBar* vBar_ = nullptr;
    YScrollBar* hBar_ = nullptr;
    YContainer* content_ = nullptr;
};

/// The same container under the names other parts of the framework use.
using ScrollerContainer = YScrollerContainer;
using YScroller = YScrollerContainer;

}  // namespace veltrane::inline gui
