#pragma once
// YSwitcher ("switcher"): a value control for values with a limited set of choices. It shows the
// value's text, steps it with two repeater buttons on its right side, the wheel and the Up and
// Down keys, and lists every choice in a menu on a left click. The style paints it as content
// type "switcher". GUI thread.

#include <cstdint>

#include "core/events/event.h"
#include "gui/widgets/values/value_control.h"

namespace veltrane::inline gui {

class YRepeaterButton;


class YSwitcher : public YValueControl {
public:
    static constexpr int32_t kContentType = 18;  // "switcher"

    /// Tab stop, content type "switcher", layout ratio y 0. With buttons, two repeater children
    /// "Right" (icon "righttriangle", steps forward) and "Left" (icon "lefttriangle", steps back),
    /// each docked on the right by a side layout of its own. Owns the value when ownsValue.
    YSwitcher(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false,
              bool withButtons = true);

    /// Horizontal only.
    /// The control's help, then the switcher's name, description and usage lines.
    void GetHelp(YXmlNode& node) override;
    bool HasOwnHelp() override { return true; }
    /// Clicks inside open the choice menu (left) or reset / open the value menu (right, by
    /// "RightClickDefault"); the wheel and Up/Down step the value, Enter opens the choice menu.
    /// Without a value the wheel and the arrow keys go to the control base.
    bool OnEvent(InputEvent& event) override;
    /// 4 (link) with a value, else the control base's answer.
    int32_t HitTestFrame(YPixelPoint point) override;

    /// Click handlers of the two buttons: one limited step (+1 / -1) on the value; the change
    /// event runs only when the value changed.
    void OnStepForward(YEventArgs32B& args);
    void OnStepBack(YEventArgs32B& args);

    YRepeaterButton* rightButton = nullptr;  // children; null without buttons
    YRepeaterButton* leftButton = nullptr;

private:
    /// One step of n increments (the value's inc, at most its largest increment); Actualise and
    /// the change event only when the value changed.
    void StepBy(int32_t n);
    /// Whether a click inside passes to the control base: no value, and a shown right button.
    bool ClickGoesToBase() const;
};

}  // namespace veltrane::inline gui
