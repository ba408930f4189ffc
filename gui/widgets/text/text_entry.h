#pragma once
// What text entry of value controls asks of the dialogs: the "ValueByText" edit dialog shown
// near the pointer without a modal loop, the non-modal edit dialog of a maximum value, and
// lifting the GUI's cursor override while they open. The edit dialogs give it
// (DialogTextEntryService, gui/dialogs/edit_dialog.h), which the GUI start installs as the
// built-in service; tests may install another. GUI thread.

#include <functional>
#include <memory>

#include "core/base/ystring.h"

namespace veltrane::inline core {
class CharacterFilter;
}

namespace veltrane::inline gui {

class YControl;

class TextEntryService {
public:
    virtual ~TextEntryService() = default;
    /// While lifted, the control under the pointer shows its own cursor; restored with false.
    virtual void LiftCursorOverride(bool lift) = 0;
    /// The dialog "ValueByText" (parent `owner`, one edit line with the filter) placed near the
    /// pointer and shown without a modal loop; its text result calls `result`. The caller owns
    /// the dialog.
    virtual std::unique_ptr<YControl> OpenValueDialog(YControl& owner, const YString& title, const YString& text,
                                                      const CharacterFilter& filter,
                                                      std::function<void(const YString&)> result) = 0;
    /// A non-modal edit dialog; the caller owns it.
    virtual std::unique_ptr<YControl> OpenEditDialogNonModal(YControl& owner, const YString& title, const YString& text,
                                                             const CharacterFilter& filter,
                                                             std::function<void(const YString&)> result) = 0;
};

/// Borrowed; null goes back to the built-in service.
void SetTextEntryService(TextEntryService* service);
TextEntryService* GetTextEntryService();
/// The built-in service (the edit dialogs'), borrowed; while none is installed a value control
/// offers no text entry.
void SetBuiltInTextEntryService(TextEntryService* service);

}  // namespace veltrane::inline gui
