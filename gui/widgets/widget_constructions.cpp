/*
 * Makes the starting widget for every built-in control type that GUI definitions can name. Small
 * functions each take the owning control, create one widget with it as the parent and an empty
 * name, and return it as a plain YControl pointer. InstallWidgetConstructions registers each
 * function under its type name, so it has to run before definitions using those names are turned
 * into controls. The functions keep no state and see nothing of the definition's element, so what
 * they set are only starting values.
 */
#include "gui/widgets/widget_constructions.h"

#include <cstdint>

#include "core/events/caption_ref.h"
#include "gui/control/control.h"
#include "gui/definitions/control_creators.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/containers/splitter.h"
#include "gui/widgets/containers/switcher.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/widgets/lists/list_box.h"
#include "gui/widgets/lists/tree_control.h"
#include "gui/widgets/menus/menu_bar.h"
#include "gui/widgets/text/combo_edit.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/values/tracker.h"
#include "gui/widgets/values/value_button.h"
#include "gui/widgets/values/zoomer.h"

namespace veltrane::inline gui {

namespace {

// The second caption argument shared by the static text, label, repeater button and check box.
// NewButton passes a default YCaptionRef instead, so a change here does not reach plain buttons.
constexpr uint8_t kConstructedSingleLine = 24;

YControl* PlainControl(YControl& owner) { return new YPlainControl(&owner, YString()); }
YControl* Panel(YControl& owner) { return new YPanel(&owner, YString(), true); }
// The same class as "control"; only the content type tells the two apart.
YControl* Display(YControl& owner) {
    auto* control = new YPlainControl(&owner, YString());
    control->SetContentType(YControl::kDisplay);
    return control;
}
// Starts from YControl itself, not from YPlainControl as "control" and "display" do.
YControl* Editor(YControl& owner) {
    auto* control = new YControl(&owner, YString());
    control->SetContentType(YControl::kEditor);
    return control;
}
// These settings belong to the "container" type of definitions, not to the class: code that makes
// a YContainer directly does not pass through here and has to set what it needs itself.
YControl* Container(YControl& owner) {
    auto* control = new YContainer(&owner, YString());
    control->tabStop = false;
    control->passCursorToParent = true;
    control->SetContentType(YControl::kEmpty);
    control->helpRoot = true;
    control->useParentHelp = true;
    return control;
}
YControl* StaticText(YControl& owner) {
    return new YStaticText(&owner, YString(), YCaptionRef(YString(), kConstructedSingleLine));
}
YControl* Label(YControl& owner) { return new YLabel(&owner, YString(), YCaptionRef(YString(), kConstructedSingleLine)); }
YControl* MultiLineStatic(YControl& owner) { return MakeMultiLineStatic(&owner, YString()); }
YControl* NewButton(YControl& owner) { return new YButton(&owner, YString(), YCaptionRef()); }
YControl* RepeaterButton(YControl& owner) {
    return new YRepeaterButton(&owner, YString(), YCaptionRef(YString(), kConstructedSingleLine));
}
// The default YCell stands where an owner's code could pass a cell of its own; a construction has
// none to offer.
YControl* CheckBox(YControl& owner) {
    return new YCheckBox(&owner, YString(), YCaptionRef(YString(), kConstructedSingleLine), YCell());
}
YControl* ProgressBar(YControl& owner) { return new YProgressBar(&owner, YString(), 0, 100); }
YControl* Splitter(YControl& owner) { return new YSplitter(&owner, YString(), false); }
YControl* ComboEdit(YControl& owner) { return new YComboEdit(&owner, YString(), YString()); }
YControl* Edit(YControl& owner) { return new YEdit(&owner, YString(), YString(), true); }
// Takes the same constructor arguments as Edit; the MakeMultiLine call is the whole difference
// between "edit" and "multilineedit".
YControl* NewMultiLineEdit(YControl& owner) {
    auto* edit = new YEdit(&owner, YString(), YString(), true);
    edit->MakeMultiLine();
    return edit;
}
YControl* TabSet(YControl& owner) { return new YTabSet(&owner, YString(), true); }
YControl* StringListBox(YControl& owner) { return new YStringListBox(&owner, YString()); }
YControl* ScrollBar(YControl& owner) { return new YScrollBar(&owner, YString(), 0, 0, 100, 0, 10); }
// The two-argument constructor leaves the zoomer without scroll bar and buttons, so ScrollBar()
// and the button getters return null until ReadXml has run. Until then it covers 0..1 with a page
// of 1, which means the whole range is in view.
YControl* Zoomer(YControl& owner) { return new YZoomer(&owner, YString()); }
YControl* Knob(YControl& owner) { return new YKnob(&owner, YString()); }
// A rotator is a YKnob with another content type and font, not a class of its own, so a change to
// YKnob affects both types and a class test cannot separate them.
YControl* Rotator(YControl& owner) {
    auto* knob = new YKnob(&owner, YString());
    knob->SetContentType(YKnob::kRotatorContent);
    knob->SetFont(4);  // "large1"
    return knob;
}
YControl* ValueButton(YControl& owner) { return new YValueButton(&owner, YString()); }
YControl* Switcher(YControl& owner) { return new YSwitcher(&owner, YString()); }
YControl* Tracker(YControl& owner) { return new YTracker(&owner, YString()); }
YControl* VerticalTracker(YControl& owner) { return new YVerticalTracker(&owner, YString()); }
YControl* MenuBar(YControl& owner) { return new YMenuBar(&owner, YString()); }
YControl* TreeControl(YControl& owner) { return new YTreeControl(&owner, YString()); }

}  // namespace

// The strings are the type names written in definitions, so changing one breaks the definitions
// that use it. Each name is registered once, which makes the order of the calls unimportant. A new
// widget type needs both a function above and a line here.
void InstallWidgetConstructions() {
    SetBuiltInControl("control", &PlainControl);
    SetBuiltInControl("panel", &Panel);
    SetBuiltInControl("display", &Display);
    SetBuiltInControl("editor", &Editor);
    SetBuiltInControl("container", &Container);
    SetBuiltInControl("static", &StaticText);
    SetBuiltInControl("label", &Label);
    SetBuiltInControl("multilinestatic", &MultiLineStatic);
    SetBuiltInControl("button", &NewButton);
    SetBuiltInControl("repeaterbutton", &RepeaterButton);
    SetBuiltInControl("checkbox", &CheckBox);
    SetBuiltInControl("comboedit", &ComboEdit);
    SetBuiltInControl("edit", &Edit);
    SetBuiltInControl("multilineedit", &NewMultiLineEdit);
    SetBuiltInControl("tabset", &TabSet);
    SetBuiltInControl("listbox", &StringListBox);
    SetBuiltInControl("treecontrol", &TreeControl);
    SetBuiltInControl("menubar", &MenuBar);
    SetBuiltInControl("progressbar", &ProgressBar);
    SetBuiltInControl("scrollbar", &ScrollBar);
    SetBuiltInControl("tracker", &Tracker);
    SetBuiltInControl("vtracker", &VerticalTracker);
    SetBuiltInControl("rotator", &Rotator);
    SetBuiltInControl("knob", &Knob);
    SetBuiltInControl("valuebutton", &ValueButton);
    SetBuiltInControl("zoomer", &Zoomer);
    SetBuiltInControl("splitter", &Splitter);
    SetBuiltInControl("switcher", &Switcher);
}

}  // namespace veltrane::inline gui
