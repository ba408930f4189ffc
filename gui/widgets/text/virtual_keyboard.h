#pragma once
// YVirtualKeyboard: the on-screen keyboard an edit field opens for touch use. A window of key
// buttons (letters, number pad, editing keys and a folded symbols panel) that hands its target
// the same character and key records a physical keyboard would, so the target needs no code of
// its own for it. Keys the target's character filter rejects are disabled; letters follow the
// capitals mode (automatic sentence capitals, caps lock or none). GUI thread.

#include <cstdint>
#include <functional>
#include <span>

#include "core/events/event.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/alpha_mask.h"
#include "gui/control/control.h"
#include "gui/widgets/basic/check_box.h"

namespace veltrane::inline core {
class CharacterFilter;
}

namespace veltrane::inline gui {

class YCheckBox;

/// What the automatic capitals read of the target: its text and where typing goes (the cursor,
/// or the first character of the selection).
struct KeyboardTargetText {
    YString text;
    int32_t position = 0;
};

class YVirtualKeyboard : public YControl {
public:
    using TargetTextFn = std::function<KeyboardTargetText()>;

    /// Builds every key panel (content type "empty"). `filter` (may be null: every key is
    /// offered) is borrowed for the construction only; `withTabAndEnter` (a multi-line target)
    /// adds the Tab and Enter keys and puts the key panels just above the button row. The opener
    /// adds the display edit to displayLayout and its window buttons to buttonLayout.
    YVirtualKeyboard(YControl* parent, const YString& name, const CharacterFilter* filter, bool withTabAndEnter);
    ~YVirtualKeyboard() override;

    /// The control that receives the keys (null: none) and how to read its text for the automatic
    /// capitals (empty: the text counts as empty). The keyboard notices the target's destruction.
    void SetTarget(YControl* target, TargetTextFn text = {});
    YControl* Target() const { return target_; }

    /// A character key's click (the key's tag-0 attachment is its character): the capitals rule,
    /// then a character record (15) to the target.
    void OnCharacterKey(YEventArgs32B& args);
    /// An editing key's click (tag 0 is its key code): key down (13) then key up (14) to the
    /// target; Tab carries Ctrl so that the target inserts a tabulation character.
    void OnSpecialKey(YEventArgs32B& args);
    /// The character a key gives in the current capitals mode and target text.
    uint32_t ApplyCapitals(uint32_t key) const;

    uint8_t autoCaps = 1;  // bound to " Auto Caps "
    uint8_t capsLock = 0;  // bound to " Caps Lock "
    YRadioGroup capsGroup;
    YAlphaMask enterMask;              // 24 x 12, the Enter key's symbol
    YAlphaMask backspaceMask;          // 20 x 5, the Backspace key's symbol
    YLayout* displayLayout = nullptr;  // borrowed from the own layouts
    YLayout* buttonLayout = nullptr;

private:
    void OnTargetDestroyed(YEventArgs24& args);
    void SendToTarget(InputEvent& event);
    InputEvent MakeRecord(int32_t kind) const;

    YControl* target_ = nullptr;
    TargetTextFn targetText_;
};

/// Appends a row of character keys to the parent's last layout: a container "ButtonLine" kept
/// `leftIndent` and `rightIndent` pixels from the sides, with one key per character (font 5, not
/// a tab stop) whose clicks go to the receiver; keys the filter (may be null) rejects are
/// disabled. The parent must have a layout.
void ButtonLine(YVirtualKeyboard& receiver, YControl& parent, const char* characters, const CharacterFilter* filter,
                int32_t leftIndent, int32_t rightIndent);

/// The keyboard's drawn symbols as stored "MASK" blocks (YAlphaMask::LoadFromMemory, plain):
/// the Enter arrow (24 x 12), the Backspace arrow (20 x 5) and the pictogram of an edit field's
/// "Key" button (19 x 11). Built once; any thread.
enum class KeyboardSymbol { kEnter, kBackspace, kKeyButton };
std::span<const uint8_t> KeyboardSymbolBlock(KeyboardSymbol symbol);

}  // namespace veltrane::inline gui
