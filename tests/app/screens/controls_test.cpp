// The controls a person meets on the manager window and the style window, driven through the
// window server (XTest on the private Xvfb, injected events on the headless server): a colour
// button of the style window opens "Select a color" (taken as the stage's window "colour-editor")
// whose trackers show their values in their value fields, not on their tracks; the collapsed
// offline panel shows its Collapse button and a click on its band opens it; the title band
// shows an icon before the title; the status line and a box keep the case of the paths they
// quote; Enter opens the current folder of "Select path" and Escape clears the selection of
// "Uninstall addons", both windows staying open, and the search field's focus mark reads 3:1 on the field and around it; the pages share the window's size
// and a scale step scales it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/manager/manager_window.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "editors/colour/colour_editor.h"
#include "editors/colour/colour_select_button.h"
#include "graphics/font/font.h"
#include "gui/control/style.h"
#include "gui/dialogs/directory_selection_window.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/message_box.h"
#include "gui/dialogs/path_edit.h"
#include "gui/style/caption_bar.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/widgets/lists/list_box.h"
#include "gui/widgets/lists/list_window.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/values/tracker.h"
#include "gui/window/input_event.h"
#include "platform/display/input_kinds.h"
#include "tests/app/screens/stage.h"
#include "xml/archive/install_log.h"

using namespace veltrane;

namespace screens {
namespace {

namespace display = veltrane::platform::display;
namespace fs = std::filesystem;

// ---- what was found, checked by the cases below ----

struct ControlFacts {
    // The colour editor a colour button of the style window opens.
    bool editorOpened = false;
    std::string editorTitle;
    bool editorKeptColour = false;  // Cancel left the button's colour
    int32_t trackers = 0;
    int32_t trackersShowingValues = 0;  // value text ink in the value field
    int32_t inkOnTracks = 0;            // value text ink left of the fields, on the tracks
    // The collapsed offline panel.
    bool panelFound = false, panelStartsCollapsed = false, panelOpenedByClick = false;
    int32_t collapseButtonInk = -1;
    // The title band's icon cell.
    int32_t iconInk = -1;
    // The letter 'p' as the style draws it in a label, the status line and a box's message.
    char16_t labelP = 0, statusP = 0, boxP = 0;
    // Keys.
    bool selectPathOpened = false, enterToggledFolder = false, enterLeftOpen = false;
    bool uninstallOpened = false, rowSelected = false, escapeCleared = false, escapeLeftOpen = false;
    double focusOnBar = 0, focusOnField = 0;
    // The window's size on each page and around a scale step.
    std::vector<YPixelSize> pageSizes;
    YPixelSize before, scaled, back;
    double scaleBefore = 0, scaleAfter = 0;
    std::string problem;
};

ControlFacts& Facts() {
    static ControlFacts facts;
    return facts;
}

// ---- input as the window server brings it ----

YPixelPoint MiddleOf(const YControl& control) {
    const YPixelPoint at = control.WindowPosition();
    return {at.x + control.Width() / 2, at.y + control.Height() / 2};
}

void InjectEvent(YControl& window, int32_t kind, YPixelPoint at, int32_t key = 0, uint8_t modifiers = 0) {
    display::ServerEvent event;
    event.window = window.Native()->handle;
    event.kind = kind;
    event.x = at.x;
    event.y = at.y;
    event.key = key;
    event.modifiers = modifiers;
    Headless()->Inject(std::move(event));
}

// A click at a point of the window (window pixels).
void ClickOn(YControl& window, YPixelPoint at) {
    if (windowtest::XvfbSession* xvfb = Xvfb()) {
        const YWindowSystem::ScreenRect frame = System().Server().Frame(window.Native()->handle);
        xvfb->MovePointer(frame.left + at.x, frame.top + at.y);
        Pass(60);
        xvfb->Press(1);
        Pass(60);
        xvfb->Release(1);
    } else {
        InjectEvent(window, display::kMove, at);
        InjectEvent(window, display::kLeftDown, at, 0, display::kModLeftButton);
        InjectEvent(window, display::kLeftUp, at);
    }
    Pass(150);
}

void PressKey(YControl& window, int32_t key, const char* xName) {
    if (windowtest::XvfbSession* xvfb = Xvfb()) {
        xvfb->TypeKey(xName);
    } else {
        InjectEvent(window, display::kKeyDown, {0, 0}, key);
        InjectEvent(window, display::kKeyUp, {0, 0}, key);
    }
    Pass(100);
}

YControl* ClientOf(display::WindowId id) {
    auto record = System().Find(id);
    return record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
}

// The modal hook the stage gives its windows outside these passes: every run ends with 2.
void EndEveryRun() {
    System().SetModalRunHook([](display::WindowId id) { System().EndModalLoop(id, 2); });
}

// ---- pixels ----

bool Differs(uint32_t a, uint32_t b, int32_t by = 16) {
    for (int32_t shift = 0; shift <= 16; shift += 8)
        if (std::abs(static_cast<int32_t>((a >> shift) & 255) - static_cast<int32_t>((b >> shift) & 255)) > by)
            return true;
    return false;
}

uint32_t At(const YBitmap& image, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return 0;
    return image.Row(y)[x];
}

double PixelLuminance(uint32_t pixel) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((pixel >> 16) & 255) + 0.7152 * channel((pixel >> 8) & 255) + 0.0722 * channel(pixel & 255);
}
double PixelContrast(uint32_t a, uint32_t b) {
    const double la = PixelLuminance(a), lb = PixelLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

YBitmap RepaintedNow(YControl& window) {
    window.Invalidate();
    Settle();
    Pass(60);
    return Painted(window);
}

YControl* Named(YControl& control, const char* name) {
    for (YControl* child : control.Children()) {
        if (ToNative(child->Name()) == name) return child;
        if (YControl* found = Named(*child, name)) return found;
    }
    return nullptr;
}

// ---- the style window's colour button and its editor ----

// The editor's trackers: the value text's ink (what their texts add to the picture) lies in the
// value fields their style gives, none on the tracks.
void MeasureTrackers(editors::YColorEditor& editor) {
    ControlFacts& facts = Facts();
    YControl& window = *editor.TopWindow();
    auto* style = dynamic_cast<YStyle*>(&editor.StyleInstance());
    if (style == nullptr) return;
    const YBitmap shown = RepaintedNow(window);
    for (YTracker* tracker : editor.trackers) tracker->captionAlpha = 0;
    const YBitmap bare = RepaintedNow(window);
    for (YTracker* tracker : editor.trackers) tracker->captionAlpha = 255;
    RepaintedNow(window);
    if (shown.Size() != bare.Size()) return;
    for (YTracker* tracker : editor.trackers) {
        if (!tracker->IsVisibleRecursive() || tracker->Width() <= 0) continue;
        ++facts.trackers;
        const YPixelRect field = style->GetTrackerRect(*tracker);
        const YPixelPoint at = tracker->WindowPosition();
        int32_t inField = 0;
        for (int32_t y = 0; y < tracker->Height(); ++y)
            for (int32_t x = 0; x < tracker->Width(); ++x) {
                if (!Differs(At(shown, at.x + x, at.y + y), At(bare, at.x + x, at.y + y), 8)) continue;
                if (!field.IsEmpty() && x >= field.left) ++inField;
                else ++facts.inkOnTracks;
            }
        if (inField > 0) ++facts.trackersShowingValues;
    }
}

// A click on the Highlights button of the style window opens its editor: taken, measured and
// cancelled.
void OpenColourEditor(YControl& panel) {
    ControlFacts& facts = Facts();
    auto* button = dynamic_cast<YColorButton*>(Named(panel, "maincoloreditor3"));
    if (button == nullptr || panel.Native() == nullptr) {
        facts.problem += "no Highlights colour button; ";
        return;
    }
    const uint32_t before = button->Colour();
    System().SetModalRunHook([&facts](display::WindowId id) {
        auto* editor = dynamic_cast<editors::YColorEditor*>(ClientOf(id));
        if (editor != nullptr && !facts.editorOpened) {
            facts.editorOpened = true;
            facts.editorTitle = ToNative(editor->GetCaption());
            TakeWindow("colour-editor", *editor);
            MeasureTrackers(*editor);
        }
        System().EndModalLoop(id, 2);
    });
    ClickOn(panel, MiddleOf(*button));
    Settle();
    EndEveryRun();
    facts.editorKeptColour = button->Colour() == before;
}

// ---- the manager window ----

CaptionBar* CaptionBarOf(YControl& control) { return control.Attachments().FindObject<CaptionBar>(CaptionBar::kTag); }

void SelectPage(ManagerWindow& window, int32_t page) {
    window.tabSet->SetSelected(page, true);
    window.LayoutWindow();
    Settle();
}

// The icon cell left of the title: what differs there from the band beside the title's end.
void MeasureTitleIcon(ManagerWindow& window) {
    CaptionBar* bar = CaptionBarOf(window);
    if (bar == nullptr || bar->panel == nullptr || bar->panel->textSpace == nullptr) return;
    const YControl& space = *bar->panel->textSpace;
    const YBitmap image = RepaintedNow(window);
    const YPixelPoint at = space.WindowPosition();
    const int32_t cell = window.StyleInstance().ScaleSize(24);
    int32_t ink = 0;
    for (int32_t y = at.y; y < at.y + space.Height(); ++y) {
        const uint32_t band = At(image, at.x + space.Width() - 2, y);
        for (int32_t x = at.x; x < at.x + cell; ++x) ink += Differs(At(image, x, y), band) ? 1 : 0;
    }
    Facts().iconInk = ink;
}

// The offline panel as the Settings page builds it: collapsed, with its Collapse button in sight;
// a click on its band opens it. It is folded again after.
void OpenTheOfflinePanel(ManagerWindow& window) {
    ControlFacts& facts = Facts();
    SelectPage(window, 2);
    YControl* panel = Named(*window.settingsPage, "PluginOfflinePanel");
    CaptionBar* bar = panel != nullptr ? CaptionBarOf(*panel) : nullptr;
    if (bar == nullptr || bar->collapse == nullptr || bar->panel == nullptr) return;
    facts.panelFound = true;
    facts.panelStartsCollapsed = panel->IsCollapsed();
    const YBitmap image = RepaintedNow(window);
    // The button's pixels against the band's in the same rows, left of every button.
    const YPixelPoint button = bar->collapse->WindowPosition();
    const YPixelPoint band = bar->panel->textSpace->WindowPosition();
    int32_t ink = 0;
    for (int32_t y = button.y; y < button.y + bar->collapse->Height(); ++y) {
        const uint32_t plain = At(image, band.x + bar->panel->textSpace->Width() - 2, y);
        for (int32_t x = button.x; x < button.x + bar->collapse->Width(); ++x) ink += Differs(At(image, x, y), plain);
    }
    facts.collapseButtonInk = ink;
    ClickOn(window, {band.x + 20, band.y + bar->panel->textSpace->Height() / 2});
    Settle();
    facts.panelOpenedByClick = !panel->IsCollapsed();
    panel->SetCollapsed(true);
    window.LayoutWindow();
    Settle();
}

// The letter 'p' as the style draws it in a label, the status line and a box's message.
void ReadTheCase(ManagerWindow& window) {
    ControlFacts& facts = Facts();
    SelectPage(window, 0);
    if (window.selectedCountLabel != nullptr) facts.labelP = window.selectedCountLabel->GetFont().GlyphCode(u'p');
    if (window.statusText != nullptr) facts.statusP = window.statusText->GetFont().GlyphCode(u'p');
    System().SetModalRunHook([&facts](display::WindowId id) {
        if (auto* box = dynamic_cast<MessageBoxWindow*>(ClientOf(id)); box != nullptr && box->info != nullptr)
            facts.boxP = box->info->GetFont().GlyphCode(u'p');
        System().EndModalLoop(id, 2);
    });
    ShowInformation(&window, YString("Saved to /home/user/presets/DemoKeys/Soft piano.txt"));
    EndEveryRun();
}

// Enter in "Select path" (the VST folder's Browse) opens or closes the tree's current folder and
// leaves the window open.
void EnterInSelectPath(ManagerWindow& window) {
    ControlFacts& facts = Facts();
    SelectPage(window, 2);
    YPathEdit* edit = window.vst64FolderEdit;
    if (edit == nullptr || edit->SelectButton() == nullptr) return;
    const YString path = edit->Field()->GetText();
    System().SetModalRunHook([&facts](display::WindowId id) {
        auto* folders = dynamic_cast<DirectorySelectionWindow*>(ClientOf(id));
        if (folders != nullptr && !facts.selectPathOpened) {
            facts.selectPathOpened = true;
            folders->Tree()->SetFocus();
            folders->Tree()->SelectRow(0, true);  // the top folder, which holds others
            Pass(100);
            YTreeItem* current = folders->Tree()->current;
            const bool wasOpen = current != nullptr && current->IsOpen();
            PressKey(*folders, VKey::kEnter, "Return");
            Settle();
            current = folders->Tree()->current;
            facts.enterToggledFolder = current != nullptr && current->IsOpen() != wasOpen;
            // A run Enter left open ends here, as Cancel would.
            facts.enterLeftOpen = System().EndModalLoop(id, 2);
            return;
        }
        System().EndModalLoop(id, 2);
    });
    ClickOn(window, MiddleOf(*edit->SelectButton()));
    Settle();
    EndEveryRun();
    if (edit->Field()->GetText() != path) {  // the field keeps the folder it had
        edit->Field()->SetText(path);
        edit->ExecuteOnChange();
    }
}

// Escape in "Uninstall addons", a row selected: the selection is cleared and the window stays.
void EscapeInUninstallAddons(ManagerWindow& window) {
    ControlFacts& facts = Facts();
    if (window.uninstallAddonsButton == nullptr) return;
    const fs::path record = fs::path(ToNative(GetInstalledProductsPath())) / "ScreensPack.xml";
    fs::create_directories(record.parent_path());
    std::ofstream(record) << "<record name=\"Screens pack\"/>";
    SelectPage(window, 1);
    System().SetModalRunHook([&facts](display::WindowId id) {
        auto* list = dynamic_cast<YListWindow*>(ClientOf(id));
        if (list != nullptr && !facts.uninstallOpened) {
            facts.uninstallOpened = true;
            list->LayoutWindow();
            Settle();
            YStringListBox& rows = *list->list;
            const auto anySelected = [&rows] {
                for (int32_t i = 0; i < rows.ItemCount(); ++i)
                    if ((rows.GetItemState(i) & YListItemBase::kStateSelected) != 0) return true;
                return false;
            };
            // A click selects the row unless it is selected already (then it would clear it).
            if (rows.ItemCount() > 0 && !anySelected()) {
                const YPixelRect row = rows.GetItemRect(0);
                ClickOn(*list, {rows.WindowPosition().x + (row.left + row.right) / 2,
                                rows.WindowPosition().y + (row.top + row.bottom) / 2});
            }
            Settle();
            facts.rowSelected = anySelected();
            PressKey(*list, VKey::kEscape, "Escape");
            Settle();
            facts.escapeCleared = !anySelected();
            facts.escapeLeftOpen = System().EndModalLoop(id, 2);
            return;
        }
        System().EndModalLoop(id, 2);
    });
    ClickOn(window, MiddleOf(*window.uninstallAddonsButton));
    Settle();
    EndEveryRun();
    std::error_code ignored;
    fs::remove(record, ignored);
}

// The search field focused by a click: its focus mark against the bar around it and the field.
void MeasureSearchFocus(ManagerWindow& window) {
    ControlFacts& facts = Facts();
    SelectPage(window, 0);
    YEdit* edit = window.searchEdit;
    if (edit == nullptr || edit->Width() <= 0) return;
    YControl* focus = window.FocusControl();
    ClickOn(window, {edit->WindowPosition().x + 10, MiddleOf(*edit).y});
    const YBitmap image = RepaintedNow(window);
    // Down the field's middle column from above it: the bar, the mark, then the field. The mark
    // is the pixel there that stands out most from the field.
    const int32_t x = MiddleOf(*edit).x;
    const int32_t top = edit->WindowPosition().y;
    const uint32_t bar = At(image, x, top - 3);
    const uint32_t field = At(image, x, top + edit->Height() / 2);
    uint32_t mark = field;
    for (int32_t y = top - 1; y <= top + 3; ++y)
        if (PixelContrast(At(image, x, y), field) > PixelContrast(mark, field)) mark = At(image, x, y);
    facts.focusOnBar = PixelContrast(mark, bar);
    facts.focusOnField = PixelContrast(mark, field);
    if (focus != nullptr) focus->SetFocus();
    Settle();
}

// The window's size on its three pages, then one scale step up on the Settings page and back.
void MeasureSizes(ManagerWindow& window) {
    ControlFacts& facts = Facts();
    for (int32_t page : {0, 1, 2}) {
        SelectPage(window, page);
        facts.pageSizes.push_back(window.CurrentSize());
    }
    facts.before = window.CurrentSize();
    facts.scaleBefore = window.guiScale;
    window.UpdateScale(0.1);
    Settle();
    facts.scaled = window.CurrentSize();
    facts.scaleAfter = window.guiScale;
    window.UpdateScale(-0.1);
    Settle();
    facts.back = window.CurrentSize();
    SelectPage(window, 0);
}

}  // namespace

void ControlPasses(const std::string& name, YControl& window) {
    if (name == "style-configuration") OpenColourEditor(window);
}

void ManagerPasses(ManagerWindow& window) {
    MeasureTitleIcon(window);
    OpenTheOfflinePanel(window);
    ReadTheCase(window);
    EnterInSelectPath(window);
    EscapeInUninstallAddons(window);
    MeasureSearchFocus(window);
    MeasureSizes(window);
}

namespace {

class ScreensControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RunStage(); }
    void SetUp() override {
        if (!RunStage().empty()) GTEST_SKIP() << RunStage();
        ASSERT_EQ(Facts().problem, "");
    }
};

// A colour button of the style window opens the colour editor "Select a color"; Cancel keeps
// the colour. Its trackers show their values in their value fields, none over their tracks.
TEST_F(ScreensControls, AColourButtonOpensTheColourEditor) {
    const ControlFacts& facts = Facts();
    ASSERT_TRUE(facts.editorOpened) << "a click on the colour button opened nothing";
    EXPECT_EQ(facts.editorTitle, "Select a color");
    EXPECT_TRUE(facts.editorKeptColour);
    EXPECT_EQ(facts.trackers, 7);
    EXPECT_EQ(facts.trackersShowingValues, facts.trackers) << "a tracker's value field shows no value";
    EXPECT_EQ(facts.inkOnTracks, 0) << "value texts are painted over the tracks";
}

// The collapsed offline panel shows its Collapse button, and a click on its band opens it.
TEST_F(ScreensControls, TheCollapsedOfflinePanelShowsHowToOpenIt) {
    const ControlFacts& facts = Facts();
    ASSERT_TRUE(facts.panelFound);
    EXPECT_TRUE(facts.panelStartsCollapsed);
    EXPECT_GE(facts.collapseButtonInk, 20) << "the collapsed band shows no Collapse button";
    EXPECT_TRUE(facts.panelOpenedByClick) << "a click on the band left the panel collapsed";
}

TEST_F(ScreensControls, TheTitleBandShowsAnIcon) {
    EXPECT_GE(Facts().iconInk, 60) << "the icon cell before the title is empty";
}

// Labels take the style's upper case; the status line and a box's message quote paths in theirs.
TEST_F(ScreensControls, PathsKeepTheirCase) {
    const ControlFacts& facts = Facts();
    ASSERT_EQ(facts.labelP, u'P') << "the style does not upper-case labels here: nothing is checked";
    EXPECT_EQ(facts.statusP, u'p') << "the status line upper-cases the paths it names";
    EXPECT_EQ(facts.boxP, u'p') << "a box upper-cases the paths it quotes";
}

// The keys a tree and a list of several selectable rows take for themselves: Enter opens or
// closes the tree's folder, Escape clears the list's selection; neither ends its window.
TEST_F(ScreensControls, EnterTogglesTheFolderInSelectPathAndEscapeClearsTheUninstallList) {
    const ControlFacts& facts = Facts();
    ASSERT_TRUE(facts.selectPathOpened) << "Browse opened no \"Select path\"";
    EXPECT_TRUE(facts.enterToggledFolder) << "Enter did not open or close the current folder";
    EXPECT_TRUE(facts.enterLeftOpen) << "Enter ended \"Select path\"";
    ASSERT_TRUE(facts.uninstallOpened) << "\"Uninstall addons\" did not open";
    EXPECT_TRUE(facts.rowSelected) << "the click selected no row";
    EXPECT_TRUE(facts.escapeCleared) << "Escape left the selection";
    EXPECT_TRUE(facts.escapeLeftOpen) << "Escape closed \"Uninstall addons\"";
}

TEST_F(ScreensControls, TheSearchFieldsFocusMarkReads3To1) {
    EXPECT_GE(Facts().focusOnBar, 3.0) << "against the bar around the field";
    EXPECT_GE(Facts().focusOnField, 3.0) << "against the field";
}

// The pages share the window's size; a scale step scales it, and the step back gives it back.
TEST_F(ScreensControls, TheWindowKeepsItsSize) {
    const ControlFacts& facts = Facts();
    ASSERT_EQ(facts.pageSizes.size(), 3u);
    for (const YPixelSize& size : facts.pageSizes) EXPECT_EQ(size, facts.pageSizes.front());
    ASSERT_NEAR(facts.scaleAfter, facts.scaleBefore + 0.1, 1e-9);
    const double ratio = facts.scaleAfter / facts.scaleBefore;
    EXPECT_NEAR(facts.scaled.width, facts.before.width * ratio, 2.0);
    EXPECT_NEAR(facts.scaled.height, facts.before.height * ratio, 2.0);
    EXPECT_NEAR(facts.back.width, facts.before.width, 2);
    EXPECT_NEAR(facts.back.height, facts.before.height, 2);
}

}  // namespace
}  // namespace screens
