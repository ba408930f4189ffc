/*
 * Checks how installed addon packs are offered for uninstallation and how the choice becomes a
 * request. OnUninstallAddons reads the record files of a folder, passes the pack names to a
 * chooser and, after Ok, flags the records of the ticked packs and raises the model's request.
 * Some tests hand it a lambda that answers at once; others open the real list window on a headless
 * display and feed it mouse and key events. A raised request makes the next call show only a
 * message, so the fixtures reset it when they end.
 */
#include "app/manager/addon_list_window.h"

#include "app/run/manager_download.h"
#include "gui/style/plain_style.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/lists/list_window.h"
#include "gui/window/input_event.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "tests/app/offline/offline_fixture.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace offlinetest {
namespace {

using veltrane::platform::display::WindowId;

// The install records the uninstall flags, by file name.
std::vector<std::string> FlaggedRecords(const ManagerModel& model) {
    std::vector<std::string> out;
    // installLogs and installLogFiles run in parallel: the record at an index came from the file
    // named at the same index. A record without the attribute yields the empty default and counts
    // as not flagged.
    for (size_t i = 0; i < model.installLogs.size(); ++i) {
        YString flag;
        model.installLogs[i]->GetAttributeText(flag, YHashedName::FromLiteral("uninstallflag"), YString());
        if (Ascii(flag) == "1") out.push_back(Ascii(model.installLogFiles[static_cast<int32_t>(i)]));
    }
    return out;
}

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
            // Ticks are copied up to the shorter of the two lists, so an empty tick leaves the
            // ticks as they came in.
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
    std::vector<std::string> Flagged() { return FlaggedRecords(model); }
    static bool Aborted() {
        // The download state is a global guarded by this lock, so the flag is copied out while the
        // lock is held.
        ScopedLock hold(g_managerDownload.lock);
        return g_managerDownload.abortRequested;
    }

    std::string folder;
    AddonListChooser choose;
    std::vector<bool> tick;
    // What the chooser returns: 1 means Ok, 2 means Cancel.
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
    // All rows are ticked, so that it is the Cancel result alone that keeps the records unflagged.
    tick = {true, true, true};
    Open();
    EXPECT_EQ(shownAs, "Uninstall|Uninstall addons");
    // Five files give four records and three rows. The drum row is spelled DRUMS as in 3.xml,
    // which sorts ahead of 10.xml because the file names are ordered by number, not character by
    // character.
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
    // Ok also sets the abort request of the manager download, besides the model's own flag.
    EXPECT_TRUE(Aborted());

    // A pending request: only the message.
    rows.clear();
    // rows was emptied first, so it can only stay empty if the chooser is not called at all.
    Open();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(messages.infos,
              std::vector<std::string>{
                  "Addon(s) uninstallation already in progress, please wait until it's finished and try again."});
    EXPECT_EQ(model.installLogs.size(), 4u);
}

TEST_F(UninstallAddonsTest, NoRecordsNoWindow) {
    Record("broken.xml", "<record");
    // The chooser overwrites this marker, so finding it unchanged proves that no window was
    // offered.
    shownAs = "none";
    Open();
    EXPECT_EQ(shownAs, "none");
    EXPECT_TRUE(messages.infos.empty());
    ASSERT_EQ(messages.markups.size(), 1u) << "the text is mark-up";
    // rfind limited to position 0 matches only at the start, so this checks the opening of the
    // text and leaves the rest open.
    EXPECT_EQ(messages.markups[0]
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
    // State 2 arrives as a plain 1 through the pointer; the starting 7 shows that the byte is
    // overwritten rather than merely found nonzero.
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
    // The hooks capture the fixture, so they must be gone before it is.
    ~AddonListWindowTest() override { system->SetModalRunHook(nullptr); }
    /// Ends the next modal run with the value as soon as it starts.
    void EndWith(int32_t value) {
        // The call that opens the window returns only after its modal run ends, so the hook has to
        // be installed before that call. It gets the id of the new window and ends that run with
        // the given value.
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

/// Rows of 20 pixels ("DefaultListBoxItemHeight") with check boxes of 10.
class ListMetricsStyle : public YPlainStyle {
public:
    int32_t GetStdMetric(int32_t index) override {
        if (index == 8) return 20;
        if (index == 9) return 10;
        return YPlainStyle::GetStdMetric(index);
    }
};

/// The "Uninstall addons" window as a person uses it: rows ticked with the mouse and the keys
/// through the window's own input, then "Ok".
class UninstallAddonsByHandTest : public AddonListWindowTest {
protected:
    using ServerEvent = veltrane::platform::display::ServerEvent;

    UninstallAddonsByHandTest() {
        folder = dir.File("InstalledProducts");
        fs::create_directories(folder);
        model.messages = &messages;
        // The names are in alphabetical order, so rows 0 to 3 are Bass, Drums, Strings and Voices.
        for (const char* name : {"Bass", "Drums", "Strings", "Voices"})
            WriteFile(folder + "/" + name + ".xml", std::string("<record name=\"") + name + "\"/>");
    }
    ~UninstallAddonsByHandTest() override {
        model.addonRequestFlags.exchange(0);
        // style is a member of this class and is destroyed before the base class members, so the
        // windows that use it have to be dropped in this body.
        root.reset();  // the windows go before their style
    }

    void Send(WindowId window, int32_t kind, YPixelPoint at, int32_t key = 0) {
        ServerEvent event;
        event.window = window;
        event.kind = kind;
        event.x = at.x;
        event.y = at.y;
        event.key = key;
        headless->Inject(event);
    }
    void ClickAt(WindowId window, YPixelPoint at) {
        Send(window, InputEvent::kMove, at);
        Send(window, InputEvent::kLeftDown, at, InputEvent::kLeftButton);
        Send(window, InputEvent::kLeftUp, at);
    }
    // Turns a rectangle in the control's own coordinates into a point in window coordinates, as
    // Send needs. Edges 0 and 99 in a control placed at x 50 give 50 + 49 = 99.
    static YPixelPoint Middle(const YControl& control, const YPixelRect& r) {
        return {control.WindowPosition().x + (r.left + r.right) / 2, control.WindowPosition().y + (r.top + r.bottom) / 2};
    }
    /// Runs the button's handler; in the window's modal run, `act` gets the list window.
    void Open(const std::function<void(WindowId, YListWindow&)>& act) {
        system->SetModalRunHook([this, act](WindowId id) {
            auto record = system->Find(id);
            auto* window = record != nullptr ? dynamic_cast<YListWindow*>(record->client) : nullptr;
            if (window == nullptr) {
                // A window of another kind is closed with 2 straight away, since act does not run
                // for it and nothing else in the test would end the modal run.
                system->EndModalLoop(id, 2);
                return;
            }
            act(id, *window);
        });
        YControl* owner = MakeWindow(400, 300);
        owner->SetStyle(&style);  // the list window takes its owner's style
        OnUninstallAddons(model, Text(folder),
                          [owner](const YString& name, const YString& title, const YArray<YString>& texts,
                                  std::vector<bool>& ticked) {
                              return RunAddonListWindow(owner, name, title, texts, ticked);
                          });
    }
    std::vector<std::string> Flagged() { return FlaggedRecords(model); }

    ListMetricsStyle style;
    veltrane::test::TempDir dir;
    std::string folder;
    ManagerModel model;
    RecordingMessages messages;
};

TEST_F(UninstallAddonsByHandTest, TheBoxTheRowWithSpaceAndOkUninstallExactlyTheTickedPacks) {
    std::string seen;
    Open([&](WindowId id, YListWindow& window) {
        YStringListBox& list = *window.list;
        window.SetSize(300, 400);  // the test style measures no text
        window.LayoutWindow();
        ASSERT_TRUE(list.itemChecks) << "every row shows its check box";
        ASSERT_EQ(list.ItemCount(), 4);
        const YPixelRect box = list.CheckBoxRect(list.GetItemRect(1));
        EXPECT_GT(box.right - box.left, 4);
        EXPECT_GE(box.top, list.GetItemRect(1).top);
        EXPECT_LE(box.bottom, list.GetItemRect(1).bottom);
        // "Drums" by its box; "Voices" by a click on its row and Space; "Bass" ticked and
        // unticked again by its box.
        ClickAt(id, Middle(list, box));
        // This click picks the row and must not tick it: a tick here would be undone by Space, and
        // Voices would end unticked.
        ClickAt(id, Middle(list, list.GetItemRect(3)));
        Send(id, InputEvent::kKeyDown, {}, VKey::kSpace);
        Send(id, InputEvent::kKeyUp, {}, VKey::kSpace);
        const YPixelRect bass = list.CheckBoxRect(list.GetItemRect(0));
        ClickAt(id, Middle(list, bass));
        ClickAt(id, Middle(list, bass));
        // Injected events wait until they are pumped, so the queue is drained before the row
        // states are read.
        while (system->PumpMessages() > 0) {
        }
        for (int32_t i = 0; i < list.ItemCount(); ++i)
            seen += (list.GetItemState(i) & YListItemBase::kCheckMask) != 0 ? "x" : "-";
        ASSERT_NE(window.defaultButton, nullptr);
        // This click is not pumped here; the modal run handles it after the hook returns and ends
        // with Ok.
        ClickAt(id, Middle(*window.defaultButton,
                           {0, 0, window.defaultButton->Width() - 1, window.defaultButton->Height() - 1}));
    });
    EXPECT_EQ(seen, "-x-x");
    EXPECT_EQ(Flagged(), (std::vector<std::string>{"Drums.xml", "Voices.xml"}));
    EXPECT_EQ(model.addonRequestFlags.load(), 1);
}

// Escape in the list of several selectable rows clears the selection and is the list's: the
// window stays open with its ticks, and Ok then uninstalls the ticked pack.
TEST_F(UninstallAddonsByHandTest, EscapeClearsTheListsSelectionAndLeavesTheWindowOpen) {
    // Each flag starts as the opposite of what is expected, so a hook that never runs fails the
    // test.
    bool selectedBefore = false, selectedAfter = true, stillOpen = false;
    Open([&](WindowId id, YListWindow& window) {
        YStringListBox& list = *window.list;
        window.SetSize(300, 400);
        window.LayoutWindow();
        ASSERT_TRUE(list.multiSelect);
        ClickAt(id, Middle(list, list.CheckBoxRect(list.GetItemRect(1))));
        // Clicked beside its box, so row 2 becomes selected without a tick; that is why only Drums
        // is flagged at the end.
        ClickAt(id, Middle(list, list.GetItemRect(2)));
        while (system->PumpMessages() > 0) {
        }
        selectedBefore = (list.GetItemState(2) & YListItemBase::kStateSelected) != 0;
        Send(id, InputEvent::kKeyDown, {}, VKey::kEscape);
        Send(id, InputEvent::kKeyUp, {}, VKey::kEscape);
        // Drained before the end is asked for, otherwise Escape would still be waiting and could
        // not have closed the window yet.
        while (system->PumpMessages() > 0) {
        }
        selectedAfter = false;
        for (int32_t i = 0; i < list.ItemCount(); ++i)
            selectedAfter |= (list.GetItemState(i) & YListItemBase::kStateSelected) != 0;
        // A run Escape ended refuses the end asked for here.
        stillOpen = system->EndModalLoop(id, 1);
    });
    EXPECT_TRUE(selectedBefore) << "the click selected no row";
    EXPECT_FALSE(selectedAfter) << "Escape left rows selected";
    EXPECT_TRUE(stillOpen) << "Escape closed the window";
    EXPECT_EQ(Flagged(), (std::vector<std::string>{"Drums.xml"}));
    EXPECT_EQ(model.addonRequestFlags.load(), 1);
}

}  // namespace
}  // namespace offlinetest
