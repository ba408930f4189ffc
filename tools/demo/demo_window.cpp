#include "tools/demo/demo_window.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/plugin_item.h"
#include "app/install/staged_run.h"
#include "app/manager/record_tiles.h"
#include "app/run/manager_download.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/program/app_module.h"
#include "core/events/event_queue.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "core/base/lock.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/dialogs/directory_selection_window.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/path_edit.h"
#include "gui/markup/stml_document.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/style/caption_bar.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/widgets/lists/list_box.h"
#include "gui/widgets/lists/list_window.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/input_event.h"
#include "gui/window/native_window_record.h"
#include "gui/window/window_system.h"
#include "io/files/file.h"
#include "io/text/variant.h"
#include "platform/display/headless_server.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowId;

constexpr const char* kSelfUpdateQuestion = "is available.Would you like to update now";
// The same offer when a loaded offline folder holds a newer setup.
constexpr const char* kOfflineSetupQuestion = "of Veltrane is available. Would you like to update now";
constexpr const char* kOfflineFolderQuestion = "Do you really want to prepare the folder with offline installation data";
constexpr const char* kInstallAllQuestion = "Do you really want to download and install all available addons";
constexpr const char* kUninstallAllQuestion = "Do you want to uninstall all plugins?";
constexpr const char* kPreviousInstallationQuestion = "needs to uninstall the following software";
constexpr const char* kLockedFileQuestion = "Click Cancel to abort the installation";
constexpr const char* kDemoKit = "Demo Kit";
constexpr const char* kDemoStrings = "Demo Strings";
constexpr int32_t kPluginsTab = 0;
constexpr int32_t kContentPackTab = 1;
constexpr int32_t kSettingsTab = 2;

std::string Text(const YString& text) { return ToNative(text); }

/// The words of a mark-up document as it shows them: its paragraphs' runs, one paragraph a line.
void CollectShownText(const StmlBlock& block, std::string& out) {
    if (const auto* paragraph = dynamic_cast<const StmlParagraph*>(&block)) {
        std::string line;
        for (const auto& run : paragraph->runs) line += Text(run->text);
        if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
    } else if (const auto* container = dynamic_cast<const StmlContainer*>(&block)) {
        for (const auto& child : container->children) CollectShownText(*child, out);
    }
}

/// The control's caption; static texts and buttons keep theirs in a handle of their own, a
/// mark-up caption the words its document shows.
std::string CaptionOf(YControl& control) {
    YString text = control.GetCaption();
    if (text.IsEmpty()) {
        YCaptionRef caption;
        if (auto* shown = dynamic_cast<YStatic*>(&control)) caption = shown->GetCaption(nullptr, 0, 0);
        else if (auto* button = dynamic_cast<YButton*>(&control)) caption = button->GetCaption(nullptr, 0, 0);
        const auto* block = dynamic_cast<const YCaption*>(caption.Get());
        if (block != nullptr && block->Document() != nullptr) {
            std::string shown;
            CollectShownText(*block->Document(), shown);
            return shown;
        }
        text = ItemText::Get(caption.Get());
    }
    return Text(text);
}

/// The captions of the control's descendants, depth first, one a line.
void CollectCaptions(YControl& control, std::string& out) {
    for (YControl* child : control.Children()) {
        const std::string text = CaptionOf(*child);
        if (!text.empty()) out += text + "\n";
        CollectCaptions(*child, out);
    }
}

/// The descendant button whose caption is the text.
YControl* FindButton(YControl& control, const std::string& caption) {
    for (YControl* child : control.Children()) {
        if (dynamic_cast<YButton*>(child) != nullptr && CaptionOf(*child) == caption) return child;
        if (YControl* found = FindButton(*child, caption)) return found;
    }
    return nullptr;
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.size() > 160 ? text.substr(0, 160) + "..." : text;
}

/// The text whole on one line: its line ends as spaces, a run of spaces as one, none leading.
std::string Whole(const std::string& text) {
    std::string whole;
    for (const char c : text) {
        const char shown = c == '\n' ? ' ' : c;
        if (shown != ' ' || (!whole.empty() && whole.back() != ' ')) whole += shown;
    }
    return whole;
}

class WindowDriver {
public:
    explicit WindowDriver(WindowStepOptions options) : options_(std::move(options)) {}

    /// Before the window is built: the boxes are answered from now on, and the window asks
    /// before it updates itself (a fresh setting updates at once), so the steps that keep the
    /// installed version can say no.
    void InstallHook(const YString& dataFolder) {
        System().SetModalRunHook([this](WindowId id) { Answer(id); });
        const YString path = JoinPath(dataFolder, YString("SettingsPackage.xml"));
        YXmlNode settings(YString("VeltranePackagesSettings"));
        if (YFile::Exists(path)) LoadManagerDocument(settings, path);
        YVariant ask;
        ask.SetText(YString("0"));
        settings.SetAttribute(YHashedName::FromLiteral("CheckAutoSelfUpdate"), ask);
        SaveXmlFile(settings, path, false);
        Report("setting CheckAutoSelfUpdate=\"0\": the window asks before it updates itself");
    }

    /// In place of the window's modal run.
    void Run(ManagerWindow& window) {
        window_ = &window;
        // With a display named (and the headless server not asked for) the window must be on
        // it: a display that refused the program leaves it on the headless server, shown nowhere.
        if (DisplayMeant() && Headless() != nullptr) {
            Report("FAILED: the display " + DisplayName() + " could not be opened; no window was shown");
            return;
        }
        Report(std::string("window shown (") + System().Server().Name() + ")");
        window.ShowWindow();
        window.LayoutWindow();
        Settle();
        const std::string& step = options_.step;
        if (step == "repair") {
            Repair();
        } else if (step == "remove-one") {
            RemoveOnePlugin();
        } else if (step == "repair-deselected") {
            RepairWithOneDeselected();
        } else if (step == "offline-make" || step == "offline-default") {
            MakeOfflineFolder(step == "offline-make");
        } else if (step == "offline-load") {
            // The loaded plug-ins are there at once: they are installed in the same window.
            if (LoadOfflineFolder()) InstallEveryPlugin();
        } else if (step == "offline-install") {
            InstallEveryPlugin();
        } else if (step == "content-install") {
            InstallDemoKit();
        } else if (step == "library-install") {
            InstallDemoStrings();
        } else if (step == "content-install-all") {
            InstallAllPacks();
        } else if (step == "content-uninstall") {
            UninstallDemoKit();
        } else if (step == "install-again") {
            InstallTwice();
        } else if (step == "switch-formats") {
            SwitchFormats();
        } else if (step == "tiles") {
            if (WaitUntilEnabled(window_->installChangeButton, "INSTALL / CHANGE")) ReportTiles();
        } else if (step == "uninstall-start") {
            UninstallAtStart();
        } else if (step == "uninstall-all") {
            UninstallEveryPlugin();
        } else if (step == "locked-cancel" || step == "locked-closed") {
            InstallWhileLocked();
        } else if (step == "open") {
            // The user's turn: the window runs as the program runs it until it is closed.
            System().SetModalRunHook(nullptr);
            window.RunModal();
            return;
        } else {
            Report("FAILED: no such step");
        }
        if (window.IsVisible()) {
            SaveImage();
            window.CloseWindow();
            Settle();
        }
    }

    /// Whether the window came to the step's run.
    bool Shown() const { return window_ != nullptr; }

    static std::string Environment(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }
    /// A display is named and the headless server was not asked for.
    static bool DisplayMeant() {
        return Environment("VELTRANE_HEADLESS") != "1" &&
               (!Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty());
    }
    static std::string DisplayName() {
        return "\"" + (Environment("DISPLAY").empty() ? Environment("WAYLAND_DISPLAY") : Environment("DISPLAY")) + "\"";
    }

    void Report(const std::string& line) { std::ofstream(options_.report, std::ios::app) << line << std::endl; }

private:
    YWindowSystem& System() { return *GuiContext().windowSystem; }
    HeadlessServer* Headless() { return dynamic_cast<HeadlessServer*>(&System().Server()); }

    // ---- The boxes ----

    void Answer(WindowId id) {
        auto record = System().Find(id);
        auto* box = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
        if (box == nullptr) return;
        if (auto* folders = dynamic_cast<DirectorySelectionWindow*>(box)) {
            // The sample root of the sound-design library: a folder of the user's home; any other
            // folder asked for is the offline folder.
            const bool sampleRoot = Text(folders->Name()).find("SampleRoot") != std::string::npos;
            const std::string chosen = sampleRoot ? Environment("VELTRANE_ROOT") + "/home/Samples"
                                                  : options_.offlineFolder;
            if (sampleRoot) YFile::CreatePathRecursive(FromNative(chosen));
            const YString folder = FromNative(chosen);
            folders->Tree()->GoToPath(folder, false);
            if (folders->GetSelectedPath() != folder) folders->Tree()->SetRootPath(folder, false, true);
            Report("folder chosen: " + Text(folders->GetSelectedPath()));
            System().EndModalLoop(id, 1);
            return;
        }
        if (auto* list = dynamic_cast<YListWindow*>(box)) {
            AnswerList(id, *list);
            return;
        }
        std::string text = Text(box->GetCaption()) + "\n";
        CollectCaptions(*box, text);
        boxes_.push_back(text);
        if (text.find(kLockedFileQuestion) != std::string::npos && AnswerLockedFile(id, *box, text)) return;
        // The self-update questions (at the start, or for a loaded folder's setup): yes in the
        // self-update step, no elsewhere (the other steps keep the installed version); the
        // offline folder's question: yes. Any other box gets its default button.
        YControl* chosen = box->defaultButton;
        if (text.find(kSelfUpdateQuestion) != std::string::npos || text.find(kOfflineSetupQuestion) != std::string::npos)
            chosen = FindButton(*box, options_.step == "self-update" ? "Yes" : "No");
        else if (text.find(kOfflineFolderQuestion) != std::string::npos ||
                 text.find(kInstallAllQuestion) != std::string::npos ||
                 text.find(kUninstallAllQuestion) != std::string::npos)
            chosen = FindButton(*box, "Yes");
        const int32_t value = chosen != nullptr ? chosen->modalValue : 2;
        const std::string caption = chosen != nullptr ? CaptionOf(*chosen) : "(closed)";
        // The question about the previous generation, whole: what it names is what Yes removes.
        if (text.find(kPreviousInstallationQuestion) != std::string::npos) Report("question: " + Whole(text));
        Report("box: " + OneLine(text) + " | " + caption + " -> " + std::to_string(value));
        System().EndModalLoop(id, value);
    }

    /// The question about a file the run cannot write: Cancel in "locked-cancel"; in
    /// "locked-closed" the first is closed without a button, as the window manager closes a
    /// window (Alt+F4), and the next, once the file can be written, answered Try again. False:
    /// the default button answers.
    bool AnswerLockedFile(WindowId id, YControl& box, const std::string& text) {
        ++lockedAsked_;
        std::string caption;
        if (options_.step == "locked-closed" && lockedAsked_ == 1) {
            Report("box: " + OneLine(text) + " | closed without a button");
            ServerEvent close;
            close.type = ServerEvent::kCloseRequest;
            close.window = id;
            System().PostServerEvent(std::move(close));
            return true;
        }
        if (options_.step == "locked-closed") {
            StagedRun::OpenSeam() = nullptr;  // the other program let the file go
            Report("the file can be written again");
            caption = "Try again";
        } else if (options_.step == "locked-cancel") {
            caption = "Cancel";
        } else {
            return false;
        }
        YControl* chosen = FindButton(box, caption);
        if (chosen == nullptr) {
            Report("FAILED: the question has no " + caption + " button");
            return false;
        }
        Report("box: " + OneLine(text) + " | " + caption + " -> " + std::to_string(chosen->modalValue));
        System().EndModalLoop(id, chosen->modalValue);
        return true;
    }

    /// A list of packs with check boxes: every row ticked for the offline folder, "Demo Kit" to
    /// uninstall, each with a click on its box as a person ticks it; then a click on Ok.
    void AnswerList(WindowId id, YListWindow& window) {
        YStringListBox& list = *window.list;
        const auto clickIn = [&](YControl& control, const YPixelRect& r) {
            const int32_t x = control.WindowPosition().x + (r.left + r.right) / 2;
            const int32_t y = control.WindowPosition().y + (r.top + r.bottom) / 2;
            for (int32_t kind : {InputEvent::kMove, InputEvent::kLeftDown, InputEvent::kLeftUp}) {
                ServerEvent event;
                event.window = id;
                event.kind = kind;
                event.x = x;
                event.y = y;
                if (kind == InputEvent::kLeftDown) event.key = InputEvent::kLeftButton;
                System().PostServerEvent(std::move(event));
            }
        };
        for (int32_t i = 0; i < list.ItemCount(); ++i) {
            YString text;
            list.itemSource->GetItem(i)->GetText(text);
            if (options_.step == "offline-make" || options_.step == "offline-default" ||
                (options_.step == "content-uninstall" && Text(text) == kDemoKit)) {
                list.ScrollToIndex(i);
                Settle();
                clickIn(list, list.CheckBoxRect(list.GetItemRect(i)));
                Settle();
            }
        }
        // What the rows show now is what Ok takes.
        std::string ticked;
        for (int32_t i = 0; i < list.ItemCount(); ++i) {
            if ((list.GetItemState(i) & YListItemBase::kCheckMask) == 0) continue;
            YString text;
            list.itemSource->GetItem(i)->GetText(text);
            ticked += (ticked.empty() ? "" : ", ") + Text(text);
        }
        listed_ += ticked;
        YControl* ok = window.defaultButton;
        if (ok == nullptr) {
            Report("FAILED: the list \"" + Text(window.GetCaption()) + "\" has no Ok button");
            System().EndModalLoop(id, 2);
            return;
        }
        Report("list \"" + Text(window.GetCaption()) + "\": ticked " + (ticked.empty() ? "nothing" : ticked) +
               " | clicked Ok");
        // The window's own loop takes the click and ends with Ok's value.
        clickIn(*ok, {0, 0, ok->Width() - 1, ok->Height() - 1});
    }

    /// Waits for the box that says a job went well (or one that reports an error) and reports
    /// which came.
    void ExpectBox(const std::string& success, int32_t seconds, const std::string& done, const std::string& failed) {
        WaitForBox(success, 0, seconds);
        Report(Boxed(success, 0) ? done : "FAILED: " + failed);
    }

    /// Whether a box from number `from` on holds the text.
    bool Boxed(const std::string& part, size_t from) const {
        for (size_t i = from; i < boxes_.size(); ++i)
            if (boxes_[i].find(part) != std::string::npos) return true;
        return false;
    }
    /// Waits for a box from number `from` on that holds the text or reports an error.
    bool WaitForBox(const std::string& part, size_t from, int32_t seconds) {
        return WaitFor([&] { return Boxed(part, from) || Boxed("rror", from); }, seconds);
    }

    // ---- Time and input ----

    /// Handles what is queued for the window's thread, as its loop would.
    void Settle() {
        while (System().PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }

    /// Lets `ms` pass while the window handles its messages; the headless clock moves along.
    void Pass(int32_t ms) {
        for (int32_t passed = 0; passed < ms; passed += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (HeadlessServer* headless = Headless()) headless->AdvanceClock(10);
            Settle();
        }
    }

    /// Passes time until `done` says yes; false after `seconds`.
    bool WaitFor(const std::function<bool()>& done, int32_t seconds) {
        for (int32_t waited = 0; waited < seconds * 1000; waited += 50) {
            if (done()) return true;
            Pass(50);
        }
        return done();
    }

    /// A left click in the middle of the control, as the server reports a user's.
    bool Click(YControl* control, const std::string& what) {
        if (control == nullptr || !control->IsVisibleRecursive() || control->Width() <= 0 || control->Height() <= 0) {
            Report("FAILED: " + what + " is not shown");
            return false;
        }
        if (!control->IsEnabled()) {
            Report("FAILED: " + what + " is disabled");
            return false;
        }
        const int32_t x = control->WindowPosition().x + control->Width() / 2;
        const int32_t y = control->WindowPosition().y + control->Height() / 2;
        ClickAt(x, y);
        Report("clicked " + what);
        return true;
    }
    void ClickAt(int32_t x, int32_t y) {
        for (int32_t kind : {InputEvent::kMove, InputEvent::kLeftDown, InputEvent::kLeftUp}) {
            ServerEvent event;
            event.window = window_->Native()->handle;
            event.kind = kind;
            event.x = x;
            event.y = y;
            if (kind == InputEvent::kLeftDown) event.key = InputEvent::kLeftButton;
            System().PostServerEvent(std::move(event));
            Settle();
        }
        Pass(100);
    }

    /// Waits until the control can be clicked (the window's start has ended).
    bool WaitUntilEnabled(YControl* control, const std::string& what) {
        if (WaitFor([control] { return control != nullptr && control->IsEnabled(); }, 60)) return true;
        Report("FAILED: " + what + " did not become enabled");
        return false;
    }

    /// Waits for the end of the run an action started: its closing box (one of the boxes from
    /// number `before` on), then the window idle.
    bool WaitForRunEnd(const std::string& what, size_t before) {
        const bool ended = WaitForBox("finished", before, 180) &&
                           WaitFor([this] { return window_->model.runningAction == 0; }, 30);
        if (!ended) Report("FAILED: " + what + " did not end");
        return ended;
    }

    // ---- The pages ----

    /// Clicks the page's tab (the window opens on the page it showed last).
    bool OpenPage(int32_t index, const std::string& name) {
        YTabSet* tabs = window_->tabSet;
        if (tabs == nullptr) {
            Report("FAILED: no tab set");
            return false;
        }
        if (tabs->Selected() == index) return true;
        const YPixelRect rect = tabs->GetTabRect(index);
        ClickAt(tabs->WindowPosition().x + (rect.left + rect.right) / 2,
                tabs->WindowPosition().y + (rect.top + rect.bottom) / 2);
        if (tabs->Selected() != index) {
            Report("FAILED: the " + name + " tab did not open");
            return false;
        }
        Report("clicked the " + name + " tab");
        return true;
    }
    bool OpenSettingsPage() { return OpenPage(kSettingsTab, "Settings"); }

    /// Opens the collapsed panel that holds the control, with its caption's Collapse button.
    bool OpenPanelOf(YControl* control) {
        for (YControl* panel = control != nullptr ? control->Parent() : nullptr; panel != nullptr;
             panel = panel->Parent()) {
            if (!panel->collapsible || !panel->IsCollapsed()) continue;
            CaptionBar* bar = panel->Attachments().FindObject<CaptionBar>(CaptionBar::kTag);
            if (bar == nullptr || !Click(bar->collapse, "the Collapse button of \"" + Text(panel->GetCaption()) + "\""))
                return false;
            window_->LayoutWindow();
            Settle();
            if (panel->IsCollapsed()) {
                Report("FAILED: the panel stayed collapsed");
                return false;
            }
        }
        return true;
    }

    void Repair() {
        if (!WaitUntilEnabled(window_->repairButton, "Repair installation")) return;
        if (!OpenPage(kPluginsTab, "Plugins")) return;
        const size_t before = boxes_.size();
        if (!Click(window_->repairButton, "Repair installation")) return;
        if (WaitForRunEnd("the repair", before)) Report("repair ended");
    }

    PluginItem* FindPlugin(const std::string& name) {
        for (PluginItem* plugin : window_->model.plugins)
            if (Text(plugin->name) == name) return plugin;
        Report("FAILED: no tile for " + name);
        return nullptr;
    }
    static std::string TileText(PluginItem& plugin) {
        std::string text = StatusTextOf(plugin) != nullptr ? CaptionOf(*StatusTextOf(plugin)) : std::string();
        while (!text.empty() && text.front() == ' ') text.erase(text.begin());
        return text.empty() ? "(blank)" : text;
    }
    /// The tile's state as the user sees it and as its record holds it.
    void ReportTile(PluginItem& plugin) {
        Report("tile " + Text(plugin.name) + ": " + TileText(plugin) + (TileOf(plugin)->selected ? ", selected" : "") +
               "; record Installed=" + std::to_string(plugin.installed));
    }
    /// A click on the tile's name (which toggles its selection) until it shows `selected`.
    bool SelectTile(PluginItem& plugin, bool selected) {
        if (TileOf(plugin) == nullptr || TileOf(plugin)->Children().size() < 2) {
            Report("FAILED: " + Text(plugin.name) + " has no tile");
            return false;
        }
        if (TileOf(plugin)->selected == selected) return true;
        if (!Click(TileOf(plugin)->Children()[1], "the tile of " + Text(plugin.name))) return false;
        if (TileOf(plugin)->selected != selected) {
            Report("FAILED: the tile of " + Text(plugin.name) + " did not change its selection");
            return false;
        }
        return true;
    }

    /// An installed plug-in deselected, then INSTALL / CHANGE: the run removes it and ends.
    void RemoveOnePlugin() {
        if (!WaitUntilEnabled(window_->installChangeButton, "INSTALL / CHANGE")) return;
        if (!OpenPage(kPluginsTab, "Plugins")) return;
        PluginItem* echo = FindPlugin(options_.plugin);
        if (echo == nullptr || !SelectTile(*echo, false)) return;
        const size_t before = boxes_.size();
        const auto start = std::chrono::steady_clock::now();
        if (!Click(window_->installChangeButton, "INSTALL / CHANGE")) return;
        if (!WaitForRunEnd("the removal", before)) return;
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Report("removal ended in " + std::to_string(static_cast<int>(seconds + 0.5)) + " s");
        ReportTile(*echo);
    }

    /// "Repair installation" with an installed plug-in deselected: the others are repaired, the
    /// deselected one is removed in the same run, and its tile says what its record says.
    void RepairWithOneDeselected() {
        if (!WaitUntilEnabled(window_->repairButton, "Repair installation")) return;
        if (!OpenPage(kPluginsTab, "Plugins")) return;
        PluginItem* echo = FindPlugin(options_.plugin);
        if (echo == nullptr || !SelectTile(*echo, false)) return;
        const size_t before = boxes_.size();
        if (!Click(window_->repairButton, "Repair installation")) return;
        if (!WaitForRunEnd("the repair", before)) return;
        Report("repair ended");
        // The window's timer brings the tiles up to date.
        Pass(300);
        for (PluginItem* plugin : window_->model.plugins)
            if (TileOf(*plugin) != nullptr) ReportTile(*plugin);
    }

    /// The offline folder: typed into the panel's field (`typed`), or the one the field offers.
    void MakeOfflineFolder(bool typed) {
        if (!WaitUntilEnabled(window_->downloadOfflineDataButton, "Download offline installation data")) return;
        if (!OpenSettingsPage()) return;
        if (!OpenPanelOf(window_->downloadOfflineDataButton)) return;
        YPathEdit* field = window_->offlineFolderEdit;
        if (field == nullptr || !field->IsVisibleRecursive() || field->Width() <= 0 || field->Height() <= 0) {
            Report("FAILED: the offline folder field is not shown");
            return;
        }
        if (typed) {
            // Its change stores it at once.
            field->Field()->SetText(FromNative(options_.offlineFolder));
            field->ExecuteOnChange();
            Settle();
            Report("offline folder typed: " + Text(window_->model.offlineFolderPath));
        } else {
            Report("offline folder shown: " + Text(field->Field()->GetText()));
        }
        // The content packs go along: every one is ticked in the "Addons" window (AnswerList).
        if (!Click(window_->offlineAddonsButton, "Addons")) return;
        const size_t before = boxes_.size();
        if (!Click(window_->downloadOfflineDataButton, "Download offline installation data")) return;
        const std::string made = "Offline installation data successfully created";
        ExpectBox(made, 300, "offline folder made", "the offline folder was not made");
        // The whole text of the box, as it reads.
        for (size_t i = before; i < boxes_.size(); ++i) {
            if (boxes_[i].find(made) == std::string::npos) continue;
            std::string text = boxes_[i];
            while (!text.empty() && text.back() == '\n') text.pop_back();
            for (char& c : text)
                if (c == '\n') c = '|';
            Report("success box: " + text);
        }
    }

    bool LoadOfflineFolder() {
        if (!OpenSettingsPage()) return false;
        if (!OpenPanelOf(window_->loadOfflineDataButton)) return false;
        if (!Click(window_->loadOfflineDataButton, "Load offline installation data")) return false;
        // The load copies the folder's data into the data folder and shows its plug-ins.
        const std::string loaded = "Offline installation data has been successfully loaded";
        WaitForBox(loaded, 0, 120);
        if (!Boxed(loaded, 0)) {
            Report("FAILED: the offline data was not loaded");
            return false;
        }
        int32_t tiles = 0;
        for (PluginItem* plugin : window_->model.plugins) tiles += TileOf(*plugin) != nullptr ? 1 : 0;
        int32_t packs = 0;
        for (AddonItem* pack : window_->model.addons) packs += RowPanelOf(*pack) != nullptr ? 1 : 0;
        Report("offline data loaded; plug-in tiles shown: " + std::to_string(tiles) +
               ", pack tiles: " + std::to_string(packs));
        return true;
    }

    void InstallEveryPlugin() {
        if (!WaitUntilEnabled(window_->installChangeButton, "INSTALL / CHANGE")) return;
        if (!OpenPage(kPluginsTab, "Plugins")) return;
        for (PluginItem* plugin : window_->model.plugins) {
            if (TileOf(*plugin) == nullptr || TileOf(*plugin)->Children().size() < 2) continue;
            // A hidden category's tile is not offered to the user.
            if (!TileOf(*plugin)->IsVisibleRecursive()) continue;
            // A tile selected already (an installed plug-in's) stays so.
            if (!SelectTile(*plugin, true)) return;
        }
        const size_t before = boxes_.size();
        if (!Click(window_->installChangeButton, "INSTALL / CHANGE")) return;
        // A selection installed already ends at once, saying there is nothing to do.
        WaitFor([&] { return Boxed("Nothing to install", before) || Boxed("finished", before) || Boxed("rror", before); },
                180);
        if (Boxed("Nothing to install", before)) {
            Report("nothing to install");
            return;
        }
        if (!WaitForRunEnd("the installation", before)) return;
        Report("installation ended");
        if (window_->installChangeButton->IsEnabled()) Report("INSTALL / CHANGE enabled again");
    }

    /// Ticks the format boxes of the Settings page as asked (VST3 first: one of them stays on).
    bool SetFormats(bool vst, bool vst3) {
        if (!OpenSettingsPage()) return false;
        for (const auto& [box, on, name] :
             {std::tuple{window_->vst3Check, vst3, "VST3"}, {window_->vstCheck, vst, "VST"}}) {
            if (!OpenPanelOf(box)) return false;
            if ((box->State() == 1) != on && !Click(box, std::string("the box ") + name)) return false;
            if ((box->State() == 1) != on) {
                Report(std::string("FAILED: the box ") + name + " did not change");
                return false;
            }
        }
        Report(std::string("formats: VST ") + (vst ? "on" : "off") + ", VST3 " + (vst3 ? "on" : "off"));
        return true;
    }

    /// Every shown plug-in installed with VST alone, then VST unticked and VST3 ticked and
    /// INSTALL / CHANGE pressed again: the box that change ends with.
    void SwitchFormats() {
        if (!WaitUntilEnabled(window_->installChangeButton, "INSTALL / CHANGE")) return;
        if (!SetFormats(true, false)) return;
        InstallEveryPlugin();
        if (!SetFormats(false, true)) return;
        if (!OpenPage(kPluginsTab, "Plugins")) return;
        const size_t before = boxes_.size();
        if (!Click(window_->installChangeButton, "INSTALL / CHANGE")) return;
        if (!WaitFor([&] { return boxes_.size() > before && window_->model.runningAction == 0; }, 180)) {
            Report("FAILED: the change of formats did not end");
            return;
        }
        Pass(300);
        Report("change of formats ended");
    }

    /// Every shown plug-in installed while the step's file cannot be written (the question is
    /// answered in AnswerLockedFile); the run's end, the status line and the tiles reported.
    void InstallWhileLocked() {
        const std::string locked = options_.locked;
        StagedRun::OpenSeam() = [locked](const YString& target) { return ToNative(target) == locked ? EACCES : 0; };
        InstallEveryPlugin();
        StagedRun::OpenSeam() = nullptr;
        Pass(300);
        Report("questions asked: " + std::to_string(lockedAsked_));
        ReportStatusLine();
        ReportTiles();
    }

    /// Every tile the page shows, as ReportTile gives it.
    void ReportTiles() {
        for (PluginItem* plugin : window_->model.plugins)
            if (TileOf(*plugin) != nullptr) ReportTile(*plugin);
    }
    void ReportStatusLine() {
        Report("status line: " + (window_->statusText != nullptr ? CaptionOf(*window_->statusText) : std::string()));
    }

    /// Every shown plug-in installed as InstallEveryPlugin does, the tiles reported at the run's
    /// end, then INSTALL / CHANGE once more with the selection the run left: after a failure the
    /// plug-ins are still to be installed, so a second run starts (its boxes are reported).
    void InstallTwice() {
        InstallEveryPlugin();
        Pass(300);
        ReportTiles();
        const size_t before = boxes_.size();
        if (!Click(window_->installChangeButton, "INSTALL / CHANGE")) return;
        if (!WaitFor([&] { return boxes_.size() > before && window_->model.runningAction == 0; }, 180)) {
            Report("FAILED: the second INSTALL / CHANGE did not end");
            return;
        }
        Pass(300);
        Report("second INSTALL / CHANGE ended");
        ReportTiles();
    }

    /// The window of "veltrane /uninstall": the uninstallation started while the window was
    /// built; once it has ended, the status line and the tiles.
    void UninstallAtStart() { ReportUninstallationEnd(); }

    /// "Uninstall all", its question answered Yes: once the run has ended, the status line and
    /// the tiles.
    void UninstallEveryPlugin() {
        if (!WaitUntilEnabled(window_->uninstallAllButton, "Uninstall all")) return;
        if (!OpenPage(kPluginsTab, "Plugins")) return;
        if (!Click(window_->uninstallAllButton, "Uninstall all")) return;
        ReportUninstallationEnd();
    }

    /// Once the running uninstallation has ended, the status line and the tiles.
    void ReportUninstallationEnd() {
        if (!WaitFor([this] { return window_->model.runningAction == 0; }, 120)) {
            Report("FAILED: the uninstallation did not end");
            return;
        }
        Pass(300);
        Report("uninstallation ended");
        ReportStatusLine();
        ReportTiles();
    }

    AddonItem* FindPack(const std::string& name) {
        for (AddonItem* pack : window_->model.addons)
            if (Text(pack->GetName()) == name) return pack;
        Report("FAILED: no tile for " + name);
        return nullptr;
    }
    std::string TileStatus(AddonItem& pack) {
        return StatusTextOf(pack) != nullptr && StatusTextOf(pack)->IsVisible() ? CaptionOf(*StatusTextOf(pack))
                                                                                : "(no status)";
    }
    /// Whether the tile shows the end of the pack's run: installed, or failed.
    bool TileSettled(AddonItem& pack) {
        const std::string status = TileStatus(pack);
        return status.starts_with("Installed version") || status == "Installation failed";
    }
    /// Waits until each of the packs is installed or has failed, no installation runs, and the
    /// window's timer has brought their tiles up to date.
    bool WaitForPacks(const std::vector<AddonItem*>& packs, int32_t seconds) {
        return WaitFor(
            [&] {
                if (window_->model.installationRunning != 0) return false;
                for (AddonItem* pack : packs)
                    if ((pack->installed == 0 && pack->installFailed == 0) || !TileSettled(*pack)) return false;
                return true;
            },
            seconds);
    }

    /// "Download & Install" on the tile of "Demo Kit": the worker downloads it, tests it against
    /// its side file and extracts it into the drum instrument's folder.
    void InstallDemoKit() {
        if (!OpenPage(kContentPackTab, "content-pack")) return;
        AddonItem* pack = FindPack(kDemoKit);
        if (pack == nullptr) return;
        const size_t before = boxes_.size();
        if (!Click(ActionButtonOf(*pack), "Download & Install of Demo Kit")) return;
        WaitForPacks({pack}, 120);
        if (pack->installed == 0) {
            // A pack that failed is reported by the run's end: its box, then its status line.
            WaitFor([&] { return Boxed("could not be installed", before); }, 5);
            WaitForStatusLine();
            Report("status line: " + StatusLine());
            Report("FAILED: Demo Kit was not installed (tile: " + TileStatus(*pack) + ")");
            return;
        }
        Report("Demo Kit installed (tile: " + TileStatus(*pack) + ")");
    }

    /// "Download & Install" on the tile of "Demo Strings": the sound-design library asks for the
    /// sample root first (a folder of the home is chosen), then puts its devices into the
    /// instrument's folder and its samples below the sample root.
    void InstallDemoStrings() {
        if (!OpenPage(kContentPackTab, "content-pack")) return;
        AddonItem* pack = FindPack(kDemoStrings);
        if (pack == nullptr) return;
        if (!Click(ActionButtonOf(*pack), "Download & Install of Demo Strings")) return;
        WaitForPacks({pack}, 120);
        if (pack->installed == 0) {
            Report("FAILED: Demo Strings was not installed (tile: " + TileStatus(*pack) + ")");
            return;
        }
        Report("Demo Strings installed (tile: " + TileStatus(*pack) + ")");
    }

    /// "Install all": every pack is requested; the run ends with each tile's status, and a box
    /// when a pack failed.
    void InstallAllPacks() {
        if (!OpenPage(kContentPackTab, "content-pack")) return;
        const size_t before = boxes_.size();
        if (!Click(window_->installAllAddonsButton, "Install all")) return;
        std::vector<AddonItem*> packs;
        for (AddonItem* pack : window_->model.addons) packs.push_back(pack);
        if (!WaitForPacks(packs, 180)) {
            Report("FAILED: the packs' run did not end");
            return;
        }
        // The run's closing box comes from the worker's next step; the window's timer then shows
        // the last status on the status line.
        WaitFor([&] { return Boxed("could not be installed", before); }, 5);
        WaitForStatusLine();
        for (AddonItem* pack : window_->model.addons) Report("tile " + Text(pack->GetName()) + ": " + TileStatus(*pack));
        Report("status line: " + StatusLine());
        Report("packs' run ended");
    }

    std::string StatusLine() { return window_->statusText != nullptr ? CaptionOf(*window_->statusText) : std::string(); }
    /// Until the status line shows the status last published.
    void WaitForStatusLine() {
        WaitFor(
            [&] {
                std::string status;
                {
                    ScopedLock hold(g_managerDownload.lock);
                    status = Text(g_managerDownload.statusText);
                }
                return window_->statusText != nullptr && StatusLine() == status;
            },
            5);
    }

    /// "Uninstall addons": Demo Kit ticked in its window (AnswerList); the worker removes its
    /// files and its install record.
    void UninstallDemoKit() {
        if (!OpenPage(kContentPackTab, "content-pack")) return;
        AddonItem* pack = FindPack(kDemoKit);
        if (pack == nullptr) return;
        if (!Click(window_->uninstallAddonsButton, "Uninstall addons")) return;
        if (listed_.find(kDemoKit) == std::string::npos) {
            Report("FAILED: the Uninstall addons window did not list Demo Kit");
            return;
        }
        // The tile offers the pack again once the window's timer has shown the removal; a
        // removal that fails keeps the pack installed.
        if (!WaitFor(
                [&] {
                    return (window_->model.addonRequestFlags.load() & 1) == 0 &&
                           (pack->installed != 0 ||
                            (ActionButtonOf(*pack) != nullptr && ActionButtonOf(*pack)->IsVisible()));
                },
                60)) {
            Report("FAILED: the removal of Demo Kit did not end");
            return;
        }
        Pass(300);
        if (pack->installed != 0) {
            Report("FAILED: Demo Kit was not uninstalled (tile: " + TileStatus(*pack) + ")");
            return;
        }
        Report("Demo Kit uninstalled (tile: " + TileStatus(*pack) + ")");
    }

    void SaveImage() {
        if (options_.image.empty() || Headless() == nullptr || window_->Native() == nullptr) return;
        auto record = System().Find(window_->Native()->handle);
        YBitmap image;
        if (record != nullptr && System().GetScreenShot(*record, image)) {
            image.SavePngFile(FromNative(options_.image));
            Report("window image saved");
        }
    }

    WindowStepOptions options_;
    ManagerWindow* window_ = nullptr;
    std::vector<std::string> boxes_;
    std::string listed_;       // the rows ticked in list windows
    int32_t lockedAsked_ = 0;  // the questions about the locked file
};

}  // namespace

int RunWindowStep(const WindowStepOptions& options) {
    std::ofstream(options.report, std::ios::trunc).flush();
    WindowDriver driver(options);
    ManagerWindowDriver hooks;
    hooks.beforeWindow = [&driver](const RunState& state) { driver.InstallHook(state.DataFolder); };
    hooks.run = [&driver](ManagerWindow& window) { driver.Run(window); };
    // "uninstall-start" is the window of "veltrane /uninstall".
    const bool uninstallOption = options.step == "uninstall-start";
    const char* const argv[] = {"veltrane", uninstallOption ? "/uninstall" : nullptr, nullptr};
    const int32_t code = RunVeltrane(uninstallOption ? 2 : 1, argv, std::move(hooks));
    // The program refuses to start a window on no display: with one named, that is its failure.
    if (code != 0 && !driver.Shown() && WindowDriver::DisplayMeant())
        driver.Report("FAILED: the display " + WindowDriver::DisplayName() + " could not be opened; no window was shown");
    driver.Report("end " + std::to_string(code));
    return code;
}
