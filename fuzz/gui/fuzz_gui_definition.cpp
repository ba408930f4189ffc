// GUI definitions built from the input: every byte pair opens or closes an element (every control
// and layout name of the registry, a value-type name and an unknown one) or sets one of the
// attributes the controls and layouts read to one of a few telling values (sizes within what a
// screen holds: the control base adds positions in 32 bits). The first byte decides whether the
// classes from elsewhere are installed as plain controls or left to throw their not-implemented
// error. The window reads it, is laid out and dumped. Only YException may come out.

#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "fuzz/gui/definition_bytes.h"
#include "gui/control/control.h"
#include "gui/control/layout.h"
#include "gui/definitions/control_creators.h"
#include "gui/startup/gui_services.h"

using namespace veltrane;

namespace {

// Used twice below: Build draws element names from it, and the loop at the start of a run walks it
// to set the control classes. A control name added here therefore reaches both.
const char* const kNames[] = {"grid",           "top",
                              "left",           "right",
                              "bottom",         "corner",
                              "vertical",       "horizontal",
                              "overlay",        "occupyborder",
                              "control",        "panel",
                              "display",        "editor",
                              "container",      "static",
                              "label",          "multilinestatic",
                              "button",         "repeaterbutton",
                              "checkbox",       "comboedit",
                              "edit",           "multilineedit",
                              "tabset",         "listbox",
                              "treecontrol",    "menubar",
                              "progressbar",    "scrollbar",
                              "tracker",        "vtracker",
                              "rotator",        "knob",
                              "valuebutton",    "zoomer",
                              "splitter",       "switcher",
                              "selector",       "directorytree",
                              "coloreditor",    "colorselectbutton",
                              "filelistbox",    "fileselector",
                              "grapheditor",    "signalgeneratoreditor",
                              "vector2deditor", "int32",
                              "unknown"};
// Names and values sit in separate tables, so an attribute is not tied to values of its own kind:
// "columns" may well be given "left,top".
const char* const kAttributes[] = {"id",
                                   "visible",
                                   "controltype",
                                   "layoutratiox",
                                   "layoutratioy",
                                   "layoutborderx",
                                   "layoutbordery",
                                   "layoutplacement",
                                   "clientlayout",
                                   "space",
                                   "hspan",
                                   "vspan",
                                   "columns",
                                   "verticalfill",
                                   "target",
                                   "x1",
                                   "y1",
                                   "x2",
                                   "y2",
                                   "layoutspace",
                                   "deflayoutborderx",
                                   "minclientsizex",
                                   "minclientsizey",
                                   "collapsed",
                                   "caption",
                                   "captiontype",
                                   "sizex",
                                   "sizey",
                                   "layoutsaveratiox",
                                   "layoutsaveratioy",
                                   "font",
                                   "enabled",
                                   "showhelp",
                                   "help",
                                   "check",
                                   "threestate",
                                   "radiobutton",
                                   "default",
                                   "min",
                                   "max",
                                   "value",
                                   "posx",
                                   "posy",
                                   "overlaycontrol",
                                   "tabstop"};
// The largest magnitude is 100000, which keeps summed positions far from the 32-bit limit: even
// 20,000 of them make 2,000,000,000, still below 2,147,483,647. A new value should respect that
// bound.
const char* const kValues[] = {"0",    "1", "2",        "-1",      "100",     "-100000", "100000",
                               "yes",  "",  "left,top", "corner0", "corner3", "top",     "middle",
                               "knob", "7", "33000",    "-33000",  "40",      "3"};

}  // namespace

// Success is simply reaching the end, since nothing here compares results. A run fails by crashing
// or by letting an exception out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression makes the call part of a static's initialiser, so it runs for the first
    // input only and later inputs reuse the services.
    static const bool services = (InstallGuiServices(), true);
    (void)services;
    // Oversized inputs leave before any control class is changed. An empty input goes on, which is
    // why the reads of data below test size first.
    if (size > 4096) return 0;
    // Only the lowest bit counts: 0x65 installs the plain controls, 0x64 does not, and neither
    // does an empty input.
    const bool installed = size > 0 && (data[0] & 1) != 0;
    for (const char* name : kNames) {
        // The table also holds layout, value-type and unknown names; those without a control class
        // are passed over.
        if (ControlClassName(YString(name)) == nullptr) continue;
        ControlClassConstruction plain;
        if (installed) plain = [](YControl& owner) -> YControl* { return new YPlainControl(&owner, YString()); };
        // Set on every run, even when plain is still empty, because the setting outlives the run.
        // Otherwise an input with the bit clear would inherit the controls of an earlier one and
        // could not be replayed alone.
        SetControlClass(YString(name), plain);
    }
    YXmlNode definition{YString("panel")};
    // Build gets the data from byte 0, so the first two bytes shape the definition as well as the
    // window's size.
    fuzzdefinition::Build(definition, data, size, kNames, kAttributes, kValues, 64, 96);
    YPlainControl root(nullptr, YString("root"));
    root.SetRootContainer(true);
    // Created before the try block so that the dump can still reach it after a throw.
    auto* window = new YPlainControl(&root, YString());
    try {
        window->ReadXml(definition);
        // Sizes run from 0 to 765 in steps of 3; a first byte of 100 gives a width of 300. A
        // missing byte gives 0, so empty windows are laid out too.
        window->SetSize(size > 0 ? data[0] * 3 : 0, size > 1 ? data[1] * 3 : 0);
        window->SetLayoutEnabled(true);
        window->LayoutWindow();
        for (const auto& layout : window->Layouts()) {
            // Fresh for each layout, so no sums carry over from the one before.
            LayoutAccumulators sums;
            layout->MeasureMinimum(*window, sums);
            layout->GetResizableAxes();
        }
    } catch (const YException&) {
        // Bad targets, missing attributes and bad side directions are the definitions' errors.
    }
    // Outside the try block, so a window whose reading or layout broke off midway is dumped as
    // well, and an exception thrown here would end the run as a failure.
    YXmlNode dump{YString("ControlStructure")};
    window->DumpStructure(dump);
    return 0;
}
