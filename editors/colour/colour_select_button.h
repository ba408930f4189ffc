#pragma once
// YColorSelectButton ("colorselectbutton"): a colour button whose click opens the colour editor
// in a modal window "Select a color". The button follows every change made there at once (its
// change event is posted for each), keeps the editor's colour on Ok and goes back to the colour
// it had on Cancel, Escape or closing, then posts one more change event. GUI thread.

#include "gui/widgets/basic/color_button.h"

namespace veltrane::editors {

class YColorEditor;

class YColorSelectButton : public YColorButton {
public:
    using YColorButton::YColorButton;

    /// The button's click, then the editor's modal run (see the class comment).
    void Click(YPixelPoint position) override;

    /// The editor while its window is open, else null.
    YColorEditor* OpenEditor() const { return editor_; }

private:
    void OnEditorChanged(YEventArgs& args);

    YColorEditor* editor_ = nullptr;
};

/// Installs the creators of "coloreditor" (an editor with its own colour) and
/// "colorselectbutton" (a button with its own colour). Call at start-up, before definitions are
/// read.
void InstallColourEditorCreators();

}  // namespace veltrane::editors
