/*
 * Runs the message-box functions to their end on the headless GUI and checks both what a box
 * showed and what the call returned. A call blocks in its modal run, so each test first installs a
 * callback with OnEachBox; it receives the live box before the run waits, copies out what is to be
 * checked and injects the input that ends the run. The box is gone once the call returns, so
 * checks after it work on copies. Boxes() is the table of expected looks and answers that the
 * first test walks; the later tests cover silent answers, letter case, sizing, the forced cursor
 * and errors raised by edits.
 */
#include "gui/dialogs/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/repaint_strategy.h"
#include "gui/dialogs/cursor_override_scope.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/text/keyboard_edit_services.h"
#include "gui/widgets/basic/static_texts.h"
#include "tests/gui/dialogs/message_box_fixture.h"

using namespace veltrane;

namespace {

using boxtest::MessageBoxTest;
using boxtest::WindowId;

// Green marks the default among the tinted buttons and red the others. The colours are compared
// whole, top byte included.
constexpr uint32_t kGreen = 0xff007f1b;
constexpr uint32_t kRed = 0xff7f0000;
constexpr uint32_t kKept = 0x808080;  // the colorize colour a box's buttons inherit

std::string BoxUtf8(const YString& text) { return ToNative(text); }

// 24 is the layout value that a box replaces by 8 in its own copy of the caption; the sizing test
// depends on captions made here starting with it.
YCaptionRef BoxCaption(const char* text) { return YCaptionRef(YString(text), 24); }

/// What a box showed when its run started.
struct Seen {
    std::string title;
    // Stays -1 when the box's image has no caption to read a bitmap from.
    int32_t bitmap = -1;
    std::vector<std::string> captions;
    std::vector<int32_t> icons;
    std::vector<int32_t> values;
    std::vector<uint32_t> colours;
    // A slot number in the box's button array; -1 means that no button matched.
    int32_t defaultIndex = -1;
    int32_t focusIndex = -1;
    bool closeOnEscape = false;
    // Starts at a value other than the 0 the test expects, so that 0 can only have been read from
    // the box.
    uint8_t captionButtons = 0xff;
};

// Copies everything by value while the box is alive, so the result can be checked after the run
// has destroyed it.
Seen Inspect(MessageBoxWindow& box) {
    Seen seen;
    seen.title = BoxUtf8(box.GetCaption());
    if (const YCaption* image = AsCaption(box.image->GetCaption(nullptr, 0, 0))) seen.bitmap = image->StdBitmap();
    // Empty slots are skipped, so the lists are packed while defaultIndex and focusIndex keep the
    // slot number. The two numberings agree as long as the used slots come first, as in a box with
    // two buttons in slots 0 and 1.
    for (int32_t i = 0; i < MessageBoxWindow::kMaxButtons; ++i) {
        YButton* button = box.buttons[static_cast<size_t>(i)];
        if (button == nullptr) continue;
        const YCaptionRef caption = button->GetCaption(nullptr, 0, 0);
        seen.captions.push_back(BoxUtf8(ItemText::Get(caption.Get())));
        const YCaption* shown = AsCaption(caption);
        // An icon number is recorded only for a standard icon. Other captions give -1, as in the
        // three-way box, whose button captions come from the caller as plain text.
        seen.icons.push_back(shown != nullptr && shown->Image() == YCaption::kStdIconImage ? shown->StdIcon() : -1);
        seen.values.push_back(button->modalValue);
        seen.colours.push_back(button->ColorizeColor());
        // Default and focus are read separately, since they are two settings of the box; the test
        // expects both to name the same button.
        if (box.defaultButton == button) seen.defaultIndex = i;
        if (box.FocusControl() == button) seen.focusIndex = i;
    }
    seen.closeOnEscape = box.closeOnEscape;
    seen.captionButtons = box.captionButtons;
    return seen;
}

/// How a run is ended: Enter, Escape (then a click on `button` should Escape not have ended
/// it), the close request, or a click on `button`.
enum class End { kEnter, kEscape, kClose, kClick };

struct Ending {
    End how;
    // An index into the box's button slots; Enter and the close request ignore it.
    int32_t button;  // clicked, or clicked after an Escape that did nothing
    // What the show function returns, which need not be the modal value of the button: No in the
    // yes-no-ignore box has the modal value 4 but returns 0.
    int32_t result;
};

struct BoxCase {
    const char* name;
    // Gives all the box functions one signature, so a single loop can run them; the adapters in
    // Boxes() turn each function's own result into an int.
    std::function<int32_t(YControl* parent, const YString& title)> show;
    const char* defaultTitle;
    int32_t bitmap;
    std::vector<std::string> captions;
    std::vector<int32_t> icons;
    std::vector<int32_t> values;
    std::vector<uint32_t> colours;
    // The slot expected to hold both the default and the focus.
    int32_t defaultIndex;
    bool closeOnEscape;
    std::vector<Ending> endings;
};

// Builds one row for each box function and default to be tried. The lambdas that take a default
// return a second lambda with that value captured by copy, so the rows stay valid after this
// function returns.
std::vector<BoxCase> Boxes() {
    // The comma runs the box first and then yields 0, because this function has no answer of its
    // own to compare. The information boxes below do the same.
    const auto error = [](YControl* p, const YString& t) { return ShowErrorMessage(p, BoxCaption("Disk full."), t), 0; };
    const auto info = [](YControl* p, const YString& t) { return ShowInformation(p, BoxCaption("Done."), t), 0; };
    const auto infoOk = [](YControl* p, const YString& t) { return ShowInformationOk(p, BoxCaption("Done."), t), 0; };
    const auto ask = [](bool yes) {
        // The bool becomes 1 or 0, so Yes, whose modal value is 3, is expected as 1 in the table
        // and No, whose value is 4, as 0.
        return [yes](YControl* p, const YString& t) { return AskQuestion(p, BoxCaption("Go on?"), yes, t) ? 1 : 0; };
    };
    // Yes, No and Ignore come back as 1, 0 and -1. A position beyond the buttons picks the last
    // one: the row with 7 expects slot 2 as default, with Yes and No both red and Ignore keeping
    // its inherited colour.
    const auto ignore = [](int32_t position) {
        return
            [position](YControl* p, const YString& t) { return AskYesNoIgnore(p, BoxCaption("Rewrite?"), position, t); };
    };
    // This function returns the button's modal value itself, 3, 4 or 2. The argument is an answer
    // and not a slot: 0 selects No in slot 1, 1 selects Yes in slot 0, and 2 selects Cancel in
    // slot 2.
    const auto cancel = [](int32_t answer) {
        return [answer](YControl* p, const YString& t) { return AskYesNoCancel(p, BoxCaption("Save?"), answer, t); };
    };
    // The index is a slot counted from 0, while the answers count from 1: index 1 makes Ignore the
    // default, and Enter then returns 2. That leaves 0 free for a box closed without a choice.
    const auto threeWay = [](int32_t index) {
        return [index](YControl* p, const YString& t) {
            return AskThreeWayQuestion(p, BoxCaption("File locked."), BoxCaption("Cancel"), BoxCaption("Ignore"),
                                       BoxCaption("Try again"), index, t);
        };
    };
    const std::vector<std::string> yesNo{"Yes", "No"};
    const std::vector<std::string> yesNoIgnore{"Yes", "No", "Ignore"};
    const std::vector<std::string> yesNoCancel{"Yes", "No", "Cancel"};
    const std::vector<std::string> locked{"Cancel", "Ignore", "Try again"};
    // An Escape ending tells apart a box that closed from one that ignored the key. In the first
    // yes-no-cancel row the click that follows is aimed at Yes and would return 3, so the expected
    // 2 shows that Escape had already ended the run. In the yes-default question the expected 1
    // comes from the click on Yes.
    return {
        {"error",
         error,
         "Error",
         4,
         {"Close"},
         {26},
         {1},
         {kKept},
         0,
         true,
         {{End::kEnter, 0, 0}, {End::kEscape, 0, 0}, {End::kClose, 0, 0}}},
        {"information",
         info,
         "Information",
         2,
         {"Close"},
         {26},
         {1},
         {kKept},
         0,
         true,
         {{End::kEnter, 0, 0}, {End::kEscape, 0, 0}}},
        {"information ok",
         infoOk,
         "Information",
         2,
         {"Ok"},
         {45},
         {1},
         {kKept},
         0,
         true,
         {{End::kEnter, 0, 0}, {End::kClose, 0, 0}}},
        // Escape does nothing (the click after it answers); closing answers false.
        {"question, yes default",
         ask(true),
         "Question",
         3,
         yesNo,
         {45, 46},
         {3, 4},
         {kGreen, kRed},
         0,
         false,
         {{End::kEnter, 0, 1}, {End::kEscape, 0, 1}, {End::kClose, 0, 0}, {End::kClick, 1, 0}}},
        {"question, no default",
         ask(false),
         "Question",
         3,
         yesNo,
         {45, 46},
         {3, 4},
         {kRed, kGreen},
         1,
         false,
         {{End::kEnter, 0, 0}, {End::kEscape, 0, 1}, {End::kClick, 0, 1}}},
        // The argument is a button position; the green tint follows it; closing answers No.
        {"yes-no-ignore 0",
         ignore(0),
         "Question",
         3,
         yesNoIgnore,
         {45, 46, 30},
         {3, 4, 1},
         {kGreen, kRed, kKept},
         0,
         false,
         {{End::kEnter, 0, 1}, {End::kEscape, 2, -1}, {End::kClose, 0, 0}}},
        {"yes-no-ignore 1",
         ignore(1),
         "Question",
         3,
         yesNoIgnore,
         {45, 46, 30},
         {3, 4, 1},
         {kRed, kGreen, kKept},
         1,
         false,
         {{End::kEnter, 0, 0}, {End::kClose, 0, 0}, {End::kClick, 0, 1}, {End::kClick, 2, -1}}},
        {"yes-no-ignore 7",
         ignore(7),
         "Question",
         3,
         yesNoIgnore,
         {45, 46, 30},
         {3, 4, 1},
         {kRed, kRed, kKept},
         2,
         false,
         {{End::kEnter, 0, -1}, {End::kClose, 0, 0}}},
        // The default answer maps to a position through {1, 0, 2}; Escape and closing give 2.
        {"yes-no-cancel 0",
         cancel(0),
         "Question",
         3,
         yesNoCancel,
         {45, 46, 46},
         {3, 4, 2},
         {kRed, kGreen, kRed},
         1,
         true,
         {{End::kEnter, 0, 4}, {End::kEscape, 0, 2}, {End::kClose, 0, 2}, {End::kClick, 0, 3}}},
        {"yes-no-cancel 1",
         cancel(1),
         "Question",
         3,
         yesNoCancel,
         {45, 46, 46},
         {3, 4, 2},
         {kGreen, kRed, kRed},
         0,
         true,
         {{End::kEnter, 0, 3}, {End::kClick, 2, 2}}},
        {"yes-no-cancel 2",
         cancel(2),
         "Question",
         3,
         yesNoCancel,
         {45, 46, 46},
         {3, 4, 2},
         {kRed, kRed, kGreen},
         2,
         true,
         {{End::kEnter, 0, 2}}},
        // Closing and Escape answer 0, never the second button.
        {"three-way 1",
         threeWay(1),
         "Question",
         3,
         locked,
         {-1, -1, -1},
         {1, 2, 3},
         {kRed, kGreen, kRed},
         1,
         true,
         {{End::kEnter, 0, 2}, {End::kEscape, 0, 0}, {End::kClose, 0, 0}, {End::kClick, 0, 1}, {End::kClick, 2, 3}}},
        {"three-way 2",
         threeWay(2),
         "Question",
         3,
         locked,
         {-1, -1, -1},
         {1, 2, 3},
         {kRed, kRed, kGreen},
         2,
         true,
         {{End::kEnter, 0, 3}, {End::kClick, 1, 2}}},
    };
}

}  // namespace

// Each row is shown once with an owner and the default title, once without an owner and with a
// given title, and then once more for every listed ending.
TEST_F(MessageBoxTest, EveryBoxShowsItsButtonsAndAnswersEnterEscapeClosingAndClicks) {
    YControl* owner = MakeWindow(200, 100);
    for (const BoxCase& c : Boxes()) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so an empty value after the call means that the callback never ran
        // for this box.
        std::optional<Seen> seen;
        YControl* ownerSeen = nullptr;
        OnEachBox([&](MessageBoxWindow* box, WindowId window) {
            ASSERT_NE(box, nullptr);
            seen = Inspect(*box);
            ownerSeen = box->OwnerWindow();
            CloseRequest(window);
        });
        // Blocks until the close request sent by the callback has ended the run; only then are the
        // copied values checked.
        c.show(owner, YString());
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(ownerSeen, owner);
        EXPECT_EQ(seen->title, c.defaultTitle);
        EXPECT_EQ(seen->bitmap, c.bitmap);
        EXPECT_EQ(seen->captions, c.captions);
        EXPECT_EQ(seen->icons, c.icons);
        EXPECT_EQ(seen->values, c.values);
        EXPECT_EQ(seen->colours, c.colours);
        EXPECT_EQ(seen->defaultIndex, c.defaultIndex);
        EXPECT_EQ(seen->focusIndex, c.defaultIndex);
        EXPECT_EQ(seen->closeOnEscape, c.closeOnEscape);
        // The title bar has no buttons, yet the injected close request still ends the run, as the
        // close endings show.
        EXPECT_EQ(seen->captionButtons, 0);

        // A title of the caller's is used unchanged; without a parent the box has no owner.
        OnEachBox([&](MessageBoxWindow* box, WindowId window) {
            seen = Inspect(*box);
            ownerSeen = box->OwnerWindow();
            CloseRequest(window);
        });
        c.show(nullptr, YString("Installer"));
        EXPECT_EQ(seen->title, "Installer");
        EXPECT_EQ(ownerSeen, nullptr);

        for (const Ending& ending : c.endings) {
            // One number identifies the failing ending: the kind times ten plus the button, so 12
            // is Escape followed by a click on slot 2, and 31 is a click on slot 1.
            SCOPED_TRACE(static_cast<int>(ending.how) * 10 + ending.button);
            // Replaces the inspecting callback of the runs above, so these runs only receive input
            // and are judged by their result.
            OnEachBox([&](MessageBoxWindow* box, WindowId window) {
                switch (ending.how) {
                    case End::kEnter: Key(window, 13); break;
                    case End::kEscape:
                        Key(window, 27);
                        // Both inputs are injected before the run starts to wait, so the box and
                        // its buttons still exist when the click position is computed, even where
                        // Escape is going to close the box.
                        Click(window, *box->buttons[static_cast<size_t>(ending.button)]);
                        break;
                    case End::kClose: CloseRequest(window); break;
                    case End::kClick: Click(window, *box->buttons[static_cast<size_t>(ending.button)]); break;
                }
            });
            EXPECT_EQ(c.show(owner, YString()), ending.result);
        }
    }
    EXPECT_EQ(root->Children().size(), 1u);  // every box was destroyed
}

// The callback ends each run with the answer of the silent mode in place of any input, so each
// call must return what its default button stands for.
TEST_F(MessageBoxTest, SilentRunsAnswerWithTheDefaultButtonAndLogCaptionAndText) {
    OnEachBox([&](MessageBoxWindow* box, WindowId window) { AnswerSilently(*box, window); });
    EXPECT_TRUE(AskQuestion(nullptr, YString("Go on?"), true));
    EXPECT_FALSE(AskQuestion(nullptr, YString("Go on?"), false));
    // Position 1 is No, whose modal value 4 the function turns into 0.
    EXPECT_EQ(AskYesNoIgnore(nullptr, YString("Rewrite?"), 1), 0);
    EXPECT_EQ(AskYesNoCancel(nullptr, YString("Save?"), 2), 2);
    EXPECT_EQ(AskThreeWayQuestion(nullptr, BoxCaption("Locked."), BoxCaption("A"), BoxCaption("B"), BoxCaption("C"), 1),
              2);
    ShowErrorMessage(nullptr, YString("Disk full."));
    const std::vector<YString> log = windows->SilentLog();
    // One entry for each of the six calls above, in call order; the indexes below depend on that
    // order.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(BoxUtf8(log[0]), "Question | Go on? | Yes | No -> 3");
    // The number after the arrow is the modal value of the button, not the function's result: 4 is
    // logged here although the call returned 0.
    EXPECT_EQ(BoxUtf8(log[2]), "Question | Rewrite? | Yes | No | Ignore -> 4");
    EXPECT_EQ(BoxUtf8(log[4]), "Question | Locked. | A | B | C -> 2");
    EXPECT_EQ(BoxUtf8(log[5]), "Error | Disk full. | Close -> 1");
}

// A box quotes the paths and file names of its message in their own case, whatever the style
// makes of labels: on Linux "/home/user/Soft piano.txt" is not "/HOME/USER/SOFT PIANO.TXT".
TEST_F(MessageBoxTest, TheMessageKeepsTheCaseOfThePathsItQuotes) {
    YControl* owner = MakeWindow(200, 100);
    // Both start as the opposite of what is expected, so the checks fail if the callback never
    // runs.
    bool upperCase = true, buttonUpperCase = false;
    OnEachBox([&](MessageBoxWindow* box, WindowId window) {
        upperCase = box->info->styleFlags.upperCase;  // the flag the style's font lookup honours
        buttonUpperCase = box->buttons[0]->styleFlags.upperCase;
        CloseRequest(window);
    });
    ShowInformation(owner, YString("Saved to /home/user/Soft piano.txt"));
    EXPECT_FALSE(upperCase);
    EXPECT_TRUE(buttonUpperCase);  // its buttons are labels, which may take the style's upper case
}

TEST_F(MessageBoxTest, TheBoxIsAsWideAsItsTextUpTo800AndItsTextWraps) {
    // Must come before the test font is loaded, and is paired with the release at the end of the
    // test.
    AcquireFontLibrary();
    YControl* owner = MakeWindow(200, 100);
    widgettest::LoadTestFont(owner->GetFont());
    // Hides the outer Seen inside this test; it holds sizes and layout values instead of button
    // data.
    struct Seen {
        int32_t width = 0;
        int32_t height = 0;
        int32_t minWidth = 0;
        int32_t natural = 0;
        int32_t infoWidth = 0;
        uint8_t textLayout = 0;
        uint8_t alignment = 0xff;
    };
    // Shows one box with the given text and returns its measurements. The callback may write to
    // the local result by reference, because ShowInformation does not return before the run is
    // over.
    const auto measure = [&](const YCaptionRef& text) {
        Seen seen;
        OnEachBox([&](MessageBoxWindow* box, WindowId window) {
            seen.width = box->Width();
            seen.height = box->Height();
            seen.minWidth = box->MinWidth();
            seen.infoWidth = box->info->Width();
            const YCaptionRef shown = box->info->GetCaption(nullptr, 0, 0);
            seen.textLayout = shown.Get()->textLayout;
            seen.alignment = AsCaption(shown)->alignment;
            MeasureDrawerScope drawer(*box);
            // Measures the caller's caption, not the box's copy, but with the open box's own
            // drawer, so the width is comparable with the box's.
            seen.natural = AsCaption(text)->GetNaturalSize(*drawer.Drawer()).width;
            CloseRequest(window);
        });
        ShowInformation(owner, text);
        return seen;
    };

    const YCaptionRef shortText = BoxCaption("Hi");
    const Seen small = measure(shortText);
    EXPECT_GT(small.natural, 0);
    EXPECT_GE(small.infoWidth, 150);  // the text area keeps its minimal width
    // The short text needs less than the box's minimal width, so the minimum decides.
    EXPECT_EQ(small.width, small.minWidth);
    EXPECT_EQ(small.textLayout, 8);  // 24 becomes 8 in the box's own copy
    EXPECT_EQ(small.alignment, 0);
    EXPECT_EQ(shortText.Get()->textLayout, 24);  // the caller's caption is untouched

    const YCaptionRef middleText = BoxCaption("A message of some sixty characters, as errors often are.");
    const Seen middle = measure(middleText);
    // These two bounds place the natural width strictly between the minimum and the limit of 800,
    // so neither can decide the box's width and it must equal the text's.
    EXPECT_GT(middle.natural, small.minWidth);
    EXPECT_LT(middle.natural, 800);
    EXPECT_EQ(middle.width, middle.natural);

    // Grows by whole sentences of 37 characters until it holds at least 400: eleven of them, 407
    // characters.
    std::string longText;
    while (longText.size() < 400) longText += "The installation could not continue. ";
    const Seen wide = measure(BoxCaption(longText.c_str()));
    // Confirms that the text is really too wide for the limit; otherwise the width of 800 below
    // would say nothing about it.
    EXPECT_GT(wide.natural, 800);
    EXPECT_EQ(wide.width, 800);
    EXPECT_GT(middle.height, small.height);  // the text wraps and the box grows to hold it
    EXPECT_GT(wide.height, middle.height);

    const Seen single = measure(YCaptionRef(YString("Kept on one line"), 25));
    EXPECT_EQ(single.textLayout, 25);  // only 24 changes

    // The order matters: the owner's font is cleared, then the window tree is destroyed, and only
    // then is the library released, so no window still holds a font from it. The owner pointer
    // must not be used after the reset.
    owner->GetFont().Clear();
    root.reset();
    ReleaseFontLibrary();
}

// A screen narrower than 800 units: the box takes the work area's width at most, lies inside it
// and its text wraps to that width.
TEST_F(MessageBoxTest, OnANarrowScreenTheBoxWrapsItsTextToTheWorkArea) {
    AcquireFontLibrary();
    veltrane::platform::display::Monitor narrow;
    narrow.bounds = {0, 0, 639, 479};
    // Edges are inclusive, so the usable area is 600 by 460 on a screen of 640 by 480. The two
    // differ so that the test can tell which one limits the box.
    narrow.usable = {0, 0, 599, 459};
    // Set before any window is made, so that the owner and the box both see the narrow screen.
    headless->SetMonitors({narrow});
    YControl* owner = MakeWindow(200, 100);
    widgettest::LoadTestFont(owner->GetFont());
    std::string longText;
    while (longText.size() < 400) longText += "The installation could not continue. ";
    int32_t natural = 0, lineHeight = 0;
    veltrane::platform::display::ScreenRect frame;
    int32_t textHeight = 0;
    OnEachBox([&](MessageBoxWindow* box, WindowId window) {
        MeasureDrawerScope drawer(*box);
        natural = AsCaption(BoxCaption(longText.c_str()))->GetNaturalSize(*drawer.Drawer()).width;
        lineHeight = AsCaption(BoxCaption("Line"))->GetNaturalSize(*drawer.Drawer()).height;
        // The frame is in screen coordinates, which lets the test check the box's position as well
        // as its width.
        frame = headless->Frame(window);
        textHeight = box->info->Height();
        CloseRequest(window);
    });
    ShowErrorMessage(owner, BoxCaption(longText.c_str()));
    // The text alone would fill a box of 800, so the 600 checked next must come from the work
    // area.
    EXPECT_GT(natural, 800);
    // Inclusive edges again: a frame from 0 to 599 is 600 wide.
    EXPECT_EQ(frame.right - frame.left + 1, 600);
    EXPECT_GE(frame.left, 0);
    EXPECT_LE(frame.right, 599);
    EXPECT_GT(textHeight, 4 * lineHeight);  // wrapped onto several lines
    owner->GetFont().Clear();
    root.reset();
    ReleaseFontLibrary();
}

TEST_F(MessageBoxTest, TheWaitCursorIsSuspendedWhileABoxIsOpenAndRestoredAfter) {
    YControl* owner = MakeWindow(200, 100);
    system->SetForegroundWindow(owner->Native()->handle);
    windows->forcedCursor = 1;
    // Brings the forced value to the headless display; the assertion below makes sure it is really
    // shown before the box opens.
    owner->UpdateCursor();
    ASSERT_EQ(headless->Cursor(), 1);
    // 0 is neither the forced value 1 nor the suspended value -1, so the -1 expected later must
    // have been read while the box was open.
    int32_t forcedInside = 0;
    OnEachBox([&](MessageBoxWindow*, WindowId window) {
        forcedInside = windows->forcedCursor;
        CloseRequest(window);
    });
    // Yes is the default here, but the run ends by a close request, which answers false.
    EXPECT_FALSE(AskQuestion(owner, YString("Go on?"), true));
    EXPECT_EQ(forcedInside, -1);
    EXPECT_EQ(windows->forcedCursor, 1);
    // The field and the displayed cursor are checked separately. The test makes no update call
    // after the box, so the display must have been refreshed when the suspension ended.
    EXPECT_EQ(headless->Cursor(), 1);
}

TEST_F(MessageBoxTest, SuspensionsAreCountedSoTheyMayEndInAnyOrder) {
    // Runs both orders: ending the suspensions in the order they began, and the reverse, as nested
    // boxes would.
    for (const bool firstEndsFirst : {true, false}) {
        windows->forcedCursor = 1;
        // Held by pointers so that either can be ended first, which plain locals in one block
        // would not allow. The conditional expressions below compile only because the two class
        // names mean the same type.
        auto first = std::make_unique<CursorOverrideScope>();
        auto second = std::make_unique<ForcedCursorSuspender>();
        EXPECT_EQ(windows->forcedCursor, -1);
        (firstEndsFirst ? first : second).reset();
        EXPECT_EQ(windows->forcedCursor, -1);  // one box is still open
        (firstEndsFirst ? second : first).reset();
        // The forced value returns only with the last suspension. Restoring it at the first would
        // show the wait cursor over a box that is still open.
        EXPECT_EQ(windows->forcedCursor, 1);
    }
    windows->forcedCursor = -1;
}

TEST_F(MessageBoxTest, TheEditsBuiltInServicesShowErrorsInTheErrorBox) {
    YControl* owner = MakeWindow(200, 100);
    std::optional<Seen> seen;
    std::string text;
    OnEachBox([&](MessageBoxWindow* box, WindowId window) {
        seen = Inspect(*box);
        // The message is copied as text inside the callback, because Inspect records only the
        // title, the image and the buttons.
        text = BoxUtf8(ItemText::Get(box->info->GetCaption(nullptr, 0, 0).Get()));
        EXPECT_EQ(box->OwnerWindow(), owner);
        CloseRequest(window);
    });
    // The call names the control concerned, and the box must take that window as its owner, carry
    // the error title and show the message unchanged.
    BuiltInEditServices().ShowErrorMessage(*owner, YString("Could not open the clipboard."));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, "Error");
    EXPECT_EQ(text, "Could not open the clipboard.");
}
