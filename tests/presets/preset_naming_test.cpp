#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/control/control.h"
#include "gui/control/windows.h"
#include "gui/startup/windows_module.h"
#include "presets/preset_naming.h"
#include "presets/startup/preset_startup.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/presets/preset_test_util.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using presettest::Attr;
using presettest::Text;
using veltrane::test::Ascii;

namespace {

// The dialog double: records what it was shown and answers from a script, one answer a call.
class ScriptedDialog : public YEditDialogWithInfo {
public:
    struct Answer {
        bool confirm;
        const char* name;
        const char* info;
    };
    explicit ScriptedDialog(std::vector<Answer> answers) : answers_(std::move(answers)) { SetEditDialogWithInfo(this); }
    ~ScriptedDialog() override { SetEditDialogWithInfo(nullptr); }

    bool EditDialogWithInfo(YControl*, const YString& prompt, YString& first, const YString& secondLabel,
                            YString& second) override {
        EXPECT_EQ(prompt, YString("Enter the name of the new preset"));
        EXPECT_EQ(secondLabel, YString("Information"));
        shown.push_back(Ascii(first) + "|" + Ascii(second));
        if (shown.size() > answers_.size()) return false;
        const Answer& a = answers_[shown.size() - 1];
        first = YString(a.name);
        second = YString(a.info);
        return a.confirm;
    }
    std::vector<std::string> shown;

private:
    std::vector<Answer> answers_;
};

TEST(EditPresetNameAndInfo, ProposalsAndAnswers) {
    struct Case {
        int32_t count;
        const char* suggested;
        const char* oldInfo;  // null: no "info"
        std::vector<ScriptedDialog::Answer> answers;
        bool result;
        std::vector<std::string> shown;
        const char* name;  // "<none>" when unchanged
        const char* info;
    } cases[] = {
        {4, "", nullptr, {{true, "Pad", "soft"}}, true, {"Preset 5|"}, "Pad", "soft"},
        {0, "", "old", {{true, "Pad", ""}}, true, {"Preset 1|old"}, "Pad", ""},
        {4, "Warm Lead", nullptr, {{true, "Warm Lead", ""}}, true, {"Warm Lead|"}, "Warm Lead", ""},
        // An empty name asks again with what was entered; cancelling then leaves the preset alone.
        {2, "", "old", {{true, "", "typed"}, {false, "x", "y"}}, false, {"Preset 3|old", "|typed"}, "<none>", "old"},
        {2, "", nullptr, {{true, "", "i"}, {true, "Bass", "i"}}, true, {"Preset 3|", "|i"}, "Bass", "i"},
    };
    for (const Case& c : cases) {
        YXmlNode preset(YString("preset"));
        if (c.oldInfo != nullptr) preset.SetAttribute(YHashedName::FromLiteral("info"), Text(c.oldInfo));
        ScriptedDialog dialog(c.answers);
        EXPECT_EQ(EditPresetNameAndInfo(preset, c.count, nullptr, false, YString(c.suggested)), c.result);
        EXPECT_EQ(dialog.shown, c.shown);
        EXPECT_EQ(Attr(preset, "name"), c.name);
        EXPECT_EQ(Attr(preset, "info"), c.info == nullptr ? "<none>" : c.info);
    }
}

TEST(EditPresetNameAndInfo, QuietAsksNothing) {
    YXmlNode preset(YString("preset"));
    ScriptedDialog dialog({});
    EXPECT_TRUE(EditPresetNameAndInfo(preset, 3, nullptr, true, YString()));
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_EQ(preset.Attributes().Count(), 0);
}

TEST(EditPresetNameAndInfo, ServesTheControlsSavePresetOnceThePresetLibraryStarted) {
    InstallPresetServices();
    ASSERT_NE(GetPresetNameEditor(), nullptr);
    ScriptedDialog dialog({{true, "Mine", "about"}});
    YControl control(nullptr, YString("c"));
    YXmlNode preset(YString("preset"));
    EXPECT_TRUE(control.SavePreset(&preset, 9, nullptr, false, YString()));
    EXPECT_EQ(dialog.shown, std::vector<std::string>{"Preset 10|"});
    EXPECT_EQ(Attr(preset, "name"), "Mine");
}

class StandardNamingDialogTest : public dialogtest::DialogTest {};

TEST_F(StandardNamingDialogTest, WithoutAHookTheEditDialogAsksAndItsSilentOkNamesThePreset) {
    std::vector<std::string> seen;
    system->SetModalRunHook([this, &seen](dialogtest::WindowId id) {
        auto record = system->Find(id);
        auto* window = dynamic_cast<YControl*>(record->client);
        ASSERT_NE(window, nullptr);
        seen.push_back(Ascii(window->Name()));
        system->EndModalLoop(id, SilentModalAnswer(*window));
    });
    YXmlNode preset(YString("preset"));
    preset.SetAttribute(YHashedName::FromLiteral("info"), Text("warm"));
    // Ok is the dialog's default button: the silent run confirms the proposed name and information.
    EXPECT_TRUE(EditPresetNameAndInfo(preset, 4, nullptr, false, YString()));
    EXPECT_EQ(seen, std::vector<std::string>{"EditDialogWithInfo"});
    EXPECT_EQ(Attr(preset, "name"), "Preset 5");
    EXPECT_EQ(Attr(preset, "info"), "warm");
}

TEST(GetPresetFolderPath, ChainsTheFolderNames) {
    YXmlNode root(YString("Echopresets"));
    root.SetAttribute(YHashedName::FromLiteral("Name"), Text("Root"));
    YXmlNode* a = root.AddChild(YString("Directory"));
    a->SetAttribute(YHashedName::FromLiteral("Name"), Text("a"));
    YXmlNode* nameless = a->AddChild(YString("Directory"));
    YXmlNode* b = nameless->AddChild(YString("Directory"));
    b->SetAttribute(YHashedName::FromLiteral("Name"), Text("b"));
    YString path;
    GetPresetFolderPath(path, *a);
    EXPECT_EQ(Ascii(path), "a");
    GetPresetFolderPath(path, *nameless);
    EXPECT_EQ(Ascii(path), "a~");
    GetPresetFolderPath(path, *b);
    EXPECT_EQ(Ascii(path), "a~~b");
}

// A child that notes in a shared log when it loads its state; the window notes its refresh.
class LoggingControl : public YControl {
public:
    LoggingControl(YControl* parent, const char* name, std::vector<std::string>& log)
        : YControl(parent, YString(name)), log_(log) {}
    void LoadState(YXmlNode& node) override {
        log_.push_back(Ascii(Name()) + ".load");
        YControl::LoadState(node);
    }
    void Actualise() override { log_.push_back(Ascii(Name()) + ".refresh"); }

private:
    std::vector<std::string>& log_;
};

class PresetWindowStateTest : public ::testing::Test, public controltest::GuiFixture {};

TEST_F(PresetWindowStateTest, TreeFirstThenRefreshThenListThenPendingPreset) {
    std::vector<std::string> log;
    LoggingControl window(root.get(), "window", log);
    auto* tree = new LoggingControl(&window, "tree", log);
    auto* list = new LoggingControl(&window, "list", log);
    auto* other = new LoggingControl(&window, "other", log);
    other->enableSaveState = false;
    YXmlNode state(YString("state"));
    state.AddChild(YString("tree"));
    state.AddChild(YString("list"));
    YXmlNode preset(YString("preset"));
    YXmlNode* pending = &preset;
    LoadPresetWindowState(window, *tree, *list, state, pending, [&](YXmlNode& p) {
        EXPECT_EQ(&p, &preset);
        log.push_back("select");
    });
    EXPECT_EQ(log, (std::vector<std::string>{"tree.load", "window.refresh", "list.load", "select"}));
    EXPECT_EQ(pending, nullptr);
    EXPECT_TRUE(tree->enableSaveState);
    EXPECT_TRUE(list->enableSaveState);

    log.clear();
    LoadPresetWindowState(window, *tree, *list, state, pending, [&](YXmlNode&) { log.push_back("select"); });
    EXPECT_EQ(log, (std::vector<std::string>{"tree.load", "window.refresh", "list.load"}));
}

TEST_F(PresetWindowStateTest, ResetForcedCursorShowsTheWindowsOwnCursorAgain) {
    YWindows gui(&guiLock);
    YControl* window = MakeWindow(100, 60);
    system->SetForegroundWindow(window->Native()->handle);
    gui.forcedCursor = 1;
    window->UpdateCursor();
    ASSERT_EQ(headless->Cursor(), 1);
    ResetForcedCursor();
    EXPECT_EQ(gui.forcedCursor.load(), -1);
    EXPECT_NE(headless->Cursor(), 1);
}

}  // namespace
