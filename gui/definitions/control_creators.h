#pragma once
// The creators by GUI type name: one creator per control and layout name of a GUI definition
// ("grid", "left", "button", "edit", ...), registered by EnsureTypeRegistry. A control creator
// builds its control as a child of the owner, lets it read its element and, when asked, puts it
// into the owner's newest layout; a layout creator appends its layout to the owner and builds
// its element's children into it.
//
// Classes that come from other parts of the GUI (composite widgets, dialogs, the editors) reach
// their creators through SetControlClass; until theirs is installed such a creator throws
// YException (code 1, "Service \"<class>\" is not implemented."). GUI thread.

#include <cstdint>
#include <functional>

#include "core/base/ystring.h"

namespace veltrane::inline gui {

class TypeRegistry;
class YControl;

/// Registers the 47 control and layout names into the registry (EnsureTypeRegistry calls it).
void RegisterControlCreators(TypeRegistry& registry);

/// Builds a built-in control type ("button", "knob", ...) as a child of the owner with an empty
/// name; the owner owns it.
using BuiltInConstruction = YControl* (*)(YControl& owner);
/// Installs the construction behind a built-in control type (the widgets install theirs at
/// start-up, InstallWidgetConstructions); other names are ignored, null removes it. Until it is
/// installed the type's creator throws YException (code 1, "Service \"<type>\" is not
/// implemented.").
void SetBuiltInControl(const char* typeName, BuiltInConstruction construction);

/// Builds a control of a class from elsewhere as a child of the owner with an empty name and
/// that class's own construction settings; the owner owns it.
using ControlClassConstruction = std::function<YControl*(YControl& owner)>;

/// Installs the construction behind a GUI type name that names a class from elsewhere (as
/// ControlClassName lists); an empty function removes it. Call at start-up, before definitions
/// are read.
void SetControlClass(const YString& typeName, ControlClassConstruction construction);

/// Builds the control of a GUI type name whose class comes from elsewhere as a definition's
/// element of that name builds it (an empty name, the class's own construction settings), as a
/// child of the owner, which owns it; it reads no element. Null while no construction is
/// installed for the name (or the name names no such class): a lower room that wants a control of
/// a higher one (the style window's colour select buttons) asks for it here.
YControl* CreateInstalledControl(YControl& owner, const YString& typeName);

/// The class a GUI type name builds when another part installs it ("knob": "YKnob"), or null for
/// other names.
const char* ControlClassName(const YString& typeName);
/// Every GUI type name whose class comes from elsewhere ("grapheditor" last), and whether its
/// construction is installed.
void ForEachControlClass(const std::function<void(const char* typeName, bool installed)>& visit);

/// The envelope editor control of "grapheditor" (the graph editor installs it): its construction
/// (owner, name, caption text, minimal graph size) and the reset of its envelope to a straight
/// line from 0 to 1.
struct GraphEditorClass {
    std::function<YControl*(YControl& owner, const YString& name, const YString& caption, int32_t graphMinimalSize)>
        construct;
    std::function<void(YControl& control)> resetEnvelope;
};
void SetGraphEditorClass(GraphEditorClass graphEditor);

/// Builds the envelope editor control with the caption number's decimal text as its caption,
/// enabled and with its envelope reset; a failure after the construction destroys the control.
/// Throws YException (code 1, "Service \"EnvelopeEditorGraph\" is not implemented.") until the
/// graph editor is installed, and what its construction throws.
YControl* CreateGraphEditorControl(YControl& owner, const YString& name, int32_t captionNumber, int32_t graphMinimalSize);

}  // namespace veltrane::inline gui
