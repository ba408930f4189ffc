/*
 * Shows the standard modal boxes and translates the modal value that ends a run into each
 * function's answer. The box functions choose the bitmap, default title, button specs, default
 * position and Escape rule, and hand them to RunBox, which creates a MessageBoxWindow, fills in
 * its buttons and runs it under the GUI lock. The window's constructor sizes the box from its text
 * and creates blank buttons, so captions and modal values have to be set before the run starts.
 * Overloads taking a plain string wrap it in a caption and forward to the caption overload.
 */
#include "gui/dialogs/message_box.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/base/lock.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/control/repaint_strategy.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/cursor_override_scope.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

namespace {

constexpr uint32_t kDefaultAnswerColour = 0xff007f1b;
constexpr uint32_t kOtherAnswerColour = 0xff7f0000;
// Zero serves as a marker: RunBox skips SetColorizeColor for it, so a spec cannot ask for a colour
// of 0.
constexpr uint32_t kKeepColour = 0;  // the button keeps its colorize colour

constexpr int32_t kMessageIconOk = 45;
constexpr int32_t kMessageIconCancel = 46;
constexpr int32_t kIconClose = 26;
constexpr int32_t kIconHelp = 30;

// In design units; the constructor scales it before comparing it with the measured text width.
constexpr int32_t kMaxDesignWidth = 800;

// What RunBox applies to one button. The position in the vector is the button's position in the
// row and is what the default index refers to.
struct ButtonSpec {
    YCaptionRef caption;
    int32_t modalValue;
    uint32_t colour;
};

ButtonSpec MessageButton(const char* text, int32_t icon, int32_t modalValue, uint32_t colour = kKeepColour) {
    return {YCaptionRef::FromTextAndStdIcon(YString(text), icon, 1), modalValue, colour};
}

// Colours an answer by whether it is the default, so callers compare each button's position with
// the default one and the tint cannot drift from the focus.
uint32_t Tint(bool isDefault) { return isDefault ? kDefaultAnswerColour : kOtherAnswerColour; }

// How a run ended. The flag is kept beside the value because closing yields 2, which a button may
// carry too.
struct RunResult {
    int32_t modalValue = 0;
    bool closeRequested = false;
};

/// Builds the box, suspends the forced cursor, gives the buttons their captions, values and
/// colours, runs the box modally on this thread and destroys it; the GUI lock is held except
/// while the run waits.
RunResult RunBox(YControl* parent, const YCaptionRef& text, int32_t bitmap, const YString& title, const char* defaultTitle,
                 const std::vector<ButtonSpec>& buttons, int32_t defaultIndex, bool escapeCloses) {
    const YCaptionRef image = MakeIconCaption(bitmap);
    const YString shownTitle = title.IsEmpty() ? YString(defaultTitle) : title;
    YWindowSystem* system = GuiContext().windowSystem;
    // The GUI lock belongs to the window system, so without one the function gives up before any
    // window is built.
    if (system == nullptr) throw YException("The GUI has no window system.", YException::kNotInitialized);
    // Taken before the box is created and declared ahead of it, so the lock also covers the box's
    // destruction, even when an exception unwinds.
    ScopedLock hold(system->GuiLock());
    // Declared before the suspension, so the cursor is restored before the box goes.
    auto box = std::make_unique<MessageBoxWindow>(parent, shownTitle, text, image, static_cast<int32_t>(buttons.size()),
                                                  defaultIndex);
    CursorOverrideScope suspension;
    // The loop follows the specs, not the window's clamped count, so there must be no more than
    // kMaxButtons of them; the callers here pass one to three.
    for (size_t i = 0; i < buttons.size(); ++i) {
        YButton* button = box->buttons[i];
        button->SetCaption(buttons[i].caption);
        button->modalValue = buttons[i].modalValue;
        if (buttons[i].colour != kKeepColour) button->SetColorizeColor(buttons[i].colour);
    }
    box->closeOnEscape = escapeCloses;
    RunResult result;
    result.modalValue = box->RunModal();
    // Read while the box still exists; it is destroyed when this function returns.
    result.closeRequested = box->closeRequested;
    return result;
}

YCaptionRef TextCaption(const YString& text) { return YCaptionRef(text, 24); }

/// The message: no wider than its text area's minimum asks (the window's width decides), and as
/// tall as the text wraps at the width it was last given (one line before the first pass).
class BoxText final : public YStaticText {
public:
    BoxText(YControl* parent, const YString& name, const YCaptionRef& caption) : YStaticText(parent, name, caption) {
        minimalSizeReusable = false;   // its height follows its width
        styleFlags.upperCase = false;  // a message quotes paths and names in their own case
    }
    // The width stays 0 on each path, which leaves the minimum width to minClientSizeX. Without a
    // caption or a drawer the height is 0 too.
    void GetContentSize(int32_t& width, int32_t& height) override {
        ScopedLock hold(ControlLock());
        width = height = 0;
        MeasureDrawerScope measure(*this);
        const YCaptionRef caption = GetCaption(nullptr, 0, 0);
        const YCaption* shown = AsCaption(caption);
        if (shown == nullptr || measure.Drawer() == nullptr) return;
        // The text wraps inside the frame: a control 300 wide with a frame of 4 is measured at
        // 296. A result of 0 or less means no usable width yet, and the unwrapped height is taken.
        const int32_t textWidth = Width() - StyleInstance().Frame(*this, 0);
        height = textWidth > 0 ? shown->GetHeightForWidth(*measure.Drawer(), textWidth, nullptr)
                               : shown->GetHeight(*measure.Drawer());
    }
};

}  // namespace

// The bitmap is set only when the detached content is a YCaption; otherwise the new caption is
// returned without one.
YCaptionRef MakeIconCaption(int32_t bitmap) {
    YCaptionRef caption;
    if (auto* own = dynamic_cast<YCaption*>(&caption.Detach())) own->SetStdBitmap(bitmap);
    return caption;
}

MessageBoxWindow::MessageBoxWindow(YControl* parent, const YString& title, const YCaptionRef& text,
                                   const YCaptionRef& imageCaption, int32_t buttonCount, int32_t defaultIndex)
    : YPlainControl(GuiContext().rootContainer, YString()) {
    // Keeps later indexing within the button array: 0 becomes 1 and 12 becomes 8. The default
    // index is checked against this clamped count.
    buttonCount = std::clamp(buttonCount, 1, kMaxButtons);
    CreateWindow(parent, title, 0, 0, 0, 0);  // no owner for the root container or none

    // The width: the text's natural width, at most 800 design units.
    const int32_t widest = StyleInstance().ScaleSize(kMaxDesignWidth);
    // The limit doubles as the fallback width when the text is not a YCaption or no drawer is
    // available for measuring.
    int32_t natural = widest;
    if (const YCaption* caption = AsCaption(text)) {
        MeasureDrawerScope measure(*this);
        if (measure.Drawer() != nullptr) natural = caption->GetNaturalSize(*measure.Drawer()).width;
    }
    // With a scale of 1, a text 500 wide gives a width of 500 and one 2000 wide gives 800, where
    // it has to wrap. The height is left to the layout passes at the end.
    SetSize(std::min(natural, widest), Height());

    plasticX = plasticY = false;
    autoSaveState = false;

    image = new YStaticText(this, YString("Image"), imageCaption);

    // Detaching gives the box its own content, so the alignment and layout changes below do not
    // reach the caller's caption.
    YCaptionRef own(text);
    YCaptionContent& content = own.Detach();
    if (auto* caption = dynamic_cast<YCaption*>(&content)) caption->alignment = 0;
    if (content.textLayout == 24) content.textLayout = 8;  // a single-line text wraps here
    info = new BoxText(this, YString("Info"), own);
    info->layoutRatioX = 100;
    info->layoutRatioY = 100;
    info->layoutBorderX = 10;
    info->layoutBorderY = 10;
    // BoxText reports no width of its own, so this is what keeps a very short message from
    // collapsing.
    info->minClientSizeX = 150;
    info->plasticAdaptSize = true;
    SetClientControl(info);

    YLayout& row = AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
    for (int32_t i = 0; i < buttonCount; ++i) {
        YString name("Button");
        name.Append(YString(std::to_string(i).c_str()));
        auto* button = new YButton(this, name, YCaptionRef());
        // A placeholder that RunBox replaces with the value from the spec.
        button->modalValue = 1;
        button->minClientSizeY = 24;
        row.AddControl(*button);
        buttons[static_cast<size_t>(i)] = button;
    }
    // An index outside the created buttons, such as the -1 that AskYesNoCancel passes for an
    // unknown answer, leaves the box without a chosen default.
    if (defaultIndex >= 0 && defaultIndex < buttonCount) {
        YButton* chosen = buttons[static_cast<size_t>(defaultIndex)];
        chosen->SetDefaultButton();
        chosen->SetFocus();
    }

    // No control is added to this row here; the public pointer lets code holding the window fill
    // it.
    spareRow = &AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
    AppendLayout<YSideLayout>(*this, YSideLayout::kLeft).AddControl(*image);
    captionButtons = 0;
    // The first pass gives the text its width, the second the height it wraps to there.
    LayoutWindow();
    LayoutWindow();
}

MessageBoxWindow::~MessageBoxWindow() = default;

// Agrees to the close and records that no button caused it. AskThreeWayQuestion depends on the
// flag to tell closing from its second button.
bool MessageBoxWindow::QueryClose() {
    closeRequested = true;
    return true;
}

// The run's result is dropped, since pressing the only button and closing the box mean the same.
void ShowErrorMessage(YControl* parent, const YCaptionRef& text, const YString& title) {
    RunBox(parent, text, kBitmapExclamation, title, "Error", {MessageButton("Close", kIconClose, 1)}, 0, true);
}

void ShowErrorMessage(YControl* parent, const YString& text, const YString& title) {
    ShowErrorMessage(parent, TextCaption(text), title);
}

void ShowInformation(YControl* parent, const YCaptionRef& text, const YString& title) {
    RunBox(parent, text, kBitmapNotice, title, "Information", {MessageButton("Close", kIconClose, 1)}, 0, true);
}

void ShowInformation(YControl* parent, const YString& text, const YString& title) {
    ShowInformation(parent, TextCaption(text), title);
}

// Differs from ShowInformation only in the button's text and icon.
void ShowInformationOk(YControl* parent, const YCaptionRef& text, const YString& title) {
    RunBox(parent, text, kBitmapNotice, title, "Information", {MessageButton("Ok", kMessageIconOk, 1)}, 0, true);
}

void ShowInformationOk(YControl* parent, const YString& text, const YString& title) {
    ShowInformationOk(parent, TextCaption(text), title);
}

// The default choice sets both focus and tint: with yesIsDefault false, position 1 (No) is focused
// and gets the default colour, while Yes gets the other one.
bool AskQuestion(YControl* parent, const YCaptionRef& text, bool yesIsDefault, const YString& title) {
    const RunResult run = RunBox(parent, text, kBitmapQuestion, title, "Question",
                                 {MessageButton("Yes", kMessageIconOk, 3, Tint(yesIsDefault)),
                                  MessageButton("No", kMessageIconCancel, 4, Tint(!yesIsDefault))},
                                 yesIsDefault ? 0 : 1, false);
    // Testing for Yes alone turns each other ending into a no, including the 2 that closing
    // yields.
    return run.modalValue == 3;
}

bool AskQuestion(YControl* parent, const YString& text, bool yesIsDefault, const YString& title) {
    return AskQuestion(parent, TextCaption(text), yesIsDefault, title);
}

int32_t AskYesNoIgnore(YControl* parent, const YCaptionRef& text, int32_t defaultButton, const YString& title) {
    // Folds each other number into the Ignore position, so -1 and 7 both become 2 and the box
    // always has a valid default.
    const int32_t position = defaultButton == 0 || defaultButton == 1 ? defaultButton : 2;
    // The green tint follows the default button; Ignore keeps its colour.
    const RunResult run = RunBox(parent, text, kBitmapQuestion, title, "Question",
                                 {MessageButton("Yes", kMessageIconOk, 3, Tint(position == 0)),
                                  MessageButton("No", kMessageIconCancel, 4, Tint(position == 1)),
                                  MessageButton("Ignore", kIconHelp, 1)},
                                 position, false);
    // Ignore carries 1 rather than 2, so closing the box cannot be mistaken for it.
    switch (run.modalValue) {
        case 3: return 1;
        case 1: return -1;
        default: return 0;  // No, and closing: never Yes, which rewrites what the caller asks about
    }
}

int32_t AskYesNoIgnore(YControl* parent, const YString& text, int32_t defaultButton, const YString& title) {
    return AskYesNoIgnore(parent, TextCaption(text), defaultButton, title);
}

// The default is given by meaning, not by position, and the table converts it: answer 1 (Yes) is
// position 0, answer 0 (No) is position 1, and Cancel is 2 in both.
int32_t AskYesNoCancel(YControl* parent, const YCaptionRef& text, int32_t defaultAnswer, const YString& title) {
    static constexpr int32_t kPositionOfAnswer[3] = {1, 0, 2};  // No is the second button
    // The range check guards the table lookup. An unknown answer gives -1, so no button becomes
    // the default and all three get the non-default tint.
    const int32_t position = defaultAnswer >= 0 && defaultAnswer < 3 ? kPositionOfAnswer[defaultAnswer] : -1;
    const RunResult run = RunBox(parent, text, kBitmapQuestion, title, "Question",
                                 {MessageButton("Yes", kMessageIconOk, 3, Tint(position == 0)),
                                  MessageButton("No", kMessageIconCancel, 4, Tint(position == 1)),
                                  MessageButton("Cancel", kMessageIconCancel, 2, Tint(position == 2))},
                                 position, true);
    // Cancel shares the value 2 with closing and Escape, so the value can be returned as it is
    // without looking at closeRequested.
    return run.modalValue;
}

int32_t AskYesNoCancel(YControl* parent, const YString& text, int32_t defaultAnswer, const YString& title) {
    return AskYesNoCancel(parent, TextCaption(text), defaultAnswer, title);
}

// The caller's captions go into the specs directly, without the icons MessageButton would add. A
// defaultIndex outside 0 to 2 focuses none of the buttons and tints all three as non-default.
int32_t AskThreeWayQuestion(YControl* parent, const YCaptionRef& text, const YCaptionRef& first, const YCaptionRef& second,
                            const YCaptionRef& third, int32_t defaultIndex, const YString& title) {
    const RunResult run = RunBox(parent, text, kBitmapQuestion, title, "Question",
                                 {{first, 1, Tint(defaultIndex == 0)},
                                  {second, 2, Tint(defaultIndex == 1)},
                                  {third, 3, Tint(defaultIndex == 2)}},
                                 defaultIndex, true);
    // Closing and Escape end the run with 2 as well: they answer 0, never the second button.
    if (run.closeRequested) return 0;
    // Only the three buttons' own values pass; a run that ended with anything else, such as 0,
    // answers 0.
    return run.modalValue >= 1 && run.modalValue <= 3 ? run.modalValue : 0;
}

}  // namespace veltrane::inline gui
