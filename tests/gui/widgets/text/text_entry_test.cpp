/*
 * Drives a value control's text editing against a recording service, so the tests can read the
 * title, text and kind of dialog the control asked for. The fixture installs the service before a
 * test body runs and removes it afterwards. The service keeps the control's callback, and calling
 * it plays the part of a user confirming a text.
 */
#include "gui/widgets/text/text_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/values/value_control.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using widgettest::ChangeCounter;
using widgettest::RecordingTextEntry;

namespace {

class TextEntryTest : public widgettest::WidgetTest {
protected:
    TextEntryTest() { SetTextEntryService(&entry); }
    // The destructor body runs before the members are destroyed, so the service is withdrawn while
    // entry still exists.
    ~TextEntryTest() override { SetTextEntryService(nullptr); }
    RecordingTextEntry entry;
};

}  // namespace

TEST_F(TextEntryTest, TitlesAndDialogs) {
    YControl* window = MakeWindow(300, 200);
    auto* control = new YValueControl(window, "v", new YValueNumber<double>(0.0, 10.0, 5.0), true,
                                      new YValueNumber<double>(0.0, 10.0, 8.0), true);
    control->EditAsText(false);
    EXPECT_EQ(entry.titles.back(), YString("Enter new value"));
    EXPECT_FALSE(entry.lastNonModal);
    EXPECT_EQ(entry.lifts, (std::vector<bool>{true, false}));

    auto* label = new YStatic(window, "label", YCaptionRef(YString("Cutoff"), 24));
    control->SetLinkedControl(label);
    control->EditAsText(false);  // the first dialog is deleted before the second opens
    EXPECT_EQ(entry.titles.back(), YString("Enter new value : Cutoff"));
    EXPECT_EQ(entry.deletedAtOpen, 1);

    control->EditAsText(true);
    EXPECT_EQ(entry.titles.back(), YString("Enter new maximum value : Cutoff"));
    EXPECT_TRUE(entry.lastNonModal);
    EXPECT_EQ(entry.lastText, control->MaxValue()->GetText());

    ChangeCounter changes(*control);
    // The maximum runs from 0 to 10, so the text 9 becomes 9 / 10 = 0.9 normalised.
    entry.result(YString("9"));
    EXPECT_EQ(control->MaxValue()->GetNormalised(), 0.9);
    EXPECT_EQ(changes.count, 1);
    delete control;  // the open dialog goes with the control
    EXPECT_EQ(entry.deleted, 3);
}

TEST_F(TextEntryTest, MissingValueOpensNothing) {
    YControl* window = MakeWindow(300, 200);
    auto* control = new YValueControl(window, "v", new YValueNumber<double>(), true);
    // The control was built without a maximum, so the request must neither reach the service nor
    // leave an editor.
    control->EditAsText(true);
    EXPECT_TRUE(entry.titles.empty());
    EXPECT_FALSE(control->editor);
}
