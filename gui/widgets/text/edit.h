#pragma once
// YEdit: the text-entry control, single-line ("edit") or multi-line ("multilineedit"). It keeps
// its own text, cursor and selection, cuts the text into lines itself (edit_layout.cpp), paints
// through the drawer, owns a vertical and a horizontal scroll bar, offers a context menu with the
// clipboard commands and can carry a "Key" button that opens the on-screen keyboard. Every edit
// the user makes posts the change event to the global pending-event queue; setters post nothing.
// GUI thread only.
//
// The on-screen keyboard and the error box come through EditServices (built in: YVirtualKeyboard
// and the error hook; the dialogs install their own); the scroll bars are YEditScrollBar until
// the scroll-bar class takes their place.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/events/event.h"
#include "core/text/character_filter.h"
#include "graphics/bitmap/alpha_mask.h"
#include "gui/control/control.h"
#include "gui/control/gui_timer.h"

namespace veltrane::inline graphics {
class YFont;
}

namespace veltrane::inline gui {

class YButton;
class YEdit;

/// One line of an edit: its first character and its length (never counting a line feed).
struct EditLine {
    int32_t start = 0;
    int32_t length = 0;
};

/// The edit's scroll bar: its range, page and position, which the edit sets without a change
/// event; a wheel turn moves it by three steps and raises OnChange at once.
class YEditScrollBar : public YControl {
public:
    YEditScrollBar(YControl* parent, const YString& name, bool vertical);
    /// Stores the values; enabled exactly when maximum >= page.
    void SetRangeQuietly(int32_t minimum, int32_t maximum, int32_t page, int32_t position);
    bool OnEvent(InputEvent& event) override;
    void GetContentSize(int32_t& width, int32_t& height) override;

    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t page = 10;
    int32_t position = 0;
};

/// What the edit asks of the on-screen keyboard and the dialogs, which are built elsewhere.
class EditServices {
public:
    virtual ~EditServices() = default;
    /// An on-screen keyboard window named `name` under `parent` (which owns it), not shown, with
    /// the keys of the filter and the multi-line switch, typing into `target` (null: the edit
    /// that PlaceEdit puts into it).
    virtual YControl* CreateKeyboard(YControl& parent, const YString& name, const CharacterFilter& filter, bool multiLine,
                                     YEdit* target) = 0;
    /// Puts the edit (a child of the keyboard) into the keyboard's text area as its target.
    virtual void PlaceEdit(YControl& keyboard, YEdit& edit) = 0;
    /// Adds a button (a child of the keyboard) to the keyboard's button row.
    virtual void AddToButtonRow(YControl& keyboard, YButton& button) = 0;
    /// The modal error box owned by `owner`, with the message as caption and the default title.
    virtual void ShowErrorMessage(YControl& owner, const YString& message) = 0;
};

/// Borrowed; null goes back to the built-in services (the on-screen keyboard, the error box).
void SetEditServices(EditServices* services);
EditServices* GetEditServices();

class YEdit : public YControl, public YTimer {
public:
    enum Flags : uint8_t { kWrapLines = 1, kReadOnly = 2, kMultiLine = 4, kCenterText = 8, kClipboardKeys = 16 };
    static constexpr int32_t kNoSelection = -1;
    static constexpr int32_t kMaxPaste = 65536;
    static constexpr int32_t kCaretPeriodMs = 200;

    /// Content type edit, the scroll bars hidden and docked (vertical right, horizontal bottom),
    /// a vertical stretch of 0; with `keyButton` the "Key" button docked at the right.
    YEdit(YControl* parent, const YString& name, const YString& text, bool keyButton);
    /// Closes and deletes an open keyboard window, then stops the caret timer.
    ~YEdit() override;

    /// A multi-line edit as the type "multilineedit" makes it: stretching vertically, 5 lines.
    void MakeMultiLine();

    // ---- Control operations ----
    void ReadXml(YXmlNode& element) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetPlasticAxes() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    void GetHelp(YXmlNode& node) override;
    bool OnEvent(InputEvent& event) override;
    int32_t HitTestFrame(YPixelPoint point) override;
    /// The base state, then "text" unless a mask character hides the text.
    bool SaveState(YXmlNode& node) override;
    void LoadState(YXmlNode& node) override;
    /// The text rectangle inside `rect` (the area the docked buttons and bars leave).
    virtual YPixelRect GetTextRect(const YPixelRect& rect);
    /// The caret blink: inverts the phase and repaints at once.
    void OnTimer() override;

    // ---- Text, cursor and selection ----
    const YString& GetText() const { return text_; }
    /// Replaces the text when it differs after folding accents; cursor clamped, selection
    /// cleared, re-wrapped, repainted; no change event.
    void SetText(const YString& text);
    int32_t Cursor() const { return cursor_; }
    void SetCursor(int32_t position);
    int32_t SelectionAnchor() const { return anchor_; }
    int32_t SelectionEnd() const { return selectionEnd_; }
    bool HasSelection() const { return selectionEnd_ != kNoSelection; }
    /// Stored as given; repaints when either changed.
    void SetSelection(int32_t anchor, int32_t end);
    /// The selection as an inclusive pair, each end at most length - 1 (see edit.cpp for the
    /// empty selection).
    std::pair<int32_t, int32_t> GetSelectionRange() const;
    /// The text, or as many mask characters in a single-line edit with a mask.
    YString GetDisplayText() const;
    bool MaskInEffect() const { return maskChar != 0 && !(flags & kMultiLine); }

    // ---- Settings ----
    bool IsReadOnly() const { return (flags & kReadOnly) != 0; }
    bool IsMultiLine() const { return (flags & kMultiLine) != 0; }
    /// The Key button shows exactly when the edit is not read-only.
    void SetReadOnly(bool readOnly);
    int32_t MaxLength() const { return maxLength_; }
    /// Cuts a longer text to n characters.
    void SetMaxLength(int32_t n);
    const CharacterFilter& Filter() const { return *filter_; }
    void SetFilter(const CharacterFilter& filter);
    void SetWrapLines(bool wrap);
    /// Gives the other edit this edit's text and settings.
    void CopySettingsTo(YEdit& other);

    // ---- Editing ----
    void InsertChar(char16_t c);
    void DeleteSelection();
    void CopyToClipboard();
    void PasteFromClipboard();
    /// The context menu's commands: 0 Copy, 1 Paste, 2 Cut, 3 Clear, 4 Select all.
    void OnMenuCommand(int32_t command);

    // ---- The on-screen keyboard ----
    /// A keyboard window named "Keyboard" under `parent`, not shown, typing into this edit.
    YControl* CreateKeyboard(YControl* parent);
    /// The Key button's handler: opens the keyboard window with a copy of this edit.
    void OpenKeyboard(YEventArgs32B& args);
    void OnKeyboardClosed(YEventArgs24& args);
    YControl* KeyboardWindow() const { return keyboard_; }
    YEdit* KeyboardEdit() const { return keyboardEdit_; }

    // ---- Lines, scroll bars and the point under the mouse (edit_layout.cpp) ----
    void WrapLines();
    void UpdateScrollBars();
    void ScrollCursorIntoView();
    int32_t GetCursorLine() const;
    /// The character position at a point relative to the control.
    int32_t CharIndexAt(int32_t x, int32_t y);
    const std::vector<EditLine>& Lines() const { return lines_; }
    int32_t FirstVisibleLine() const { return firstLine_; }
    int32_t VisibleLineCount() const { return visibleLines_; }
    int32_t HorizontalScroll() const { return hScroll_; }
    bool CaretPhase() const { return caretPhase_; }
    void OnScrollBar(YEventArgs24& args);

    YEditScrollBar* VerticalBar() const { return vBar_; }
    YEditScrollBar* HorizontalBar() const { return hBar_; }
    YButton* KeyButton() const { return keyButton_; }

    int32_t textColorIndex = 0;
    uint8_t flags = kWrapLines | kClipboardKeys;
    char16_t maskChar = 0;
    int32_t contentLines = 1;

protected:
    /// The area the docked children leave in the client rectangle.
    YPixelRect FreeClientRect() const;
    /// Posts the change event; the edit ending of the key table.
    void EndEdit();
    /// The move ending: cursor, selection by Shift, scroll.
    void EndMove(int32_t position, bool shift);
    bool OnKeyDown(InputEvent& event);
    void OpenContextMenu();
    void StartCaret();
    void ReportClipboardError(const YString& message);
    /// The selected characters as [begin, end); an empty selection selects nothing, also at the
    /// end of the text.
    std::pair<int32_t, int32_t> SelectedSpan() const;
    /// Copies the selection; false when nothing went to the clipboard (error shown).
    bool CopySelection();
    void CloseKeyboardWindow();
    void OnKeyboardDestroyed(YEventArgs24& args);
    YFont& EditFont();

    YString text_;
    std::vector<EditLine> lines_;
    int32_t cursor_ = 0;
    int32_t hScroll_ = 0;
    int32_t firstLine_ = 0;
    int32_t visibleLines_ = 1;
    int32_t widestLine_ = 0;
    bool caretPhase_ = false;
    int32_t anchor_ = 0;
    int32_t selectionEnd_ = kNoSelection;
    int32_t maxLength_ = 0x7fffffff;
    const CharacterFilter* filter_;
    YEditScrollBar* vBar_ = nullptr;
    YEditScrollBar* hBar_ = nullptr;
    YAlphaMask pictogram_;
    YButton* keyButton_ = nullptr;
    YControl* keyboard_ = nullptr;  // a top-level window owned by the root container
    YEdit* keyboardEdit_ = nullptr;

public:
    // Declared last so that it is released before the texts and lines.
    /// {no queue, the edit, 0}: Enter in a single-line edit, and the keyboard's closing.
    YEvent24 OnEnter;
};

/// The line table of a text at a width, shared by the edit and its benchmark: wrapped at blanks
/// and tabs (at least one character a line) or split at line feeds only, with the widest line's
/// width when not wrapping. Never empty.
std::vector<EditLine> BuildEditLines(const YFont& font, const YString& text, int32_t width, bool wrap, int32_t* widest);

}  // namespace veltrane::inline gui
