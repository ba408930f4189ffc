#include "gui/widgets/text_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/values/numeric_value.h"
#include "gui/widgets/static.h"
#include "gui/widgets/value_control.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using widgettest::ChangeCounter;

namespace {

/// A dialog stand-in that notes its deletion.
class FakeDialog : public YControl {
public:
    FakeDialog(int* deleted) : YControl(nullptr, "ValueByText"), deleted_(deleted) {}
    ~FakeDialog() override { ++*deleted_; }

private:
    // Points at the recorder's counter, so a dialog must be destroyed while the recorder is still
    // alive.
    int* deleted_;
};

class RecordingTextEntry : public TextEntryService {
public:
    // The calls are kept in order, which lets a test see that true was followed by false.
    void LiftCursorOverride(bool lift) override { lifts.push_back(lift); }
    std::unique_ptr<YControl> OpenValueDialog(YControl&, const YString& title, const YString& text,
                                              const CharacterFilter&,
                                              std::function<void(const YString&)> r) override {
        return Open(title, text, std::move(r), false);
    }
    std::unique_ptr<YControl> OpenEditDialogNonModal(YControl&, const YString& title, const YString& text,
                                                     const CharacterFilter&,
                                                     std::function<void(const YString&)> r) override {
        return Open(title, text, std::move(r), true);
    }
    std::unique_ptr<YControl> Open(const YString& title, const YString& text, std::function<void(const YString&)> r,
                                   bool nonModal) {
        titles.push_back(title);
        lastText = text;
        lastNonModal = nonModal;
        result = std::move(r);
        // Taken before the new dialog exists, so it counts just the dialogs already gone; 1 at the
        // second opening means the first went beforehand.
        deletedAtOpen = deleted;
        return std::make_unique<FakeDialog>(&deleted);
    }
    std::vector<bool> lifts;
    std::vector<YString> titles;
    YString lastText;
    bool lastNonModal = false;
    std::function<void(const YString&)> result;
    int deleted = 0;
    int deletedAtOpen = 0;
};

class TextEntryTest : public widgettest::WidgetTest {
protected:
    // The member entry is constructed before this body runs and outlives the destructor body, so
    // the installed pointer stays valid in between.
    TextEntryTest() { SetTextEntryService(&entry); }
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
    // Runs the callback of the latest opening, the one for the maximum, so 9 in a range of 0 to 10
    // gives 0.9 there and one change event.
    entry.result(YString("9"));
    EXPECT_EQ(control->MaxValue()->GetNormalised(), 0.9);
    EXPECT_EQ(changes.count, 1);
    delete control;  // the open dialog goes with the control
    // Three dialogs were opened, and with the control gone none may remain.
    EXPECT_EQ(entry.deleted, 3);
}

TEST_F(TextEntryTest, MissingValueOpensNothing) {
    YControl* window = MakeWindow(300, 200);
    auto* control = new YValueControl(window, "v", new YValueNumber<double>(), true);
    control->EditAsText(true);
    // No title recorded means that neither opening call was made.
    EXPECT_TRUE(entry.titles.empty());
    EXPECT_FALSE(control->editor);
}
