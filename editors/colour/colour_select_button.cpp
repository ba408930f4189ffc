/*
 * Edits the button's colour through a modal YColorEditor. While RunModal runs, the editor's change
 * events reach OnEditorChanged, which copies the colour through editor_; the pointer is set only
 * for that time, and the local unique_ptr owns the editor.
 */
#include "editors/colour/colour_select_button.h"

#include <memory>

#include "editors/colour/colour_editor.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/control_creators.h"

namespace veltrane::editors {

void YColorSelectButton::Click(YPixelPoint position) {
    YColorButton::Click(position);
    const uint32_t before = Colour();

    auto editor = std::make_unique<YColorEditor>(GuiContext().rootContainer, YString("ColorEditor"));
    editor->AddOkCancelButtons();
    editor->CreateWindow(this, YString("Select a color"), 0, 0, 0, 0);
    editor->SetCaptionType(2);
    editor->LayoutWindow();
    // Run before the event is connected; it also makes the starting colour the editor's previous
    // one.
    editor->SetColor(YValueRecord<uint32_t>::Of(before), true, true);
    editor->OnChange.Connect(this, &YColorSelectButton::OnEditorChanged);

    editor_ = editor.get();
    const int32_t result = editor->RunModal();
    editor_ = nullptr;
    // A result other than 1 undoes the live changes.
    SetColour(result == 1 ? editor->ComposedColour() : before);
    PostOnChange();
}

void YColorSelectButton::OnEditorChanged(YEventArgs& args) {
    if (args.sender == nullptr || editor_ == nullptr) return;
    SetColour(editor_->ComposedColour());
    PostOnChange();
}

void InstallColourEditorCreators() {
    SetControlClass(YString("coloreditor"),
                    [](YControl& owner) -> YControl* { return new YColorEditor(&owner, YString()); });
    SetControlClass(YString("colorselectbutton"),
                    [](YControl& owner) -> YControl* { return new YColorSelectButton(&owner, YString()); });
}

}  // namespace veltrane::editors
