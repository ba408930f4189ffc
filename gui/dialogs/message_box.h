#pragma once
// The standard modal boxes: an error box, two information boxes and four kinds of question. Each
// box function builds a MessageBoxWindow (bitmap left, message middle, buttons below), runs it
// modally on the calling thread's own loop and destroys it before it returns. While a box is
// open the GUI's forced cursor is suspended (CursorOverrideScope).
//
// Threads: any thread may show a box; the box belongs to that thread and its modal run pumps
// that thread's messages, so boxes on two threads may be open at once. A silent run answers
// through the window system's modal-run hook with the default button's modal value.
//
// Modal values of the buttons: 0 none, 1 ok, 2 cancel, 3 yes, 4 no; closing a box (the close
// request, or Escape where it closes) ends its run with 2.

#include <array>
#include <cstdint>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"
#include "gui/control/control.h"

namespace veltrane::inline gui {

class YButton;
class YLayout;
class YStaticText;

/// Standard bitmap numbers (keyword table "stdbitmap").
enum StdBitmapNumber : int32_t {
    kBitmapYes = 0,
    kBitmapNo = 1,
    kBitmapNotice = 2,
    kBitmapQuestion = 3,
    kBitmapExclamation = 4
};

/// A new caption showing the standard bitmap of that number and nothing else.
YCaptionRef MakeIconCaption(int32_t bitmap);

/// The window of every box. GUI objects of the thread that builds it.
class MessageBoxWindow : public YPlainControl {
public:
    static constexpr int32_t kMaxButtons = 8;
    /// A top-level window under the root container titled `title`, owned by `parent`'s window
    /// (none when `parent` is the root container or null): the bitmap "Image" on the left, the
    /// text "Info" (its own copy of `text`, centred, wrapping) as client, `buttonCount` (1 to 8)
    /// buttons "Button0".. in a bottom row, each with modal value 1 and an empty caption. A
    /// `defaultIndex` naming a created button makes it the default and focused one. Its width is
    /// the text's natural width, at most 800 scaled. Throws what the window's creation throws.
    MessageBoxWindow(YControl* parent, const YString& title, const YCaptionRef& text, const YCaptionRef& image,
                     int32_t buttonCount, int32_t defaultIndex);
    ~MessageBoxWindow() override;

    YStaticText* info = nullptr;                  // a child
    YStaticText* image = nullptr;                 // a child
    std::array<YButton*, kMaxButtons> buttons{};  // children; past the count null
    YLayout* spareRow = nullptr;                  // owned by the window's layout list
    /// Set when the run was asked to end by the close request or Escape (not by a button).
    bool closeRequested = false;

    bool QueryClose() override;
};

// The box functions. `parent` is the control on whose behalf the box is shown (null: none); an
// empty `title` gives the box's default title. They throw what building or running the box
// throws, after the forced cursor was restored and the box destroyed.

/// "Error", exclamation bitmap, one default "Close" button; Escape closes.
void ShowErrorMessage(YControl* parent, const YCaptionRef& text, const YString& title = YString());
void ShowErrorMessage(YControl* parent, const YString& text, const YString& title = YString());
/// "Information", notice bitmap, one default "Close" button; Escape closes.
void ShowInformation(YControl* parent, const YCaptionRef& text, const YString& title = YString());
void ShowInformation(YControl* parent, const YString& text, const YString& title = YString());
/// "Information", notice bitmap, one default "Ok" button; Escape closes.
void ShowInformationOk(YControl* parent, const YCaptionRef& text, const YString& title = YString());
void ShowInformationOk(YControl* parent, const YString& text, const YString& title = YString());
/// "Yes" / "No"; true only for Yes. Escape is ignored; closing answers false.
bool AskQuestion(YControl* parent, const YCaptionRef& text, bool yesIsDefault, const YString& title = YString());
bool AskQuestion(YControl* parent, const YString& text, bool yesIsDefault, const YString& title = YString());
/// "Yes" / "No" / "Ignore": 1 Yes, 0 No, -1 Ignore. `defaultButton` is a button position (0 Yes,
/// 1 No, anything else Ignore); the default button is tinted green (Ignore keeps its colour).
/// Escape is ignored; closing answers No (0).
int32_t AskYesNoIgnore(YControl* parent, const YCaptionRef& text, int32_t defaultButton, const YString& title = YString());
int32_t AskYesNoIgnore(YControl* parent, const YString& text, int32_t defaultButton, const YString& title = YString());
/// "Yes" / "No" / "Cancel" with `defaultAnswer` 0 No, 1 Yes, 2 Cancel; answers the modal value:
/// 3 Yes, 4 No, 2 Cancel, Escape or closing (0 when the run ended otherwise).
int32_t AskYesNoCancel(YControl* parent, const YCaptionRef& text, int32_t defaultAnswer, const YString& title = YString());
int32_t AskYesNoCancel(YControl* parent, const YString& text, int32_t defaultAnswer, const YString& title = YString());
/// Three buttons with the given captions (unchanged) and modal values 1, 2, 3, the one at
/// `defaultIndex` (0 to 2) default and green; answers 1, 2 or 3 for the button pressed and 0 for
/// closing, Escape or a run that ended otherwise.
int32_t AskThreeWayQuestion(YControl* parent, const YCaptionRef& text, const YCaptionRef& first, const YCaptionRef& second,
                            const YCaptionRef& third, int32_t defaultIndex, const YString& title = YString());

}  // namespace veltrane::inline gui
