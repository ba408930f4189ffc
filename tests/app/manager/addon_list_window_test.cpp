#include "app/manager/addon_list_window.h"

#include "app/run/manager_download.h"
#include "gui/widgets/lists/list_window.h"
#include "gui/window/window_system.h"
#include "tests/app/offline/offline_fixture.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace offlinetest {
namespace {

using veltrane::platform::display::WindowId;

class UninstallAddonsTest : public OfflineTest {
protected:
    void SetUp() override {
        OfflineTest::SetUp();
        folder = dir.File("InstalledProducts");
        fs::create_directories(folder);
        choose = [this](const YString& name, const YString& title, const YArray<YString>& texts,
                        std::vector<bool>& ticked) {
            shownAs = Ascii(name) + "|" + Ascii(title);
            rows.clear();
            for (const YString& text : texts) rows.push_back(Ascii(text));
            for (size_t i = 0; i < ticked.size() && i < tick.size(); ++i) ticked[i] = tick[i];
            return result;
        };
    }
    void TearDown() override {
        model.addonRequestFlags.exchange(0);
        OfflineTest::TearDown();
    }
    void Record(const std::string& file, const std::string& content) { WriteFile(folder + "/" + file, content); }
    void Open() { OnUninstallAddons(model, Text(folder), choose); }
    std::vector<std::string> Flagged() {
        std::vector<std::string> out;
        for (size_t i = 0; i < model.installLogs.size(); ++i) {
            YString flag;
            model.installLogs[i]->GetAttributeText(flag, YHashedName::FromLiteral("uninstallflag"), YString());
            if (Ascii(flag) == "1") out.push_back(Ascii(model.installLogFiles[static_cast<int32_t>(i)]));
        }
        return out;
    }
    static bool Aborted() {
        ScopedLock hold(ManagerDownload.lock);
        return ManagerDownload.abortRequested;
    }

    std::string folder;
    AddonListChooser choose;
    std::vector<bool> tick;
    int32_t result = 1;
    std::string shownAs;
    std::vector<std::string> rows;
};

TEST_F(UninstallAddonsTest, RecordsListedFlaggedAndRequested) {
    Record("10.xml", "<record name=\"Drums\"/>");
    Record("2.xml", "<record name=\"Bass\" count=\"3\"/>");
    Record("3.xml", "<record name=\"DRUMS\"/>");  // the same pack ignoring case: one row
    Record("4.xml", "");                          // not a record: left out
    Record("Strings.xml", "<record/>");           // no name: listed by its file name
    result = 2;
    tick = {true, true, true};
    Open();
    EXPECT_EQ(shownAs, "Uninstall|Uninstall addons");
    EXPECT_EQ(rows, (std::vector<std::string>{"Bass", "DRUMS", "Strings"}));
    // Cancel flags nothing and raises nothing; the records stay listed.
    EXPECT_TRUE(Flagged().empty());
    EXPECT_EQ(model.addonRequestFlags.load(), 0);
    ASSERT_EQ(model.installLogFiles.Count(), 4);
    EXPECT_EQ(Ascii(model.installLogFiles[0]), "2.xml");
    EXPECT_EQ(Ascii(model.installLogFiles[3]), "Strings.xml");

    // Ok with the drum row ticked: both drum records, whatever their letter case.
    result = 1;
    tick = {false, true, false};
    Open();
    EXPECT_EQ(Flagged(), (std::vector<std::string>{"3.xml", "10.xml"}));
    EXPECT_EQ(model.addonRequestFlags.load(), 1);
    EXPECT_TRUE(Aborted());

    // A pending request: only the message.
    rows.clear();
    Open();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(messages.infos,
              std::vector<std::string>{
                  "Addon(s) uninstallation already in progress, please wait until it's finished and try again."});
    EXPECT_EQ(model.installLogs.size(), 4u);
}

TEST_F(UninstallAddonsTest, NoRecordsNoWindow) {
    Record("broken.xml", "<record");
    shownAs = "none";
    Open();
    EXPECT_EQ(shownAs, "none");
    ASSERT_EQ(messages.infos.size(), 1u);
    EXPECT_EQ(messages.infos[0]
                  .rfind("<b>There are no addons, that could be uninstalled.</b><p><p>Note that addon installed "
                         "prior to version 14.09",
                         0),
              0u);
    EXPECT_EQ(model.addonRequestFlags.load(), 0);
    // A tick that matches no record raises nothing.
    EXPECT_EQ(FlagInstallRecords(model, YArray<YString>()), 0);
    EXPECT_EQ(model.addonRequestFlags.load(), 0);
}

TEST(AddonListItems, StateBoundFlagAndOrder) {
    AddonListItem item(Text(std::string("Drums")));
    EXPECT_EQ(*item.boundFlag, 0);
    uint8_t bound = 7;
    item.boundFlag = &bound;
    EXPECT_TRUE(item.SetState(2));
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(item.changed, 1);
    EXPECT_TRUE(item.IsTicked());
    item.SetCheck(0);  // the list box's tick goes the same way
    EXPECT_EQ(bound, 0);
    EXPECT_FALSE(item.IsTicked());
    YString text;
    item.GetText(text);
    EXPECT_EQ(Ascii(text), "Drums");
    AddonListItem other(Text(std::string("drums")));
    EXPECT_EQ(item.Compare(other), 0);
    EXPECT_LT(item.CompareText(Text(std::string("Strings"))), 0);
}

class AddonListWindowTest : public widgettest::WidgetTest {
protected:
    ~AddonListWindowTest() override { system->SetModalRunHook(nullptr); }
    /// Ends the next modal run with the value as soon as it starts.
    void EndWith(int32_t value) {
        system->SetModalRunHook([this, value](WindowId id) { system->EndModalLoop(id, value); });
    }
};

TEST_F(AddonListWindowTest, TicksGoInAndComeBack) {
    YControl* owner = MakeWindow(300, 200);
    YArray<YString> texts;
    for (const char* name : {"Bass", "Drums", "Strings"}) texts.Append_String(YString(name));
    std::vector<bool> ticked{false, true, false};
    EndWith(2);  // Cancel
    EXPECT_EQ(RunAddonListWindow(owner, YString("AddonsSelection"), YString("Select which addons to download"), texts,
                                 ticked),
              2);
    EXPECT_EQ(ticked, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace offlinetest
