/*
 * Holds the text, cursor and selection of an edit and turns mouse, key, clipboard, menu and
 * on-screen keyboard input into changes of them. OnEvent receives the input and hands key presses
 * to OnKeyDown; typed characters arrive separately and go through the filter to InsertChar. Edits
 * by the user end by rebuilding the line table with WrapLines, scrolling to the cursor and posting
 * the change event, whereas setters such as SetText post none. The on-screen keyboard works on a
 * second edit, whose contents are copied back when its window closes.
 */
#include "gui/widgets/text/edit.h"

#include <algorithm>
#include <atomic>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/text/base_letter.h"
#include "graphics/font/font.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/values/standard_name_lists.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/keyboard_edit_services.h"
#include "gui/widgets/text/virtual_keyboard.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/widget_xml.h"
#include "gui/control/clipboard.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kContentHScrollBar = 15;
constexpr int32_t kContentVScrollBar = 16;
constexpr int32_t kCursorIBeam = 3;
constexpr int32_t kScrollBarThickness = 16;

// Borrowed and never deleted here, so an installed service has to stay alive until it is replaced.
// Null means the built-in services, which Services() picks so that its callers need no null check.
std::atomic<EditServices*> g_services{nullptr};

int32_t IconNumber(const char* name) { return StdIconNames().Find(YString(name)); }

// Decides how far a double click selects. Digits and letters whose folded form is A to Z count, an
// underscore does not: in "size_2" a double click on the "z" selects "size".
bool IsWordCharacter(char16_t c) {
    const char16_t base = FoldToBaseLetter(c);
    return (base >= u'A' && base <= u'Z') || (base >= u'a' && base <= u'z') || (c >= u'0' && c <= u'9');
}

bool SameAfterFolding(const YString& a, const YString& b) {
    if (a.Length() != b.Length()) return false;
    for (int32_t i = 0; i < a.Length(); ++i) {
        if (FoldToBaseLetter(a[i]) != FoldToBaseLetter(b[i])) return false;
    }
    return true;
}

}  // namespace

void SetEditServices(EditServices* services) { g_services.store(services); }
EditServices* GetEditServices() { return g_services.load(); }

namespace {
/// The installed services, else the built-in keyboard with errors to the error hook.
EditServices& Services() {
    EditServices* services = GetEditServices();
    return services != nullptr ? *services : BuiltInEditServices();
}
}  // namespace

// ---- The stand-in scroll bar

YEditScrollBar::YEditScrollBar(YControl* parent, const YString& name, bool vertical) : YControl(parent, name) {
    SetContentType(vertical ? kContentVScrollBar : kContentHScrollBar);
    tabStop = false;
    layoutRatioX = vertical ? 0 : 100;
    layoutRatioY = vertical ? 100 : 0;
}

// Raises no change event, since the caller already knows the new position. The values are stored
// unclamped. With minimum 0 the bar is enabled once there is more than a page: maximum 9 with page
// 10 disables it, maximum 10 enables it.
void YEditScrollBar::SetRangeQuietly(int32_t min, int32_t max, int32_t pageSize, int32_t pos) {
    minimum = min, maximum = max, page = pageSize, position = pos;
    SetEnabled(maximum >= page);
}

bool YEditScrollBar::OnEvent(InputEvent& event) {
    if (event.kind != InputEvent::kWheel) return YControl::OnEvent(event);
    // The last start that still fills a page. It is kept at minimum or above because std::clamp
    // needs its lower bound not to exceed the upper one.
    const int32_t top = std::max(minimum, maximum + 1 - page);
    // One wheel notch of 120 moves three units against its sign: position 10 becomes 7, and -120
    // makes it 13 if the range allows.
    const int32_t moved = std::clamp(position - 3 * event.wheelDelta / 120, minimum, top);
    if (moved != position) {
        position = moved;
        gui::ExecuteOnChange(*this);
    }
    // Taken even when the bar is already at its end, so the wheel does not start to scroll a
    // control further out.
    return true;
}

void YEditScrollBar::GetContentSize(int32_t& width, int32_t& height) {
    width = kScrollBarThickness;
    height = kScrollBarThickness;
}

// ---- Construction

YEdit::YEdit(YControl* parent, const YString& name, const YString& text, bool keyButton)
    : YControl(parent, name), text_(text), filter_(&TheAnyTextFilter()) {
    SetContentType(kEdit);
    showFocus = true;
    // What the user typed, and the paths an edit shows, keep their case: on Linux a path's
    // case is part of the name.
    styleFlags.upperCase = false;
    layoutRatioY = 0;
    // Both bars exist from the start but hidden, and they share one handler. They are docked
    // before the Key button, and a derived class such as YComboEdit docks its own button after
    // that.
    vBar_ = new YEditScrollBar(this, YString("VScrollBar"), true);
    hBar_ = new YEditScrollBar(this, YString("HScrollBar"), false);
    vBar_->OnChange.Connect(this, &YEdit::OnScrollBar);
    hBar_->OnChange.Connect(this, &YEdit::OnScrollBar);
    vBar_->SetVisible(false);
    hBar_->SetVisible(false);
    AppendLayout<YSideLayout>(*this, 1).AddControl(*vBar_);
    AppendLayout<YSideLayout>(*this, 3).AddControl(*hBar_);
    // The edit inside the keyboard window is built without this button, so it cannot open a
    // keyboard of its own. Code that uses keyButton_ therefore has to test it for null.
    if (keyButton) {
        const std::span<const uint8_t> mask = KeyboardSymbolBlock(KeyboardSymbol::kKeyButton);
        pictogram_.LoadFromMemory(mask.data(), static_cast<int64_t>(mask.size()), false);
        keyButton_ = new YButton(this, YString("Key"), YCaptionRef::FromMask(&pictogram_, 0));
        keyButton_->SetContentType(kNoBackground);
        keyButton_->clickEvent.Connect(this, &YEdit::OpenKeyboard);
        keyButton_->layoutRatioX = 0;
        AppendLayout<YSideLayout>(*this, 1).AddControl(*keyButton_);
    }
}

// The keyboard window is created under the root container, not under this edit, so it has to be
// deleted here. The caret timer is stopped as well, so that it does not fire for a deleted edit.
YEdit::~YEdit() {
    CloseKeyboardWindow();
    Stop();
}

void YEdit::MakeMultiLine() {
    flags |= kMultiLine;
    layoutRatioY = 100;
    contentLines = 5;
}

// ---- Setters

void YEdit::SetText(const YString& text) {
    if (SameAfterFolding(text, text_)) return;
    text_ = text;
    // The cursor is brought inside the new text before the lines are rebuilt. The selection is
    // dropped, as its indexes belong to the old text. No change event is posted: a caller that
    // wants one posts it, as the Clear command does.
    cursor_ = std::min(cursor_, text_.Length());
    WrapLines();
    selectionEnd_ = kNoSelection;
    anchor_ = cursor_;
    Invalidate();
}

// The position may equal the length, which is the place after the last character. The selection is
// left alone; EndMove is the call that moves both.
void YEdit::SetCursor(int32_t position) {
    position = std::clamp(position, 0, text_.Length());
    if (position == cursor_) return;
    cursor_ = position;
    Invalidate();
}

// Stores both ends as given, even beyond the text or with end before anchor. "Select all" relies
// on this by passing 0x7fffffff; SelectedSpan orders and clamps the ends when they are used.
void YEdit::SetSelection(int32_t anchor, int32_t end) {
    if (anchor == anchor_ && end == selectionEnd_) return;
    anchor_ = anchor;
    selectionEnd_ = end;
    Invalidate();
}

// Both results are inclusive indexes: in "hello", anchor 1 and end 4 give 1 and 3, while
// SelectedSpan gives 1 and 4 with the end excluded. Whether there is a selection at all is not
// checked here.
std::pair<int32_t, int32_t> YEdit::GetSelectionRange() const {
    const int32_t top = text_.Length() - 1;
    return {std::min(std::min(anchor_, selectionEnd_), top), std::min(std::max(anchor_, selectionEnd_) - 1, top)};
}

// The form used for editing: begin included, end excluded, both inside the text and never
// reversed, so end minus begin can serve as a length. Without a selection both are the cursor.
std::pair<int32_t, int32_t> YEdit::SelectedSpan() const {
    if (!HasSelection()) return {cursor_, cursor_};
    const int32_t length = text_.Length();
    const int32_t begin = std::clamp(std::min(anchor_, selectionEnd_), 0, length);
    return {begin, std::clamp(std::max(anchor_, selectionEnd_), begin, length)};
}

YString YEdit::GetDisplayText() const {
    if (!MaskInEffect()) return text_;
    YString masked;
    // One mask character per text unit, so an index into the shown text is also valid in text_.
    masked.AppendRepeated(maskChar, text_.Length());
    return masked;
}

void YEdit::SetReadOnly(bool readOnly) {
    flags = readOnly ? (flags | kReadOnly) : (flags & ~kReadOnly);
    // The Key button is hidden while the edit is read-only. Visibility equal to readOnly means the
    // button is in the wrong state, so it is switched only when needed.
    if (keyButton_ != nullptr && keyButton_->IsVisible() == readOnly) keyButton_->SetVisible(!readOnly);
}

void YEdit::SetMaxLength(int32_t n) {
    if (n == maxLength_) return;
    maxLength_ = n;
    if (text_.Length() > n) {
        // A negative limit cuts the text to nothing, as 0 does. The cut posts no change event.
        text_ = text_.Substring(0, std::max(n, 0));
        cursor_ = std::min(cursor_, text_.Length());
        WrapLines();  // the old line table would reach past the shorter text
    }
    Invalidate();
}

void YEdit::SetFilter(const CharacterFilter& filter) {
    if (&filter == filter_) return;
    // Only the address is kept, so the filter object has to outlive its use by this edit. Text
    // already present is not checked again; the filter applies to characters typed or pasted
    // later.
    filter_ = &filter;
    YControl* window = TopWindow();
    if (window == nullptr || !window->LayoutEnabled()) return;
    if (window == this) {
        LayoutWindow();
    } else if (IsVisible()) {
        Invalidate();
        ArrangeTree();
    }
}

void YEdit::SetWrapLines(bool wrap) {
    if (((flags & kWrapLines) != 0) == wrap) return;
    flags = wrap ? (flags | kWrapLines) : (flags & ~kWrapLines);
    YControl* window = TopWindow();
    // Before the window is laid out only the flag changes, and the lines are not rebuilt here.
    if (window != nullptr && window->LayoutEnabled()) {
        WrapLines();
        Invalidate();
    }
}

// Used in both directions: OpenKeyboard fills the keyboard's edit with it and OnKeyboardClosed
// brings the result back. SetText comes first because it resets the selection and clamps the
// cursor; the assignments after it would otherwise be lost.
void YEdit::CopySettingsTo(YEdit& other) {
    other.SetText(text_);
    other.SetFont(FontIndexValue());
    other.cursor_ = cursor_;
    other.anchor_ = anchor_;
    other.selectionEnd_ = selectionEnd_;
    other.maxLength_ = maxLength_;
    other.filter_ = filter_;
    other.maskChar = maskChar;
    other.contentLines = contentLines;
    // Only these three flags are replaced. Read-only stays as the other edit has it, and line
    // wrapping goes through its setter below so that the lines are rebuilt.
    other.flags = (other.flags & ~(kMultiLine | kCenterText | kClipboardKeys)) |
                  (flags & (kMultiLine | kCenterText | kClipboardKeys));
    other.SetWrapLines((flags & kWrapLines) != 0);
    other.SetMinimalSize(MinWidth(), other.MinHeight());
}

// ---- Definitions, help and state

void YEdit::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    using widgetxml::Find;
    if (YVariant* v = Find(element, "wraplines")) SetWrapLines(v->ToBool());
    if (YVariant* v = Find(element, "readonly")) SetReadOnly(v->ToBool());
    if (YVariant* v = Find(element, "multiline")) flags = v->ToBool() ? (flags | kMultiLine) : (flags & ~kMultiLine);
    if (YVariant* v = Find(element, "centertext")) flags = v->ToBool() ? (flags | kCenterText) : (flags & ~kCenterText);
    if (YVariant* v = Find(element, "maxlength")) SetMaxLength(v->ToInt());
    // The text comes before the cursor and the selection: SetCursor clamps to the text's length,
    // and SetText would clear a selection read earlier.
    if (YVariant* v = Find(element, "text")) SetText(v->ToString());
    if (YVariant* v = Find(element, "cursorpos")) SetCursor(v->ToInt());
    if (YVariant* v = Find(element, "showchar")) {
        const YString mask = v->ToString();
        // Only the first character counts: "*#" masks with "*". An empty value leaves the mask as
        // it is.
        if (!mask.IsEmpty()) maskChar = mask[0];
    }
    const int32_t anchor = anchor_, end = selectionEnd_;
    if (YVariant* v = Find(element, "selectionstart")) anchor_ = v->ToInt();
    if (YVariant* v = Find(element, "selectionend")) selectionEnd_ = v->ToInt();
    if (anchor != anchor_ || end != selectionEnd_) Invalidate();
    if (YVariant* v = Find(element, "filter")) SetFilter(CharacterFilterForAttribute(v->ToString()));
}

void YEdit::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Edit"));
    widgetxml::SetText(node, "control",
                       YString("Edit control provides a standard way to specify any kind of text or numeric string. "
                               "It can have a limited length or a limited set of allowed characters."));
    static const char* const kItems[] = {
        "<control>Shift+arrows/Home/End</control> modifies selection.",
        "<control>Ctrl+C</control> copies the selected text to the system clipboard.",
        "<control>Ctrl+V</control> pastes text from the system clipboard replacing the selected text or inserting "
        "it at the current cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulation character. This combination is provided because the Tab "
        "key alone moves the keyboard focus to the next control.",
    };
    for (const char* item : kItems) node.AddChild(YString("controlitem"))->Value().SetText(YString(item));
}

bool YEdit::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    // A masked field holds a secret: it never goes into a state file.
    if (maskChar == 0) widgetxml::SetText(node, "text", text_);
    return true;
}

void YEdit::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    // SaveState writes no text for a masked edit, so after loading such a state the field keeps
    // what it held.
    if (YVariant* v = widgetxml::Find(node, "text")) {
        text_ = v->ToString();
        // The line table and the cursor must not reach past the new text until the next
        // arrangement.
        cursor_ = std::min(cursor_, text_.Length());
        WrapLines();
    }
    // Once, with the text in place: a listener reads what the field now holds.
    RaiseStateLoaded();
}

int32_t YEdit::HitTestFrame(YPixelPoint) { return kCursorIBeam; }

// ---- Editing

void YEdit::InsertChar(char16_t c) {
    // The selection goes first, which puts the cursor where the character belongs. Neither filter_
    // nor maxLength_ is looked at here; the kCharacter case tests both before it calls.
    if (HasSelection()) DeleteSelection();
    const int32_t at = std::min(cursor_, text_.Length());
    text_.InsertUnits(at, &c, 1);
    cursor_ = at + 1;
    anchor_ = cursor_;
    WrapLines();
    ScrollCursorIntoView();
    Invalidate();
    PostOnChange();
}

// Removes the selected span and leaves the cursor at its start. The change event is left to the
// caller, so that replacing a selection by typing posts one event instead of two.
void YEdit::DeleteSelection() {
    if (!HasSelection()) return;
    const auto [begin, end] = SelectedSpan();
    text_.Delete(begin, end - begin);
    cursor_ = -1;  // SetCursor always lands and repaints
    SetCursor(begin);
    selectionEnd_ = kNoSelection;
    anchor_ = cursor_;
    Invalidate();
    WrapLines();
}

void YEdit::ReportClipboardError(const YString& message) { Services().ShowErrorMessage(*this, message); }

// True only when the text has reached the clipboard, which Cut needs to know before it deletes
// anything. Masked text is refused, since a copy would reveal it.
bool YEdit::CopySelection() {
    if (!HasSelection() || MaskInEffect()) return false;
    const auto [begin, end] = SelectedSpan();
    try {
        YClipboard::SetText(text_.Substring(begin, end - begin));
        return true;
    } catch (const YException& e) {
        ReportClipboardError(e.Message());
        return false;
    }
}

void YEdit::CopyToClipboard() { CopySelection(); }

void YEdit::PasteFromClipboard() {
    YString t;
    try {
        t = YClipboard::GetText();
    } catch (const YException& e) {
        ReportClipboardError(e.Message());
        return;
    }
    if (t.Length() > kMaxPaste) t = t.Substring(0, kMaxPaste);
    // Deleted only after the clipboard was read, so a failed read costs the user nothing, and
    // before the room is measured, so the replaced text makes space for the new.
    if (HasSelection()) DeleteSelection();
    if (text_.Length() >= maxLength_) return;
    const CharacterFilter& filter = *filter_;
    const bool single = !IsMultiLine();
    YString kept;
    kept.Reserve(t.Length());
    for (int32_t i = 0; i < t.Length(); ++i) {
        char16_t c = t[i];
        // A single-line edit turns line breaks and tabs into spaces before the filter sees them:
        // "a", line break, "b" becomes "a b" if the filter accepts a space.
        if (single && c <= 32) c = u' ';
        if (filter.Accept(c)) kept.AppendChar(c);
    }
    // With a limit of 10 and 8 characters present there is room for 2, so pasting "abc" inserts
    // "ab".
    const int32_t room = maxLength_ - text_.Length();
    if (kept.Length() > room) kept = kept.Substring(0, room);
    const int32_t at = std::min(cursor_, text_.Length());
    text_.Insert(at, kept);
    cursor_ = at;
    SetCursor(at + kept.Length());
    anchor_ = cursor_;
    WrapLines();
    ScrollCursorIntoView();
    Invalidate();
    PostOnChange();
}

// The numbers are those OpenContextMenu gives its items; the two have to change together.
void YEdit::OnMenuCommand(int32_t command) {
    switch (command) {
        case 0: CopyToClipboard(); break;
        case 1: PasteFromClipboard(); break;
        case 2:
            // The selection goes only once it is safely on the clipboard.
            if (!CopySelection()) break;
            DeleteSelection();
            Invalidate();
            PostOnChange();
            break;
        case 3:
            SetText(YString());
            Invalidate();
            PostOnChange();
            break;
        case 4: SetSelection(0, 0x7fffffff); break;
        default: break;
    }
}

void YEdit::OpenContextMenu() {
    WidgetMenuService* service = GetWidgetMenuService();
    if (service == nullptr) return;
    // The flag that allows Ctrl+C and Ctrl+V also decides whether Copy and Paste are enabled in
    // the menu.
    const bool keys = (flags & kClipboardKeys) != 0;
    const bool selected = HasSelection() && !MaskInEffect();
    std::vector<WidgetMenuItem> items;
    auto add = [&items](const char* caption, const char* icon, int32_t command, bool enabled) {
        WidgetMenuItem item;
        item.caption = YString(caption);
        item.icon = IconNumber(icon);
        item.command = command;
        item.enabled = enabled;
        items.push_back(item);
    };
    add("Copy", "clipboardcopy", 0, keys && selected);
    if (!IsReadOnly()) {
        add("Paste", "clipboardpaste", 1, keys);
        add("Cut", "delete", 2, selected);
        add("Clear", "eraser", 3, !text_.IsEmpty());
    }
    add("Select all", "selector", 4, true);
    // The callback holds a bare pointer to this edit, so it must not run after the edit is
    // deleted.
    service->OpenMenu(*this, YString("Menu"), std::move(items), [this](int32_t command) { OnMenuCommand(command); });
}

// ---- Input

void YEdit::EndEdit() {
    if (HasSelection()) Invalidate();
    selectionEnd_ = kNoSelection;
    anchor_ = cursor_;
    // The lines are rebuilt before scrolling because the cursor's line is an index into that
    // table.
    WrapLines();
    ScrollCursorIntoView();
    Invalidate();
    PostOnChange();
}

// Common end of the cursor moves. With shift the anchor stays and the selection's end follows the
// cursor: from 3, two steps right select 3 to 5. Without shift the anchor moves along, so a later
// shift move starts from the new place.
void YEdit::EndMove(int32_t position, bool shift) {
    SetCursor(position);
    if (shift) {
        if (selectionEnd_ != cursor_) Invalidate();
        selectionEnd_ = cursor_;
    } else {
        if (HasSelection()) Invalidate();
        selectionEnd_ = kNoSelection;
        anchor_ = cursor_;
    }
    ScrollCursorIntoView();
}

bool YEdit::OnEvent(InputEvent& event) {
    // Event coordinates are relative to the window, while CharIndexAt is given a point relative to
    // this edit.
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    const bool shift = (event.modifiers & InputEvent::kShift) != 0;
    switch (event.kind) {
        case InputEvent::kLeftDown:
            StartCaret();
            EndMove(CharIndexAt(at.x, at.y), shift);
            return true;
        case InputEvent::kMove:
            // Only a drag with the left button selects. The anchor was set by the press, so just
            // the end follows the pointer.
            if (!pressedLeft) return YControl::OnEvent(event);
            SetCursor(CharIndexAt(at.x, at.y));
            if (selectionEnd_ != cursor_) Invalidate();
            selectionEnd_ = cursor_;
            ScrollCursorIntoView();
            return true;
        case InputEvent::kLeftDoubleClick: {
            SetCursor(CharIndexAt(at.x, at.y));
            // The span grows both ways from the clicked place: in "one two" with the cursor at 5
            // it becomes 4 to 7. The cursor itself stays where the click put it.
            int32_t a = cursor_, e = cursor_;
            while (a > 0 && IsWordCharacter(text_[a - 1])) --a;
            while (e < text_.Length() && IsWordCharacter(text_[e])) ++e;
            anchor_ = a;
            selectionEnd_ = e;
            ScrollCursorIntoView();
            Invalidate();
            return true;
        }
        case InputEvent::kRightDown: return true;
        case InputEvent::kRightUp: OpenContextMenu(); return true;
        case InputEvent::kWheel:
            // The plain wheel scrolls a multi-line edit through its vertical bar, whose change
            // event leads back to OnScrollBar. A wheel with a modifier, or over a single line,
            // goes to YControl.
            if ((event.modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift)) != 0 || !IsMultiLine())
                return YControl::OnEvent(event);
            return YControl::SendEvent(vBar_, event);
        case InputEvent::kKeyDown: return OnKeyDown(event);
        case InputEvent::kKeyUp:
            if (IsReadOnly()) return YControl::OnEvent(event);
            switch (event.key) {
                // A release follows its press: Enter is kept when it made a new line or has
                // listeners, else YControl gets it.
                case VKey::kEnter: return IsMultiLine() || OnEnter.ListenerCount() > 0 ? true : YControl::OnEvent(event);
                case VKey::kEscape: return YControl::OnEvent(event);
                case VKey::kUp:
                case VKey::kDown: return IsMultiLine() ? true : YControl::OnEvent(event);
                case VKey::kF1:
                    if (WidgetMenuService* service = GetWidgetMenuService())
                        service->ShowHelpWindow(TopWindow() != nullptr ? *TopWindow() : *this);
                    return true;
                default: return true;
            }
        case InputEvent::kCharacter:
            // Control characters below 32 are not inserted this way; Tab and Enter come through
            // OnKeyDown. One text unit holds at most 0xFFFF. A rejected character still counts as
            // handled.
            if (!IsReadOnly() && event.character >= 32 && event.character <= 0xFFFF && text_.Length() < maxLength_ &&
                filter_->Accept(static_cast<char16_t>(event.character)))
                InsertChar(static_cast<char16_t>(event.character));
            return true;
        case InputEvent::kFocusGained: StartCaret(); return YControl::OnEvent(event);
        case InputEvent::kFocusLost:
            // The caret is hidden and its timer rests until a click or a new focus calls
            // StartCaret.
            caretPhase_ = false;
            Invalidate();
            YTimer::Stop();
            return YControl::OnEvent(event);
        default: return YControl::OnEvent(event);
    }
}

bool YEdit::OnKeyDown(InputEvent& event) {
    // Other modifier bits are masked out, so ctrlOnly means Ctrl without Alt or Shift: Ctrl+Alt+V
    // does not paste. The looser ctrl serves the arrows, where Ctrl+Shift+Left has to select by
    // words.
    const uint8_t held = event.modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift);
    const bool ctrlOnly = held == InputEvent::kCtrl;
    const bool ctrl = (event.modifiers & InputEvent::kCtrl) != 0;
    const bool shift = (event.modifiers & InputEvent::kShift) != 0;
    const bool readOnly = IsReadOnly();
    const int32_t length = text_.Length();
    // The target position of a line move, by the width before the cursor on its line.
    auto lineTarget = [this](int32_t target) {
        // Keeps the horizontal place across lines: with characters 8 wide, a cursor after 4 of
        // them is at 32, and the target line gives as many characters as fit into 32. A shorter
        // line gives its end. lines_ must not be empty.
        const EditLine& from = lines_[GetCursorLine()];
        int32_t w = 0;
        YFont& font = EditFont();
        for (int32_t i = from.start; i < std::min(cursor_, from.start + from.length); ++i) w += font.CharWidth(text_[i]);
        const EditLine& to = lines_[target];
        return to.start + font.GetFittingCharCount(text_.Substring(to.start, to.length), w, nullptr);
    };
    switch (event.key) {
        case VKey::kBackspace:
            if (readOnly) return YControl::OnEvent(event);
            if (HasSelection()) {
                DeleteSelection();
            } else if (cursor_ >= 1) {
                --cursor_;
                text_.Delete(cursor_, 1);
            }
            EndEdit();
            return true;
        case VKey::kTab:
            if (readOnly || !ctrl) return YControl::OnEvent(event);
            InsertChar(u'\t');
            return true;
        case VKey::kEnter:
            if (readOnly) return YControl::OnEvent(event);
            if (IsMultiLine()) {
                InsertChar(u'\n');
                return true;
            }
            {
                YControlEventArgs args;
                args.sender = this;
                // In a single line Enter goes to the listeners through the event queue; if Post
                // returns false, YControl gets the key.
                return OnEnter.Post(&GlobalEventQueue(), args) ? true : YControl::OnEvent(event);
            }
        case VKey::kEscape: return YControl::OnEvent(event);
        case VKey::kPageUp:
        case VKey::kPageDown:
        case VKey::kUp:
        case VKey::kDown: {
            if (!IsMultiLine() || lines_.empty()) return YControl::OnEvent(event);
            const int32_t i = GetCursorLine();
            const int32_t last = static_cast<int32_t>(lines_.size()) - 1;
            const bool up = event.key == VKey::kPageUp || event.key == VKey::kUp;
            // On the first or last line the key is taken without moving, so it does not leave the
            // edit.
            if (up ? i < 1 : i >= last) return true;
            // A page is the number of visible lines, but at least 1, so that the key still moves
            // when that number is 0.
            const int32_t step = event.key == VKey::kUp || event.key == VKey::kDown ? 1 : std::max(visibleLines_, 1);
            EndMove(lineTarget(up ? std::max(i - step, 0) : std::min(last, i + step)), shift);
            return true;
        }
        case VKey::kEnd:
        case VKey::kHome: {
            int32_t position = event.key == VKey::kHome ? 0 : length;
            if (IsMultiLine() && !lines_.empty()) {
                const EditLine& line = lines_[GetCursorLine()];
                position = event.key == VKey::kHome ? line.start : line.start + line.length;
            }
            EndMove(position, shift);
            return true;
        }
        case VKey::kLeft:
        case VKey::kRight: {
            const bool left = event.key == VKey::kLeft;
            // May be -1 or one past the end; SetCursor clamps it.
            int32_t position = left ? cursor_ - 1 : cursor_ + 1;
            if (ctrl && left) {
                position = 0;
                // Looks back for the nearest place that follows a space or control character: in
                // "one two" from 7 it stops at 4. Without one, the cursor goes to 0.
                for (int32_t p = cursor_ - 1; p >= 1; --p) {
                    if (text_[p - 1] <= 32) {
                        position = p;
                        break;
                    }
                }
            } else if (ctrl) {
                position = std::max(length, cursor_ + 1);
                // Going right stops before the next space: in "one two" from 0 at 3, then from 3
                // at the end, 7.
                for (int32_t p = cursor_ + 1; p < length; ++p) {
                    if (text_[p] <= 32) {
                        position = p;
                        break;
                    }
                }
            }
            // Leaving a selection without shift goes to its edge instead of one step on: with 2 to
            // 5 selected, Left gives 2 and Right gives 5, wherever the cursor was.
            if (!shift && HasSelection()) {
                position = left ? std::min(anchor_, selectionEnd_) : std::max(anchor_, selectionEnd_);
            }
            EndMove(position, shift);
            return true;
        }
        case VKey::kDelete:
            if (readOnly) return YControl::OnEvent(event);
            if (HasSelection()) DeleteSelection();
            else if (cursor_ < length) text_.Delete(cursor_, 1);
            EndEdit();
            return true;
        case VKey::kA:
            // Moves the cursor to the end, unlike the menu's "Select all", which leaves it in
            // place. A plain A is also taken here, as its letter arrives as a kCharacter event.
            if (ctrlOnly) {
                anchor_ = 0;
                cursor_ = length;
                selectionEnd_ = cursor_;
                Invalidate();
            }
            return true;
        case VKey::kC:
            if (ctrlOnly && (flags & kClipboardKeys)) CopyToClipboard();
            return true;
        case VKey::kV:
            if (!readOnly && (flags & kClipboardKeys) && ctrlOnly) PasteFromClipboard();
            return true;
        default: return readOnly ? YControl::OnEvent(event) : true;
    }
}

// ---- The on-screen keyboard

YControl* YEdit::CreateKeyboard(YControl* parent) {
    // This edit is passed as the keyboard's target, whereas OpenKeyboard passes null and places an
    // edit of its own in the window.
    return Services().CreateKeyboard(*parent, YString("Keyboard"), *filter_, IsMultiLine(), this);
}

void YEdit::OpenKeyboard(YEventArgs32B&) {
    EditServices* services = &Services();
    // At most one keyboard window per edit: an earlier one is deleted before the pointers are set
    // anew.
    CloseKeyboardWindow();
    YControl* root = GuiContext().rootContainer;
    if (root == nullptr) return;
    keyboard_ = services->CreateKeyboard(*root, YString("Keyboard"), *filter_, IsMultiLine(), nullptr);
    keyboard_->SetContentType(kWindow);
    // Connected right after creation, so that both pointers are cleared if the window is deleted
    // by someone else.
    keyboard_->OnDestroy.Connect(this, &YEdit::OnKeyboardDestroyed);
    keyboardEdit_ = new YEdit(keyboard_, YString("Edit"), text_, false);
    CopySettingsTo(*keyboardEdit_);
    keyboardEdit_->layoutRatioY = IsMultiLine() ? 100 : 0;
    services->PlaceEdit(*keyboard_, *keyboardEdit_);
    auto* close = new YButton(keyboard_, YString("Close"), YCaptionRef(YString("Close"), 25));
    close->modalValue = 2;
    services->AddToButtonRow(*keyboard_, *close);
    keyboard_->CreateWindow(this, YString("Keyboard"), 0, 0, 0, 0);
    keyboard_->LayoutWindow();
    keyboard_->PopupAtCursor(nullptr, false);
    keyboard_->OnClose.Connect(this, &YEdit::OnKeyboardClosed);
    keyboardEdit_->SetFocus();
    // Returns while the window is still open, so nothing may be read from it here; the text comes
    // back in OnKeyboardClosed.
    keyboard_->ShowModalAsync();
}

// The pointers are cleared before the delete, so a handler that runs meanwhile finds null rather
// than a window half destroyed. Calling it without a window does nothing.
void YEdit::CloseKeyboardWindow() {
    YControl* keyboard = keyboard_;
    keyboard_ = nullptr;
    keyboardEdit_ = nullptr;
    delete keyboard;
}

void YEdit::OnKeyboardDestroyed(YEventArgs24&) {
    keyboard_ = nullptr;
    keyboardEdit_ = nullptr;
}

void YEdit::OnKeyboardClosed(YEventArgs24&) {
    // The contents are taken back whatever way the window was closed. Then the change event and
    // OnEnter are posted, so listeners treat the entry as if it had been finished with Enter.
    if (keyboardEdit_ != nullptr) keyboardEdit_->CopySettingsTo(*this);
    PostOnChange();
    YControlEventArgs args;
    args.sender = this;
    OnEnter.Post(&GlobalEventQueue(), args);
}

}  // namespace veltrane::inline gui
