#pragma once
// YZoomer ("zoomer"): a visible window (position and page size) onto a continuous range
// minimum..maximum, for views that can be enlarged. It shows a scroll bar whose integer range
// 0..2^30-1 stands for the double range (computed in doubles), and up to four buttons: zoom in,
// zoom out, zoom to the full view and lock the zoom ratio. Owners read Position() and PageSize()
// after its change event, or bind them to variables of their own. GUI thread.
//
// Contract: a variable bound with BindLock, and the zoomer given to LinkTo, must outlive this
// zoomer (it keeps pointers to them); so must the view control, which it only borrows.

#include <cstdint>

#include "core/events/event.h"
#include "gui/control/control.h"
#include "gui/widgets/basic/bindable_cell.h"

namespace veltrane::inline gui {

class YButton;
class YScrollBar;

/// A double a control keeps itself or reads through an owner's variable.
using BoundDouble = YBindableCell<double>;

class YZoomer : public YControl {
public:
    /// The button set of the constructor.
    enum Buttons : int32_t { kZoomInButton = 1, kZoomOutButton = 2, kZoomDefaultButton = 4, kLockButton = 8 };
    /// The scroll bar's units for the whole range: 2^30 - 1.
    static constexpr double kScale = 1073741823.0;
    static constexpr int32_t kScrollUnits = 1 << 30;

    /// From code: position = minimum, page = maximum - minimum; orientation 1 gives a horizontal
    /// scroll bar, any other a vertical one; then the buttons of the set (ZoomDefault, ZoomOut,
    /// ZoomIn, ZoomLock) and the scroll bar's range, without change event.
    YZoomer(YControl* parent, const YString& name, int32_t orientation, double minimum, double maximum, int32_t buttons,
            double minimalPage);
    /// The bare control the "zoomer" creator makes (range 0..1, page 1, minimal page 0.1); its
    /// ReadXml adds the scroll bar and the four buttons.
    YZoomer(YControl* parent, const YString& name);
    /// Releases the request events first, then the control teardown.
    ~YZoomer() override;

    /// The control base's attributes, then "vertical" (default true), "mmin" (0), "mmax" (1),
    /// "minpagesize" (0.1), "pagesize" (1) and "position" (0); a value that is not a finite
    /// number counts as missing. Then, unless it has them, the scroll bar and the four buttons.
    void ReadXml(YXmlNode& element) override;
    void GetHelp(YXmlNode& node) override;
    /// The base's state, then the doubles "mmin", "mmax", "pos" and "pagesize" (in use); true.
    bool SaveState(YXmlNode& node) override;
    /// The base's state, then "pagesize", "pos", "mmax", "mmin" (each defaulting to the current
    /// value, a non-finite one counting as missing) and the scroll bar, without change event.
    void LoadState(YXmlNode& node) override;
    /// Refreshes the scroll bar from the values in use (which a linked zoomer may have changed),
    /// without change event, and repaints.
    void Actualise() override;

    /// A button docked at the right (horizontal) or the bottom showing the standard icon, with
    /// the handler on its click event; with a lock cell, a switch bound to it that shows its
    /// caption in red while on.
    YButton* AddButton(bool horizontal, const YString& name, int32_t icon, void (YZoomer::*handler)(YEventArgs32B&),
                       uint8_t* lockCell);

    /// Assign the window size or the position; only a changed value updates the scroll bar
    /// (with notify, the change event). Zoom locks are not consulted.
    void SetWindowSize(double value, bool notify);
    void SetPosition(double value, bool notify);
    using YControl::SetPosition;
    /// Stores the range, position and page, then UpdateScrollBar.
    void SetRange(double minimum, double maximum, double position, double page, bool notify);
    /// What BindLock binds: an owner's variable, or a value, or (neither) the zoomer's own lock.
    struct LockBinding {
        uint8_t* variable = nullptr;
        bool hasValue = false;
        uint8_t value = 0;
    };
    void BindLock(const LockBinding& binding, bool notify);
    /// Shares the other zoomer's position, page and lock; each repaints when the other changes.
    void LinkTo(YZoomer& other);

    /// Zooms by the zoom factor around the window's centre; a locked zoomer only when forced. In
    /// request mode the owner zooms (zoom-in or zoom-out request) and the centre is kept.
    void ZoomIn(bool notify, bool force);
    void ZoomOut(bool notify, bool force);
    /// Zooms keeping the value x at its place in the window; in request mode only the request.
    void ZoomInAt(double x, bool notify, bool force);
    void ZoomOutAt(double x, bool notify, bool force);
    /// n line steps of the scroll bar: forward for negative n, back for positive n.
    void ScrollLines(int32_t n, bool notify);
    /// Fits page and position into the range, maps them onto the scroll bar, shows it exactly
    /// when it can scroll, enables the buttons; with notify the change event, then the view
    /// repaints.
    void UpdateScrollBar(bool notify);

    double Position() const { return position.Get(); }
    double PageSize() const { return page.Get(); }
    bool IsLocked() const { return lock.Get() != 0; }
    YScrollBar* ScrollBar() const { return scrollBar_; }
    YButton* ZoomInButton() const { return zoomIn_; }
    YButton* ZoomOutButton() const { return zoomOut_; }
    YButton* ZoomDefaultButton() const { return zoomDefault_; }
    YButton* LockButton() const { return lockButton_; }

    // The button handlers (the buttons' click events) and the scroll bar's change listener.
    void OnScrollBarChanged(YEventArgs24& args);
    void OnZoomDefault(YEventArgs32B& args);
    void OnZoomIn(YEventArgs32B& args);
    void OnZoomOut(YEventArgs32B& args);
    void OnLockChanged(YEventArgs32B& args);

    double minimum = 0;
    double maximum = 1;
    double minimalPage = 0.1;
    YBindableCell<double> position{0.0};
    YBindableCell<double> page{1.0};
    YBindableCell<uint8_t> lock{0};
    double zoomFactor = 0.8;
    bool requestMode = false;
    /// Raised in request mode with the zoomer as sender.
    YEvent24 zoomInRequest;
    YEvent24 zoomOutRequest;
    /// Repainted after every notified change; borrowed.
    YControl* view = nullptr;

private:
    /// The scroll bar and the buttons of the set, in their order.
    void BuildParts(bool horizontal, int32_t buttons);
    /// Raises the request at once with the zoomer as sender.
    void RaiseRequest(YEvent24& request);
    /// Raises a request and keeps the window's centre where it was.
    void Request(YEvent24& request);

    YScrollBar* scrollBar_ = nullptr;
    YButton* zoomIn_ = nullptr;
    YButton* zoomOut_ = nullptr;
    YButton* zoomDefault_ = nullptr;
    YButton* lockButton_ = nullptr;
};

}  // namespace veltrane::inline gui
