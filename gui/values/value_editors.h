#pragma once
// The companion editors that frequency and time values open beside a value control's text
// entry: the note-to-frequency editor with its piano keyboard and the tempo-synchronised time
// editor. They belong to the dialogs; the dialog code installs its opener at start-up. Until
// one is installed, OpenEditor opens nothing.

namespace veltrane::inline gui {

class YControl;

class ValueEditorOpener {
public:
    virtual ~ValueEditorOpener() = default;
    /// YFrequencyEditor as a child of the entry popup, for frequencies min..max in hertz; it
    /// writes the chosen frequency into the popup's entry field.
    virtual void OpenFrequencyEditor(YControl& popup, double min, double max) = 0;
    /// YTimeEditor as a child of the entry popup; it writes milliseconds into the entry field.
    virtual void OpenTimeEditor(YControl& popup) = 0;
};

/// The opener stays borrowed: it must outlive every value that may open an editor. Null
/// removes it. Set at start-up, before value controls exist.
void SetValueEditorOpener(ValueEditorOpener* opener);
ValueEditorOpener* GetValueEditorOpener();

}  // namespace veltrane::inline gui
