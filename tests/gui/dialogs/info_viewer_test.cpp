// The information and help viewers run headless through the modal-run hook; the size-to-text rule
// is checked on its own.

#include "gui/dialogs/info_viewer.h"

#include <gtest/gtest.h>

#include "gui/control/control_help.h"
#include "gui/control/layout.h"
#include "gui/dialogs/help_viewer.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/basic/static.h"
#include "tests/gui/dialogs/dialog_hooks.h"

using namespace veltrane;

using dialogtest::Act;
using dialogtest::Click;
using dialogtest::CloseRequest;
using dialogtest::Key;
using dialogtest::Named;

namespace {

constexpr int32_t kViewerEnter = 13;
constexpr int32_t kViewerEscape = 27;

class ViewerTest : public dialogtest::DialogTest {};

/// A text of `width` pixels on one line, wrapped into lines of 20 pixels at narrower widths.
std::function<int32_t(int32_t)> Wrapped(int32_t width) {
    // The line count is rounded up in integers: a text of 100 pixels at a width of 60 gives (100 +
    // 59) / 60 = 2 lines, so 40 pixels. The width asked for is the divisor and must be above zero.
    return [width](int32_t at) { return (width + at - 1) / at * 20; };
}

YControl* NamedButton(YControl& window, const char* name) { return dialogtest::Named(window, name); }

}  // namespace

// The size rule is plain arithmetic over the work area, the text's size on one line and a function
// from width to height, so neither a font nor a window is needed. In the first row half the work
// area is 960 by 520, and 60.7 loses its fraction, which is why the expected width is 60.
TEST(TextViewerSize, ShortTextsAreReshapedAndLongOnesStopAtHalfTheWorkArea) {
    struct Case {
        const char* name;
        // The work area comes first, then the text's unwrapped size; h is 20 in every row, the
        // height of one line in Wrapped.
        int32_t workW, workH, w, h;
        YPixelSize expected;
    } cases[] = {
        // sqrt(960 * 20 * 100 / 520) = 60.7: a line of 100 wraps into two at 60.
        {"one short line", 1920, 1040, 100, 20, {60, 40}},
        // Wider than 960: 6 lines at 960 (120 high), then sqrt(960 * 120 * 960 / 520) = 461.2.
        {"a long paragraph", 1920, 1040, 5000, 20, {461, 220}},
        // Still taller than 520 at 960: half the work area both ways.
        {"a very long text", 1920, 1040, 100000, 20, {960, 520}},
        // Odd sizes round the halves up: 961 by 521.
        {"odd work area", 1921, 1041, 100000, 20, {961, 521}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same width goes in as the text's size and into the wrapping function, so the two
        // describe one text. For 5000 the width of 461 gives (5000 + 460) / 461 = 11 lines, hence
        // the height of 220.
        const YPixelSize size = TextViewerSize(c.workW, c.workH, c.w, c.h, Wrapped(c.w));
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
    }
}

// No layout is asked for after the viewer is created, so everything checked here must already hold
// when its constructor returns.
TEST_F(ViewerTest, TheTextViewerWrapsItsTextInAVerticalScroller) {
    YControl* window = MakeWindow(300, 200);
    // 25 is 16 + 8 + 1, so the 0x10 bit tested at the end is set in the caption handed over.
    auto* viewer = new YTextViewer(window, YString("viewer"), YCaptionRef(YString("Some help"), 25), false);
    EXPECT_EQ(viewer->Axes(), YScrollerContainer::kVertical);
    EXPECT_EQ(viewer->ContentType(), 3);
    EXPECT_NE(viewer->flags & YScrollerContainer::kWheelWithoutModifier, 0);
    ASSERT_NE(viewer->Text(), nullptr);
    EXPECT_EQ(viewer->Text()->Name(), YString("static"));
    EXPECT_EQ(viewer->Content()->ClientControl(), viewer->Text());
    EXPECT_EQ(viewer->Text()->minClientSizeX, 200);
    // The single-line bit of the caller's caption is cleared in the viewer's own copy only.
    YCaptionRef* shown = viewer->Text()->GetCaptionRef();
    ASSERT_NE(shown->Get(), nullptr);
    EXPECT_EQ(shown->Get()->textLayout & 0x10, 0);
}

// One run per row, its answer compared with how it was ended. True takes the first button, by a
// click or, for Close, by Enter; Cancel, Escape and the close request give false.
TEST_F(ViewerTest, TheInformationViewerAnswersTrueOnlyForItsFirstButton) {
    struct Case {
        const char* name;
        bool okAndCancel;
        std::vector<Act> acts;
        bool expected;
    } cases[] = {
        {"Close", false, {Click([](YControl& w) { return NamedButton(w, "Close"); })}, true},
        {"Enter presses Close", false, {Key(kViewerEnter)}, true},
        {"Escape", false, {Key(kViewerEscape)}, false},
        {"close button", false, {CloseRequest()}, false},
        {"Ok", true, {Click([](YControl& w) { return NamedButton(w, "Ok"); })}, true},
        {"Cancel", true, {Click([](YControl& w) { return NamedButton(w, "Cancel"); })}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The acts and the checks are registered before the viewer is shown, because
        // ShowInformationViewer returns only when its run has ended; the window has to be
        // inspected from inside this callback.
        OnRun(c.acts, [&](YControl& window) {
            EXPECT_EQ(window.Name(), YString("help"));
            EXPECT_EQ(window.GetCaption(), YString("Information"));
            EXPECT_EQ(window.minClientSizeX, 500);
            EXPECT_EQ(window.minClientSizeY, 250);
            EXPECT_FALSE(window.autoSaveState);
            YControl* viewer = Named(window, "viewer");
            // A fatal assertion leaves this lambda only, not the test function. It is needed here
            // because the pointer is cast and dereferenced below.
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(window.ClientControl(), viewer);
            // The viewer's panel is the text's box; the text paints no box of its own.
            EXPECT_EQ(viewer->ContentType(), YControl::kPanel);
            EXPECT_EQ(static_cast<YTextViewer*>(viewer)->Text()->ContentType(), YControl::kNoBackground);
            // With two buttons the first is named Ok and there is no Close. The name stays fixed
            // for the lookup, while the caption shown is the caller's, here Remove.
            if (c.okAndCancel) {
                EXPECT_EQ(Named(window, "Close"), nullptr);
                EXPECT_EQ(widgettest::CaptionText(*static_cast<YButton*>(Named(window, "Ok"))->GetCaptionRef()),
                          YString("Remove"));
            }
        });
        EXPECT_EQ(ShowInformationViewer(nullptr, YCaptionRef(YString("Some errors occured"), 24), YString(), c.okAndCancel,
                                        YString(c.okAndCancel ? "Remove" : ""), YString()),
                  c.expected);
    }
}

// A text taller than the viewer: its whole wrapped height lies in the content (the scroll
// range), and only the viewer's client area is painted with it.
TEST_F(ViewerTest, ALongTextIsWhollyInTheScrollRangeAndClippedToTheViewer) {
    YControl* window = MakeWindow(300, 200);
    YString text;
    for (int32_t i = 0; i < 40; ++i) text.Append(YString("A line of help text that wraps at the viewer's width. "));
    auto* viewer = new YTextViewer(window, YString("viewer"), YCaptionRef(text, 8), false);
    window->SetClientControl(viewer);
    // The heights below are meaningful only after this layout, and the viewer must be the window's
    // client control by then to be given its size.
    window->LayoutWindow();
    YStatic& shown = *viewer->Text();
    const YPixelRect inner = shown.ClientRect();
    // The right edge is inclusive, hence the + 1: edges 0 and 99 mean 100 pixels. The result is
    // the height the text needs at the width it was really given.
    const int32_t wrapped = shown.ComputePlasticSize(0, inner.right - inner.left + 1);
    // If the text fitted the viewer, the comparisons below could hold without any overflow and
    // would prove nothing, so the test stops here.
    ASSERT_GT(wrapped, viewer->Height());
    EXPECT_GE(shown.Height(), wrapped);
    EXPECT_GE(viewer->Content()->Height(), wrapped);
    EXPECT_TRUE(viewer->Content()->clipToParentClient);
}

// Close answers false here, unlike in the information viewer, where Close is the button that
// answers true.
TEST_F(ViewerTest, TheHelpViewerIsTrueOnlyForDisplayInWebBrowser) {
    struct Case {
        const char* name;
        std::vector<Act> acts;
        bool expected;
    } cases[] = {
        {"Display in web browser", {Click([](YControl& w) { return NamedButton(w, "Generate"); })}, true},
        {"Close", {Click([](YControl& w) { return NamedButton(w, "Close"); })}, false},
        {"Escape", {Key(kViewerEscape)}, false},
        {"close button", {CloseRequest()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnRun(c.acts, [](YControl& window) {
            EXPECT_EQ(window.Name(), YString("help"));
            EXPECT_EQ(window.GetCaption(), YString("Help"));
            EXPECT_EQ(window.minClientSizeX, 400);
            EXPECT_EQ(window.captionButtons, YControl::kCloseButton | YControl::kMaximizeButton |
                                                 YControl::kMinimizeButton | YControl::kCollapseButton);
            // The button is looked up by its name, Generate; the words the user reads are its
            // caption, checked separately below.
            auto* generate = static_cast<YButton*>(Named(window, "Generate"));
            ASSERT_NE(generate, nullptr);
            EXPECT_EQ(generate->modalValue, 3);
            EXPECT_EQ(widgettest::CaptionText(*generate->GetCaptionRef()), YString("Display in web browser"));
            // A find from 0 that returns 0 means the help text begins with this heading; what
            // follows the heading is not checked.
            EXPECT_EQ(generate->HelpText().Find(YString("<name>Display in web browser</name> button"), 0), 0);
            const auto& row = generate->owningLayout->Controls();
            ASSERT_EQ(row.size(), 2u);
            EXPECT_EQ(row[0], generate);  // left of Close
            EXPECT_EQ(row[1]->Name(), YString("Close"));
            // The default is Close, so the button that answers true is not the one preselected.
            EXPECT_EQ(window.defaultButton, row[1]);
        });
        EXPECT_EQ(RunHelpViewer(nullptr, YCaptionRef(YString("F1 help"), 24), YString("Help"), true), c.expected);
    }
}

// ShowHelpFor is called directly, with no F1 key injected. Escape ends the run it opens, and
// comparing the whole vector checks both the caption and that exactly one viewer ran.
TEST_F(ViewerTest, F1WithoutAnInstalledViewerRunsTheHelpViewer) {
    YControl* window = MakeWindow(100, 60);
    window->SetHelp(YString("The main window"));
    std::vector<YString> seen;
    OnRun({Key(kViewerEscape)}, [&](YControl& help) { seen.push_back(help.GetCaption()); });
    window->ShowHelpFor();
    EXPECT_EQ(seen, std::vector<YString>{YString("Help")});
}
