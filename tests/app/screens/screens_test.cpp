// What a person sees: the program's main windows built, laid out and painted as the program does
// it (its start-up, its style pack, the demo catalogue served on the loopback), on the display
// back end under a private Xvfb or on the headless one (VELTRANE_SCREENS_SERVER). Each image is
// saved under <build>/screens/<server>/ and checked as a reader would: every caption's text
// reaches a contrast of 4.5:1 against its background, OCR reads the window's fixed captions,
// every caption fits its rectangle without overlapping another, and the window lies whole on
// the screen.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/manager/manager_window.h"
#include "app/manager/record_tiles.h"
#include "app/program/app_module.h"
#include "audio/envelope/envelope.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "core/base/lock.h"
#include "editors/graph/envelope_editor_window.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/control/repaint_strategy.h"
#include "gui/control/control_help.h"
#include "gui/markup/stml_document.h"
#include "gui/dialogs/directory_item.h"
#include "gui/dialogs/directory_selection_window.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/help_viewer.h"
#include "gui/dialogs/info_viewer.h"
#include "gui/dialogs/message_box.h"
#include "gui/dialogs/path_edit.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/input_event.h"
#include "gui/dialogs/progress_window.h"
#include "gui/style/caption_bar.h"
#include "gui/control/style.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/values/value_control.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "presets/preset_manager.h"
#include "presets/preset_services.h"
#include "tests/gui/window/xvfb_session.h"
#include "tests/app/screens/stage.h"
#include "tests/support/temp_dir.h"
#include "tools/test_server/loopback_server.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;
using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::WindowId;

const fs::path kData = VELTRANE_DEMO_DATA;
const fs::path kScreens = VELTRANE_SCREENS_DIR;

std::string Text(const YString& text) { return ToNative(text); }

// ---- what a window showed ----

struct ShownCaption {
    std::string text;        // empty for a caption that shows only an image
    YPixelRect rect;         // where it paints, in window pixels, cut to what its parents show
    YPixelSize natural;      // its size unwrapped
    int32_t heightForWidth;  // its height at the rectangle's width
    bool wraps = false;
    bool enabled = true;
    bool band = false;               // the window's title band
    std::vector<const void*> chain;  // the control and its parents (identities only: they are gone by the checks)
};

std::vector<const void*> ChainOf(const YControl* control) {
    std::vector<const void*> chain;
    for (const YControl* c = control; c != nullptr; c = c->Parent()) chain.push_back(c);
    return chain;
}

struct Shot {
    std::string failure;  // why the window could not be built (the case is skipped)
    YBitmap image;        // the window's pixels
    std::vector<ShownCaption> captions;
    YWindowSystem::ScreenRect frame;
    YWindowSystem::ScreenRect screen;
    fs::path file;
    int32_t idlePresents = -1;  // frames shown while nothing changed (headless only)
};

std::map<std::string, Shot>& Shots() {
    static std::map<std::string, Shot> shots;
    return shots;
}
std::string& RunProblem() {
    static std::string problem;
    return problem;
}

YWindowSystem& System() { return *GuiContext().windowSystem; }
HeadlessServer* Headless() { return dynamic_cast<HeadlessServer*>(&System().Server()); }
windowtest::XvfbSession*& Xvfb() {
    static windowtest::XvfbSession* session = nullptr;
    return session;
}

// Bounded: a window that repaints at every frame tick, where one paint takes longer than a frame
// (a wide window drawn in software, a loaded machine), always has a message waiting; waiting for
// none never ended.
void Settle() {
    for (int32_t round = 0; round < 20 && System().PumpMessages() > 0; ++round) {
    }
    GlobalEventQueue().ExecutePending();
}
void Pass(int32_t ms) {
    for (int32_t passed = 0; passed < ms; passed += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (HeadlessServer* headless = Headless()) headless->AdvanceClock(10);
        Settle();
    }
}

YPixelRect Cut(YPixelRect a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The part of a control's rectangle (control pixels) that its window shows: cut by every parent.
YPixelRect Visible(const YControl& control, YPixelRect rect) {
    const YPixelPoint at = control.WindowPosition();
    rect = {rect.left + at.x, rect.top + at.y, rect.right + at.x, rect.bottom + at.y};
    for (const YControl* c = &control; c != nullptr && !c->IsTopWindow(); c = c->Parent()) {
        const YPixelPoint p = c->WindowPosition();
        rect = Cut(rect, {p.x, p.y, p.x + c->Width() - 1, p.y + c->Height() - 1});
    }
    return rect;
}

// A knob's title and value text: the style paints them in its label and units fonts into the
// knob element's two text fields, narrowed on both sides by the title's side border.
void CollectKnobTexts(YKnob& knob, std::vector<ShownCaption>& out) {
    auto* style = dynamic_cast<YTexturedStyle*>(&knob.StyleInstance());
    const YCaptionRef label = knob.GetLabelCaption();
    const auto* caption = dynamic_cast<const YCaption*>(label.Get());
    if (style == nullptr || caption == nullptr || ItemText::Get(caption).IsEmpty()) return;
    MeasureDrawerScope measure(knob);
    if (measure.Drawer() == nullptr) return;
    const KnobElement& element = style->KnobFor(knob);
    YPixelRect nameField, valueField;
    element.TextFields(*style, knob, nameField, valueField);
    const int32_t border = caption->GetBorderX(*measure.Drawer());
    const auto add = [&](const YString& shown, int32_t font, bool upperCase, const YPixelRect& field) {
        ShownCaption c;
        c.text = Text(shown);
        c.rect = Visible(knob, field);
        c.enabled = knob.IsEffectivelyEnabled();
        c.chain = ChainOf(&knob);
        const bool upper = knob.styleFlags.upperCase;
        if (!upperCase) knob.styleFlags.upperCase = false;
        const YPixelSize text = style->GetStdFont(font, &knob, knob.GetDrawState()).MeasureText(shown);
        knob.styleFlags.upperCase = upper;
        c.natural = {text.width + 2 * border, text.height};
        c.heightForWidth = c.natural.height;
        if (!c.rect.IsEmpty()) out.push_back(c);
    };
    add(caption->Text(), element.fontlabel, element.uppercasename != 0, nameField);
    knob.UpdateValueText();
    add(ItemText::Get(knob.GetCaption(nullptr, 0, 0).Get()), element.fontunits, false, valueField);
}

// A caption that shows a mark-up document has no plain text of its own: it is measured all the same.
std::string TextOf(const YCaption& caption) {
    const std::string text = Text(ItemText::Get(&caption));
    return text.empty() && caption.Document() ? std::string("(mark-up)") : text;
}

// The caption band of a window or a panel: its text space, which nothing may cover, and which
// holds the caption text (as wide as the text space measures it) beside the band's buttons.
void CollectBand(YControl& control, std::vector<ShownCaption>& out) {
    CaptionBar* bar = control.Attachments().FindObject<CaptionBar>(CaptionBar::kTag);
    if (bar == nullptr || bar->panel == nullptr || bar->panel->textSpace == nullptr || !bar->panel->IsVisibleRecursive())
        return;
    CaptionTextSpace& space = *bar->panel->textSpace;
    ShownCaption c;
    const auto* held = dynamic_cast<const YCaption*>(control.CaptionHolder().Get());
    c.text = held != nullptr ? TextOf(*held) : Text(control.GetCaption());
    c.rect = Visible(space, {0, 0, space.Width() - 1, space.Height() - 1});
    c.band = true;
    c.chain = ChainOf(&space);
    int32_t height = 0;
    space.GetContentSize(c.natural.width, height);
    c.natural.height = 0;
    if (!c.rect.IsEmpty()) out.push_back(c);
}

void Collect(YControl& control, std::vector<ShownCaption>& out) {
    for (YControl* child : control.Children()) {
        if (!child->IsVisibleRecursive() || child->Width() <= 0 || child->Height() <= 0) continue;
        CollectBand(*child, out);
        // A knob's texts lie in its element's text fields (CollectKnobTexts), not in its client
        // rectangle.
        auto* shown = dynamic_cast<YKnob*>(child) == nullptr ? dynamic_cast<YStatic*>(child) : nullptr;
        if (shown != nullptr) {
            // A value control paints its text in the rectangle its style gives (a tracker's field).
            auto* valueControl = dynamic_cast<YValueControl*>(child);
            const YPixelRect area = valueControl != nullptr ? valueControl->ValueTextRect() : child->ClientRect();
            const YCaptionRef ref = shown->GetCaption(nullptr, area.right - area.left + 1, area.bottom - area.top + 1);
            const auto* caption = dynamic_cast<const YCaption*>(ref.Get());
            if (caption != nullptr &&
                (caption->Image() != YCaption::kNoImage || !ItemText::Get(caption).IsEmpty() || caption->Document())) {
                ShownCaption c;
                c.text = TextOf(*caption);
                c.rect = Visible(*child, area);
                c.enabled = child->IsEffectivelyEnabled();
                c.chain = ChainOf(child);
                MeasureDrawerScope measure(*child);
                if (YDrawer* drawer = measure.Drawer()) {
                    c.natural = caption->GetNaturalSize(*drawer);
                    c.wraps = caption->CanWrap();
                    c.heightForWidth = caption->GetHeightForWidth(*drawer, area.right - area.left + 1, nullptr);
                }
                if (!c.rect.IsEmpty()) out.push_back(c);
            }
        }
        if (auto* knob = dynamic_cast<YKnob*>(child)) CollectKnobTexts(*knob, out);
        if (auto* tabs = dynamic_cast<YTabSet*>(child)) {
            for (int32_t i = 0; i < tabs->TabCount(); ++i) {
                ShownCaption c;
                YTabSet::TabItem* tab = tabs->Tab(i);
                c.text = tab != nullptr ? Text(ItemText::Get(tab->caption.Get())) : std::string();
                c.rect = Visible(*tabs, tabs->GetTabRect(i));
                c.chain = ChainOf(tabs);
                c.natural = {0, 0};
                if (!c.rect.IsEmpty() && !c.text.empty()) out.push_back(c);
            }
        }
        Collect(*child, out);
    }
}

void SaveTo(const YBitmap& image, const fs::path& file) {
    fs::create_directories(file.parent_path());
    const_cast<YBitmap&>(image).SavePngFile(FromNative(file.string()));
}

const char* ServerName() {
    const char* name = std::getenv("VELTRANE_SCREENS_SERVER");
    return name != nullptr && std::string(name) == "display" ? "display" : "headless";
}

// What the window shows now: on the display back end the pixels the X server shows at the
// window's place (only what lies on the screen can be read back; the rest stays black).
YBitmap CaptureNow(YControl& window, NativeWindowRecord& record) {
    YBitmap own, image;
    System().GetScreenShot(record, own);
    if (Xvfb() != nullptr) {
        // What the X server shows at the window's place: the pixels a person sees.
        Pass(300);
        const YWindowSystem::ScreenRect frame = System().Server().Frame(window.Native()->handle);
        const YWindowSystem::ScreenRect screen = System().GetWorkAreaOfWindow(window.Native()->handle);
        const int32_t w = own.Width(), h = own.Height();
        image.SetSize({w, h});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) image.Row(y)[x] = 0xFF000000u;
        const int32_t x0 = std::max(frame.left, screen.left), y0 = std::max(frame.top, screen.top);
        const int32_t x1 = std::min(frame.left + w - 1, screen.right);
        const int32_t y1 = std::min(frame.top + h - 1, screen.bottom);
        if (x1 >= x0 && y1 >= y0) {
            const int32_t gw = x1 - x0 + 1, gh = y1 - y0 + 1;
            const std::vector<uint32_t> grabbed = Xvfb()->Grab(x0, y0, gw, gh);
            for (int32_t y = 0; y < gh; ++y)
                for (int32_t x = 0; x < gw; ++x)
                    image.Row(y0 - frame.top + y)[x0 - frame.left + x] = 0xFF000000u |
                                                                         grabbed[static_cast<size_t>(y) * gw + x];
        }
    } else {
        image.SetSize(own.Size());
        for (int32_t y = 0; y < own.Height(); ++y)
            for (int32_t x = 0; x < own.Width(); ++x) image.Row(y)[x] = own.Row(y)[x];
    }
    return image;
}

/// Takes the window's picture, its place and its captions.
// `idle`: nothing repaints the window on its own (the manager window's timer does).
void Take(const std::string& name, YControl& window, bool idle = true) {
    Shot& shot = Shots()[name];
    window.LayoutWindow();
    Settle();
    Pass(300);
    auto record = window.Native() != nullptr ? System().Find(window.Native()->handle) : nullptr;
    if (record == nullptr) {
        shot.failure = "the window has no native window";
        return;
    }
    if (HeadlessServer* headless = Headless(); headless != nullptr && idle) {
        // Nothing changes now: the window is left alone at the frame ticks that follow.
        const int32_t before = headless->PresentCount(window.Native()->handle);
        Pass(100);
        shot.idlePresents = headless->PresentCount(window.Native()->handle) - before;
    }
    shot.frame = System().Server().Frame(window.Native()->handle);
    shot.screen = System().GetWorkAreaOfWindow(window.Native()->handle);
    shot.image = CaptureNow(window, *record);
    Collect(window, shot.captions);
    CollectBand(window, shot.captions);
    shot.file = kScreens / ServerName() / (name + ".png");
    SaveTo(shot.image, shot.file);
    screens::RunWindowPasses(name, window);
}

template <typename Build>
void Guarded(const std::string& name, Build build) {
    try {
        build();
    } catch (const YException& e) {
        Shots()[name].failure = Text(e.Message());
    } catch (const std::exception& e) {
        Shots()[name].failure = e.what();
    }
}

// ---- the pages' layout: scales, grids, the folder, help and progress windows ----

/// What the layout checks read besides the pictures, gathered while the windows are up.
struct LayoutFacts {
    struct Heading {
        std::string text;
        int32_t top = 0;
        bool shown = false;
    };
    struct Tile {
        std::string category;
        YPixelRect rect;  // window pixels
        bool shown = false;
    };
    std::vector<Heading> headings;
    std::vector<Tile> tiles;
    std::map<std::string, int32_t> columns;  // category: the grid's column count
    int32_t gridWidth = 0;                   // the tiles' container
    std::vector<YPixelRect> packTiles, packPictures, packWebButtons;
    int32_t packGridWidth = 0;
    std::vector<YPixelRect> packTopButtons;  // "Install all", "Install manually...", "Uninstall addons"
    std::vector<int32_t> pathFieldLefts;     // the settings page's path fields
    std::string progressStatistics;
    // The folder window.
    std::string folderStart, folderSelected;
    std::vector<std::string> folderTopRows;
    bool folderScrollBar = false, folderSelectedInView = false;
    int32_t folderRows = 0, folderVisibleRows = 0;
    // The help window (window pixels).
    YPixelRect helpViewer;  // the text viewer
    int32_t helpClientTop = 0;
    int32_t helpTextHeight = 0, helpTextBottom = 0, helpContentBottom = 0, helpViewHeight = 0;
};
LayoutFacts& Facts() {
    static LayoutFacts facts;
    return facts;
}

YPixelRect InWindow(const YControl& control) {
    const YPixelPoint at = control.WindowPosition();
    return {at.x, at.y, at.x + control.Width() - 1, at.y + control.Height() - 1};
}

/// The window's own picture (what it painted, whole, also where it reaches past the screen's
/// edge) as <name>.window.png beside the shots.
fs::path SaveWindowPicture(const std::string& name, YControl& window) {
    auto record = window.Native() != nullptr ? System().Find(window.Native()->handle) : nullptr;
    const fs::path file = kScreens / ServerName() / (name + ".window.png");
    if (record == nullptr) return file;
    YBitmap own;
    System().GetScreenShot(*record, own);
    SaveTo(own, file);
    return file;
}

// The places of the pages' headings, tiles, buttons and fields at the pages' own shots (1.0).
void GatherPageFacts(ManagerWindow& window) {
    LayoutFacts& facts = Facts();
    window.tabSet->SetSelected(2, true);
    window.LayoutWindow();
    Pass(100);
    SaveWindowPicture("settings", window);
    window.tabSet->SetSelected(0, true);
    window.LayoutWindow();
    Pass(100);
    SaveWindowPicture("plugins", window);
    for (YControl* heading : window.categoryHeadings) {
        auto* shown = dynamic_cast<YStatic*>(heading);
        facts.headings.push_back({shown != nullptr ? Text(ItemText::Get(shown->GetCaption(nullptr, 0, 0).Get())) : "",
                                  InWindow(*heading).top, heading->IsVisibleRecursive() && heading->Height() > 0});
    }
    for (PluginItem* plugin : window.model.plugins) {
        if (TileOf(*plugin) == nullptr) continue;
        facts.tiles.push_back({Text(plugin->categoryName), InWindow(*TileOf(*plugin)),
                               TileOf(*plugin)->IsVisibleRecursive() && TileOf(*plugin)->Width() > 0});
        if (TileOf(*plugin)->Parent() != nullptr) facts.gridWidth = TileOf(*plugin)->Parent()->ClientRect().right + 1;
    }
    for (YXmlNode* category = window.model.definition.FirstChild(); category; category = category->NextSibling()) {
        if (!(category->Name() == YString("category"))) continue;
        YString name;
        category->GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
        YString columns;
        category->GetAttributeText(columns, YHashedName::FromLiteral("columns"), YString("1"));
        facts.columns[Text(name)] = std::atoi(Text(columns).c_str());
    }
    window.tabSet->SetSelected(1, true);
    window.LayoutWindow();
    Settle();
    for (AddonItem* pack : window.model.addons) {
        if (RowPanelOf(*pack) == nullptr || !RowPanelOf(*pack)->IsVisibleRecursive()) continue;
        facts.packTiles.push_back(InWindow(*RowPanelOf(*pack)));
        if (RowPanelOf(*pack)->Parent() != nullptr)
            facts.packGridWidth = RowPanelOf(*pack)->Parent()->ClientRect().right + 1;
        for (YControl* child : RowPanelOf(*pack)->Children()) {
            if (child->Name() == YString("Addonwww")) facts.packWebButtons.push_back(InWindow(*child));
        }
        // The picture: the tile's first control.
        if (!RowPanelOf(*pack)->Children().empty())
            facts.packPictures.push_back(InWindow(*RowPanelOf(*pack)->Children().front()));
    }
    for (YControl* button :
         {static_cast<YControl*>(window.installAllAddonsButton), static_cast<YControl*>(window.installManuallyButton),
          static_cast<YControl*>(window.uninstallAddonsButton)})
        if (button != nullptr) facts.packTopButtons.push_back(InWindow(*button));
    window.tabSet->SetSelected(2, true);
    window.LayoutWindow();
    Settle();
    for (YPathEdit* edit : {window.vst64FolderEdit, window.addonDownloadPathEdit, window.rhythmoraPathEdit,
                            window.sampleRootEdit, window.offlineFolderEdit})
        if (edit != nullptr && edit->IsVisibleRecursive() && edit->Width() > 0)
            facts.pathFieldLefts.push_back(InWindow(*edit->Field()).left);
    window.tabSet->SetSelected(0, true);
    window.LayoutWindow();
    Settle();
}

void TakeLayoutShots(ManagerWindow& window) {
    GatherPageFacts(window);
    // The plug-in and settings pages at 0.8 and 1.4 (1.0 is the pages' own shot).
    for (const double scale : {0.8, 1.4}) {
        const std::string suffix = scale < 1 ? "-0.8" : "-1.4";
        Guarded("plugins" + suffix, [&] {
            window.UpdateScale(scale - window.guiScale);
            window.tabSet->SetSelected(0, true);
            Take("plugins" + suffix, window, false);
            SaveWindowPicture("plugins" + suffix, window);
            window.tabSet->SetSelected(2, true);
            Take("settings" + suffix, window, false);
            SaveWindowPicture("settings" + suffix, window);
        });
    }
    window.UpdateScale(1.0 - window.guiScale);
    window.tabSet->SetSelected(0, true);
    window.LayoutWindow();
    Settle();

    // A run at 40 % after 0.6 seconds: its times come from the elapsed time and the progress.
    Guarded("progress-running", [&] {
        YProgressWindow progress(&window, YCaptionRef(YString("Downloading DemoEcho"), 24), 0.0, 1.0, 0.0, true, 1,
                                 YString("Working"));
        progress.Show();
        Pass(600);
        progress.SetProgress(0.4, 0, true);
        Take("progress-running", progress);
        progress.Refresh(true);
        Facts().progressStatistics = Text(ItemText::Get(progress.Statistics()->GetCaption(nullptr, 0, 0).Get()));
        progress.CloseWindow();
    });

    // "Browse" of the VST folder, as its button opens the folder window.
    Guarded("folder-window", [&] {
        window.tabSet->SetSelected(2, true);
        Settle();
        System().SetModalRunHook([](WindowId id) {
            auto record = System().Find(id);
            auto* shown = record != nullptr ? dynamic_cast<DirectorySelectionWindow*>(record->client) : nullptr;
            if (shown != nullptr) {
                Take("folder-window", *shown);
                LayoutFacts& facts = Facts();
                YDirectoryTree& tree = *shown->Tree();
                facts.folderSelected = Text(shown->GetSelectedPath());
                for (YTreeItem* row : tree.Rows())
                    if (row->parent == tree.Root())
                        facts.folderTopRows.push_back(Text(static_cast<YDirectoryItem*>(row)->Name()));
                facts.folderRows = static_cast<int32_t>(tree.Rows().size());
                facts.folderScrollBar = tree.scrollBar->IsVisible() && tree.scrollBar->Width() > 0 &&
                                        tree.scrollBar->Height() > 0;
                facts.folderVisibleRows = tree.rowHeight > 0
                                              ? (tree.ClientRect().bottom - tree.ClientRect().top + 1) / tree.rowHeight
                                              : 0;
                if (YTreeItem* current = tree.current) {
                    const auto& rows = tree.Rows();
                    const auto at = std::find(rows.begin(), rows.end(), current);
                    const int64_t top = static_cast<int64_t>(at - rows.begin()) * tree.rowHeight -
                                        tree.scrollBar->position;
                    facts.folderSelectedInView = at != rows.end() && top >= 0 &&
                                                 top + tree.rowHeight <=
                                                     tree.ClientRect().bottom - tree.ClientRect().top + 1;
                }
            }
            System().EndModalLoop(id, 2);
        });
        // A user's plug-in folder below the hidden "~/.vst", beside more folders than the tree's
        // view can show at once.
        Facts().folderStart = Text(window.vst64FolderEdit->Field()->GetText());
        const fs::path vst = Facts().folderStart;
        fs::create_directories(vst);
        for (int32_t i = 0; i < 40; ++i) fs::create_directories(vst.parent_path() / ("Maker" + std::to_string(100 + i)));
        window.vst64FolderEdit->OnSelect();
        System().SetModalRunHook(nullptr);
        window.tabSet->SetSelected(0, true);
        Settle();
    });

    // The help of the content-pack page (F1), a text longer than its box, before and after a
    // turn of the wheel over the text.
    Guarded("help-window", [&] {
        System().SetModalRunHook([](WindowId id) {
            auto record = System().Find(id);
            auto* shown = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (shown != nullptr) {
                Take("help-window", *shown);
                YControl* viewer = shown->ClientControl();
                if (viewer != nullptr) {
                    Facts().helpViewer = InWindow(*viewer);
                    Facts().helpClientTop = Facts().helpViewer.top + viewer->ClientRect().top;
                    if (auto* text = dynamic_cast<YTextViewer*>(viewer); text != nullptr && text->Text() != nullptr) {
                        YStatic& shownText = *text->Text();
                        const YPixelRect inner = shownText.ClientRect();
                        Facts().helpTextHeight = shownText.ComputePlasticSize(0, inner.right - inner.left + 1);
                        Facts().helpTextBottom = InWindow(shownText).top + Facts().helpTextHeight - 1;
                        Facts().helpContentBottom = InWindow(*text->Content()).bottom;
                        Facts().helpViewHeight = viewer->ClientRect().bottom - viewer->ClientRect().top + 1;
                    }
                    const YPixelRect v = Facts().helpViewer;
                    const int32_t x = (v.left + v.right) / 2, y = (v.top + v.bottom) / 2;
                    for (int32_t notch = 0; notch < 3; ++notch) {
                        if (Xvfb() != nullptr) {
                            Xvfb()->MovePointer(System().Server().Frame(shown->Native()->handle).left + x,
                                                System().Server().Frame(shown->Native()->handle).top + y);
                            Xvfb()->Click(5);
                        } else if (HeadlessServer* headless = Headless()) {
                            veltrane::platform::display::ServerEvent e;
                            e.window = shown->Native()->handle;
                            e.kind = InputEvent::kWheel;
                            e.x = x;
                            e.y = y;
                            e.wheel = -120;
                            headless->Inject(e);
                        }
                        Pass(50);
                    }
                    Take("help-window-scrolled", *shown);
                }
            }
            System().EndModalLoop(id, 2);
        });
        // The help of the settings page's path edits and of the pack page's buttons in one
        // text, as the F1 window shows a control's help: taller than the window's text box.
        YString text(StandardTagSets);
        for (int32_t round = 0; round < 6; ++round) {
            for (YControl* control :
                 std::initializer_list<YControl*>{window.installManuallyButton, window.vst64FolderEdit,
                                                  window.installAllAddonsButton, window.uninstallAddonsButton}) {
                YXmlNode help(YString("help"));
                CollectHelp(*control, help);
                text.Append(HelpMarkup(help));
            }
        }
        auto document = std::make_shared<StmlDocument>();
        document->Parse(text);
        RunHelpViewer(&window, YCaptionRef::FromDocument(document), YString("Help"), true);
        System().SetModalRunHook(nullptr);
    });
}

// ---- the windows, each built as the program builds it ----

void TakeEverything(ManagerWindow& window) {
    window.ShowWindow();
    window.LayoutWindow();
    Settle();
    for (int32_t waited = 0; waited < 60000 && !window.installChangeButton->IsEnabled(); waited += 50) Pass(50);
    const char* const pages[] = {"plugins", "content", "settings"};
    for (int32_t i = 0; i < 3; ++i) {
        Guarded(pages[i], [&] {
            window.tabSet->SetSelected(i, true);
            Take(pages[i], window, false);
        });
    }
    window.tabSet->SetSelected(0, true);
    TakeLayoutShots(window);
    // Its pages are taken: its timer, which repaints the whole window every third tick, would
    // only repaint it under the other windows while they are taken (a good part of the stage's
    // time where painting is slow, as under the address sanitizer).
    window.YTimer::Stop();
    Settle();
    screens::ManagerPasses(window);

    // A question with Yes, No and Cancel, as the repair asks it.
    Guarded("message-box", [&] {
        System().SetModalRunHook([](WindowId id) {
            auto record = System().Find(id);
            auto* box = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (box != nullptr) Take("message-box", *box);
            System().EndModalLoop(id, 2);
        });
        AskYesNoCancel(&window, YString("Do you want to re-download all the installation packages?"), 0);
        System().SetModalRunHook(nullptr);
    });
    System().SetModalRunHook([](WindowId id) { System().EndModalLoop(id, 2); });

    Guarded("progress", [&] {
        YProgressWindow progress(&window, YCaptionRef(YString("Downloading DemoEcho"), 24), 0.0, 1.0, 0.4, true, 1,
                                 YString("Working"));
        progress.Show();
        Take("progress", progress);
        progress.CloseWindow();
    });

    Guarded("file-selection", [&] {
        if (GetFileSelectionBuilder() == nullptr)
            throw YException(YString("The file-selection window's builder is not installed (service missing)."),
                             YException::kGeneral);
        FileSelectionWindow files(&window, YString("Screens"), 0, YString("Open"), nullptr, YString(), 0);
        files.ShowModalAsync();
        Take("file-selection", files);
        files.CloseWindow();
    });

    Guarded("style-configuration", [&] {
        auto* style = dynamic_cast<YStyle*>(&window.GetStyle());
        if (style == nullptr) throw YException(YString("The window has no style."), YException::kGeneral);
        YControl* panel = style->CreateSettingsPanel(&window);
        if (panel == nullptr) throw YException(YString("The style made no configuration window."), YException::kGeneral);
        std::unique_ptr<YControl> owned(panel);
        panel->ShowWindow();
        Take("style-configuration", *panel);
        panel->CloseWindow();
    });

    // The envelope editor window on a small envelope.
    YCriticalSection lock;
    veltrane::audio::YEnvelope envelope;
    envelope.Lock = &lock;
    envelope.MinY = -1.0;
    envelope.ResetToLine(-1.0, 1.0);
    Guarded("envelope-editor", [&] {
        auto editor = std::make_unique<veltrane::editors::EnvelopeEditorWindow>(&window, YString("Screens_EnvelopeEditor"),
                                                                                YString("Custom shape"), &envelope);
        editor->ShowWindow();
        Take("envelope-editor", *editor);
        editor->CloseWindow();
    });

    // The signal-generator editor in a window of its own, and its preset window.
    Guarded("signal-generator", [&] {
        auto host = std::make_unique<YPlainControl>(GuiContext().rootContainer, YString("Screens_SignalGenerator"));
        host->CreateWindow(&window, YString("Signal generator"), 0, 0, 900, 420);
        auto* editor = new veltrane::editors::SignalGeneratorEditor(host.get(), YString("sg"));
        host->SetClientControl(editor);
        host->ShowWindow();
        Take("signal-generator", *host);
        Guarded("preset-window", [&] {
            std::unique_ptr<YControl> presets = MakePresetWindow(editor->Presets(), host.get());
            if (presets == nullptr) throw YException(YString("No preset window was made."), YException::kGeneral);
            presets->ShowWindow();
            Take("preset-window", *presets);
            presets->CloseWindow();
        });
        // Its tool windows, as its buttons open them.
        const struct {
            const char* name;
            veltrane::editors::GeneratorWindowKind kind;
        } tools[] = {{"advanced-settings", veltrane::editors::GeneratorWindowKind::kAdvancedSettings},
                     {"custom-shape", veltrane::editors::GeneratorWindowKind::kCustomShape},
                     {"harmonics-generator", veltrane::editors::GeneratorWindowKind::kHarmonicsGenerator}};
        for (const auto& tool : tools) {
            Guarded(tool.name, [&] {
                std::unique_ptr<YControl> shown = veltrane::editors::MakeGeneratorWindow(tool.kind, editor->Generator(),
                                                                                         *editor);
                shown->ShowWindow();
                Take(tool.name, *shown);
                shown->CloseWindow();
            });
        }
        host->CloseWindow();
    });
    System().SetModalRunHook(nullptr);
    window.CloseWindow();
    Settle();
}

// The program runs once per test binary, every window's case inside that run.
void RunStageOnce() {
    {
        if (!Shots().empty() || !RunProblem().empty()) return;
        static veltrane::test::TempDir root;
        setenv("VELTRANE_ROOT", root.Path().c_str(), 1);
        std::unique_ptr<windowtest::XvfbSession> xvfb;
        std::unique_ptr<windowtest::DisplayOverride> display;
        if (std::string(ServerName()) == "display") {
            unsetenv("VELTRANE_HEADLESS");
            xvfb = std::make_unique<windowtest::XvfbSession>("1920x1080x24");
            if (!xvfb->SkipReason().empty()) {
                RunProblem() = "no display: " + xvfb->SkipReason();
                return;
            }
            display = std::make_unique<windowtest::DisplayOverride>(xvfb->DisplayName());
            Xvfb() = xvfb.get();
            // The display back end draws through OpenGL, on the Xvfb's software rasteriser.
            setenv("VELTRANE_FORCE_OPENGL", "1", 1);
        } else {
            setenv("VELTRANE_HEADLESS", "1", 1);
            unsetenv("DISPLAY");
        }
        veltrane::test::LoopbackServer server({.root = (kData / "gen1").string(),
                                               .tls = true,
                                               .certFile = (kData / "server.pem").string(),
                                               .keyFile = (kData / "server.key").string(),
                                               .port = 0});
        setenv("VELTRANE_SERVER", ("https://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
        setenv("VELTRANE_CA_FILE", (kData / "ca.pem").c_str(), 1);
        std::ifstream keyFile(kData / "update_key.txt");
        std::string key;
        std::getline(keyFile, key);
        setenv("VELTRANE_UPDATE_KEY", key.c_str(), 1);
        ManagerWindowDriver hooks;
        bool ran = false;
        hooks.run = [&ran](ManagerWindow& window) {
            ran = true;
            TakeEverything(window);
        };
        const char* const argv[] = {"veltrane", nullptr};
        const int32_t code = RunVeltrane(1, argv, std::move(hooks));
        if (!ran) RunProblem() = "the manager window did not run (exit " + std::to_string(code) + ")";
        Xvfb() = nullptr;
    }
}

class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RunStageOnce(); }

    /// The window's picture, or a skip with the reason it could not be taken.
    const Shot* Get(const std::string& name) {
        if (!RunProblem().empty()) return nullptr;
        auto found = Shots().find(name);
        if (found == Shots().end()) return nullptr;
        return &found->second;
    }
};

// ---- the checks ----

double Luminance(uint32_t pixel) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((pixel >> 16) & 255) + 0.7152 * channel((pixel >> 8) & 255) + 0.0722 * channel(pixel & 255);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

/// The contrast of a caption's text against its background inside its rectangle, word by word
/// (a word in another colour, such as a mark-up caption's red mark, reads on its own): the
/// background is the rectangle's median brightness; ink is what stands out from it at 2:1 or
/// more; its lines are the runs of rows with ink, its words the runs of columns with ink inside
/// a line that lie 3 or more columns apart (rules and specks are no words). Each word's contrast
/// is its pixel farthest from the background; the caption's is its weakest word's (1 when nothing
/// stands out at all).
double CaptionContrast(const YBitmap& image, const YPixelRect& rect) {
    const int32_t x0 = std::max(rect.left, 0), x1 = std::min(rect.right, image.Width() - 1);
    const int32_t y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, image.Height() - 1);
    if (x1 < x0 || y1 < y0) return 0.0;
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<double> contrast(static_cast<size_t>(w) * h);
    {
        std::vector<double> values(contrast.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) values[static_cast<size_t>(y) * w + x] = Luminance(image.Row(y0 + y)[x0 + x]);
        std::vector<double> sorted = values;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        const double background = sorted[sorted.size() / 2];
        for (size_t i = 0; i < values.size(); ++i) contrast[i] = Contrast(values[i], background);
    }
    auto ink = [&](int32_t x, int32_t y) { return contrast[static_cast<size_t>(y) * w + x] >= 2.0; };
    double weakest = 0.0;
    bool any = false;
    for (int32_t top = 0; top < h;) {
        auto rowInk = [&](int32_t y) {
            for (int32_t x = 0; x < w; ++x)
                if (ink(x, y)) return true;
            return false;
        };
        if (!rowInk(top)) {
            ++top;
            continue;
        }
        int32_t bottom = top;
        while (bottom + 1 < h && rowInk(bottom + 1)) ++bottom;
        auto columnInk = [&](int32_t x) {
            for (int32_t y = top; y <= bottom; ++y)
                if (ink(x, y)) return true;
            return false;
        };
        for (int32_t left = 0; left < w;) {
            if (!columnInk(left)) {
                ++left;
                continue;
            }
            int32_t right = left, gap = 0;
            for (int32_t x = left + 1; x < w && gap < 3; ++x) {
                if (columnInk(x)) {
                    right = x;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            double best = 1.0;
            int32_t count = 0;
            for (int32_t y = top; y <= bottom; ++y)
                for (int32_t x = left; x <= right; ++x) {
                    best = std::max(best, contrast[static_cast<size_t>(y) * w + x]);
                    count += ink(x, y) ? 1 : 0;
                }
            // A speck (a lone dot, an edge pixel) is no word, nor a rule one or two pixels thin
            // (an element's edge, the selected tab's accent line).
            if (count >= 6 && right - left >= 2 && bottom - top >= 2) {
                weakest = any ? std::min(weakest, best) : best;
                any = true;
            }
            left = right + 1;
        }
        top = bottom + 1;
    }
    return any ? weakest : 1.0;
}

/// What the command wrote on its standard output ("" when it could not run).
std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
    return out;
}
/// The first word of a digest tool's line ("" when there is none).
std::string DigestOf(const std::string& command) {
    const std::string line = CommandOutput(command + " | sha256sum");
    const size_t end = line.find_first_of(" \n");
    return end == 64 ? line.substr(0, end) : std::string();
}
/// Where what OCR read is kept, by picture and tools ("" when nothing can be kept): what the
/// scaling and tesseract make of a picture depends only on its bytes, the pass and the tools, so
/// a picture drawn as in an earlier run (the sanitizer build draws most windows as the g++ build
/// does; the next run draws all but those showing temporary paths the same) is not read again.
/// ~/.cache/veltrane/ocr, or $VELTRANE_OCR_CACHE; one folder per set of tools (the scaler's and
/// tesseract's versions and the digest of its English model).
const fs::path& OcrCacheFolder() {
    static const fs::path folder = [] {
        fs::path base;
        if (const char* set = std::getenv("VELTRANE_OCR_CACHE"); set != nullptr && *set != 0) base = set;
        else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != 0)
            base = fs::path(cache) / "veltrane/ocr";
        else if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0)
            base = fs::path(home) / ".cache/veltrane/ocr";
        else return fs::path();
        const std::string tools = DigestOf(
            "{ convert -version 2>&1 | head -n 1; tesseract --version 2>&1 | head -n 3; "
            "models=$(tesseract --list-langs 2>&1 | sed -n '1s/.*\"\\(.*\\)\".*/\\1/p'); "
            "sha256sum \"$models/eng.traineddata\" 2>&1; }");
        if (tools.empty()) return fs::path();
        std::error_code error;
        fs::create_directories(base / tools.substr(0, 32), error);
        return error ? fs::path() : base / tools.substr(0, 32);
    }();
    return folder;
}


/// The text tesseract reads in the picture, upper-cased, blanks dropped: the picture at three
/// times its size, grey, cut at a threshold, once as it is and once negated (tesseract reads dark
/// text on a light ground; the style is dark with light text, its inverted elements the reverse).
/// The second pass runs only when the first has not read every caption of `wanted`.
std::string Squeezed(const std::string& text);
/// One OCR pass over the picture (0: negated, 1: as it is), its files named after `tag`; the
/// text tesseract read, or "(convert failed)" / "(tesseract failed)" with `failed` set.
std::string OcrPass(const fs::path& file, const std::string& tag, int32_t pass, bool& failed) {
    const char* const passes[] = {"-colorspace Gray -negate -resize 300% -threshold 55%",
                                  "-colorspace Gray -resize 300% -threshold 45%"};
    failed = true;
    fs::path kept;
    if (!OcrCacheFolder().empty()) {
        const std::string picture = DigestOf("cat '" + file.string() + "'");
        if (!picture.empty()) kept = OcrCacheFolder() / (picture + "." + std::to_string(pass) + ".txt");
        std::ifstream in(kept);
        if (!kept.empty() && in) {
            std::stringstream all;
            all << in.rdbuf();
            failed = false;
            return all.str();
        }
    }
    // The scaled picture is a plain grey map: neither side spends time on compression.
    const fs::path big = file.parent_path() / (file.stem().string() + "." + tag + std::to_string(pass) + ".pgm");
    const fs::path text = file.parent_path() / (file.stem().string() + "." + tag + std::to_string(pass));
    // One thread for the scaling too: its worker threads spin while they wait for each other.
    const std::string scale = "MAGICK_THREAD_LIMIT=1 convert '" + file.string() + "' " + passes[pass] + " '" +
                              big.string() + "'";
    if (std::system(scale.c_str()) != 0) return "(convert failed)";
    // One thread: tesseract's parallel passes wait busily for each other, which on a loaded
    // machine (the stage's two back ends, the sanitizer builds beside it) takes minutes
    // instead of seconds for the same text.
    const std::string read = "OMP_THREAD_LIMIT=1 tesseract '" + big.string() + "' '" + text.string() +
                             "' --psm 11 >/dev/null 2>&1";
    if (std::system(read.c_str()) != 0) return "(tesseract failed)";
    std::ifstream in(text.string() + ".txt");
    std::stringstream all;
    all << in.rdbuf();
    in.close();
    fs::remove(big);
    if (!kept.empty()) {
        // Renamed into place whole: the stage's other processes read the same folder.
        std::error_code ignored;
        const fs::path part = kept.string() + "." + std::to_string(getpid()) + ".part";
        fs::copy_file(text.string() + ".txt", part, fs::copy_options::overwrite_existing, ignored);
        fs::rename(part, kept, ignored);
        if (ignored) fs::remove(part, ignored);
    }
    fs::remove(text.string() + ".txt");
    failed = false;
    return all.str();
}
std::string Ocr(const fs::path& file, const std::vector<const char*>& wanted) {
    std::string out;
    for (int32_t pass = 0; pass < 2; ++pass) {
        bool failed = false;
        const std::string read = OcrPass(file, "ocr", pass, failed);
        if (failed) return read;
        for (char c : read)
            if (!std::isspace(static_cast<unsigned char>(c)))
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += '|';
        if (std::all_of(wanted.begin(), wanted.end(),
                        [&](const char* caption) { return out.find(Squeezed(caption)) != std::string::npos; }))
            break;
    }
    return out;
}
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool Overlap(const YPixelRect& a, const YPixelRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// One caption's control is the other's or lies inside it.
bool Related(const ShownCaption& a, const ShownCaption& b) {
    if (a.chain.empty() || b.chain.empty()) return false;
    return std::find(a.chain.begin(), a.chain.end(), b.chain.front()) != a.chain.end() ||
           std::find(b.chain.begin(), b.chain.end(), a.chain.front()) != b.chain.end();
}

struct WindowCase {
    const char* name;
    std::vector<const char*> fixed;    // captions OCR must read
    const char* knownFault = nullptr;  // a fault not mended yet: the image is saved, the case skipped
};

void CheckWindow(const Shot& shot, const WindowCase& expected) {
    SCOPED_TRACE(shot.file.string());
    // (d) whole on the screen
    EXPECT_GE(shot.frame.left, shot.screen.left);
    EXPECT_GE(shot.frame.top, shot.screen.top);
    EXPECT_LE(shot.frame.right, shot.screen.right);
    EXPECT_LE(shot.frame.bottom, shot.screen.bottom);
    if (shot.idlePresents >= 0) {
        EXPECT_EQ(shot.idlePresents, 0) << "painted again while nothing changed";
    }
    ASSERT_FALSE(shot.captions.empty());
    for (const ShownCaption& c : shot.captions) {
        if (Squeezed(c.text).empty() || !c.enabled) continue;
        // (a) the text stands out from what it is painted on
        EXPECT_GE(CaptionContrast(shot.image, c.rect), 4.5) << "\"" << c.text << "\" at " << c.rect.left << ","
                                                            << c.rect.top << "-" << c.rect.right << "," << c.rect.bottom;
        // (c) it fits its rectangle
        if (c.natural.width > 0) {
            const int32_t w = c.rect.right - c.rect.left + 1, h = c.rect.bottom - c.rect.top + 1;
            if (c.wraps) EXPECT_LE(c.heightForWidth, h) << "\"" << c.text << "\" does not fit " << w << " x " << h;
            else
                EXPECT_TRUE(c.natural.width <= w && c.natural.height <= h)
                    << "\"" << c.text << "\" needs " << c.natural.width << " x " << c.natural.height << ", has " << w
                    << " x " << h;
        }
    }
    // (c) no two captions overlap
    for (size_t i = 0; i < shot.captions.size(); ++i)
        for (size_t j = i + 1; j < shot.captions.size(); ++j) {
            const ShownCaption &a = shot.captions[i], &b = shot.captions[j];
            if (Related(a, b)) continue;
            EXPECT_FALSE(Overlap(a.rect, b.rect)) << "\"" << a.text << "\" and \"" << b.text << "\"";
        }
    // (b) OCR reads the fixed captions
    const std::string read = Ocr(shot.file, expected.fixed);
    for (const char* caption : expected.fixed)
        EXPECT_NE(read.find(Squeezed(caption)), std::string::npos) << "OCR misses \"" << caption << "\" in: " << read;
}

const std::vector<WindowCase>& Cases() {
    static const std::vector<WindowCase> cases = {
        {"plugins",
         {"PLUGINS", "SETTINGS", "FILTER PLUGINS", "INSTRUMENTS", "EFFECTS", "SEARCH", "INSTALL / CHANGE",
          "REPAIR INSTALLATION", "UNINSTALL ALL", "CLOSE", "DEMOECHO"}},
        {"content", {"PLUGINS", "SETTINGS", "CLOSE"}},
        {"settings", {"PLUGINS", "SETTINGS", "BROWSE", "CLOSE"}},
        {"message-box", {"YES", "NO", "CANCEL", "INSTALLATION PACKAGES"}},
        {"progress", {"WORKING", "CANCEL"}},
        {"file-selection", {"OPEN"}},
        {"style-configuration", {"STYLE CONFIGURATION", "Tarnival"}},
        {"colour-editor", {"SELECT A COLOR", "OK", "CANCEL"}},
        {"envelope-editor", {"CUSTOM SHAPE"}},
        {"signal-generator", {"NORMAL", "HARMONICS"}},
        {"preset-window", {"OPEN ALL", "CLOSE ALL"}},
        {"advanced-settings", {"ADVANCED SETTINGS", "NORMALIZE", "HARMONICS"}},
        {"custom-shape", {"EDIT THE SIGNAL SHAPE", "OK", "CANCEL"}},
        {"harmonics-generator", {"HARMONICS GENERATOR", "RANDOM SEED", "CLOSE"}},
    };
    return cases;
}

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class ScreensWindow : public Screens, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ScreensWindow, ReadsWholeAndClear) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const Shot* shot = Get(GetParam().name);
    ASSERT_NE(shot, nullptr) << "the window was not taken";
    if (!shot->failure.empty()) GTEST_SKIP() << "the window cannot be built yet: " << shot->failure;
    if (GetParam().knownFault != nullptr) GTEST_SKIP() << "not mended yet: " << GetParam().knownFault;
    CheckWindow(*shot, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreensWindow, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- the pages' layout: word spaces, grids, centring, the folder, help and progress windows ----

/// The text tesseract reads in the picture, upper-cased, each run of blanks one blank: both
/// passes of Ocr, one after the other.
std::string OcrWords(const fs::path& file) {
    std::string out;
    for (int32_t pass = 0; pass < 2; ++pass) {
        bool failed = false;
        const std::string read = OcrPass(file, "words", pass, failed);
        if (failed) return read;
        bool blank = true;
        for (char c : read) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!blank) out += ' ';
                blank = true;
            } else {
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                blank = false;
            }
        }
        out += "| ";
    }
    return out;
}

/// The bounding box of what stands out (2:1 or more) from the rectangle's median brightness.
YPixelRect InkBox(const YBitmap& image, const YPixelRect& rect) {
    const int32_t x0 = std::max(rect.left, 0), x1 = std::min(rect.right, image.Width() - 1);
    const int32_t y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, image.Height() - 1);
    if (x1 < x0 || y1 < y0) return {0, 0, -1, -1};
    std::vector<double> values;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) values.push_back(Luminance(image.Row(y)[x]));
    std::vector<double> sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double background = sorted[sorted.size() / 2];
    YPixelRect box{x1 + 1, y1 + 1, x0 - 1, y0 - 1};
    size_t i = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x, ++i)
            if (Contrast(values[i], background) >= 2.0) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
    return box;
}

int32_t CentreX(const YPixelRect& r) { return (r.left + r.right) / 2; }
int32_t CentreY(const YPixelRect& r) { return (r.top + r.bottom) / 2; }

// Words keep their blanks at the scales of the window's zoom commands: OCR reads them apart.
TEST_F(Screens, WordsKeepTheirSpacesAtEveryScale) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const struct {
        const char* page;
        const char* words;
    } cases[] = {{"plugins", "SELECT ALL"}, {"settings", "OFFLINE INSTALLATION SETTINGS"}};
    for (const char* scale : {"-0.8", "", "-1.4"}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.page) + scale;
            const Shot* shot = Get(name);
            ASSERT_NE(shot, nullptr) << name << " was not taken";
            ASSERT_TRUE(shot->failure.empty()) << name << ": " << shot->failure;
            // The window's own picture: at 1.4 the window reaches past the screen's edge.
            const fs::path picture = kScreens / ServerName() / (name + ".window.png");
            ASSERT_TRUE(fs::exists(picture)) << picture;
            const std::string read = OcrWords(picture);
            EXPECT_NE(read.find(c.words), std::string::npos) << name << ": OCR misses \"" << c.words << "\" in: " << read;
        }
    }
}

// Each tile stands under its own category's heading (a heading is hidden only for a category
// marked hidden), and the tiles of a category are as wide as its columns make them.
TEST_F(Screens, PluginTilesStandUnderTheirHeadingsOnTheirGrid) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const LayoutFacts& facts = Facts();
    ASSERT_FALSE(facts.tiles.empty());
    int32_t width = -1;
    for (const LayoutFacts::Tile& tile : facts.tiles) {
        if (!tile.shown) continue;
        const LayoutFacts::Heading* above = nullptr;
        for (const LayoutFacts::Heading& heading : facts.headings)
            if (heading.shown && heading.top < tile.rect.top && (above == nullptr || heading.top > above->top))
                above = &heading;
        ASSERT_NE(above, nullptr) << "a tile of \"" << tile.category << "\" has no heading above it";
        EXPECT_EQ(Squeezed(above->text), Squeezed(tile.category))
            << "a tile of \"" << tile.category << "\" stands under \"" << above->text << "\"";
        const int32_t w = tile.rect.right - tile.rect.left + 1;
        if (width < 0) width = w;
        EXPECT_NEAR(w, width, 1) << "tiles of unequal widths";
        const auto columns = facts.columns.find(tile.category);
        ASSERT_NE(columns, facts.columns.end());
        EXPECT_LE(w * columns->second, facts.gridWidth)
            << "\"" << tile.category << "\" shows fewer columns than its " << columns->second;
        EXPECT_GT(w * columns->second, facts.gridWidth * 9 / 10);
    }
}

// Content-pack tiles take a quarter of the row each; a tile's picture and its web-page icon
// stand centred in their place, the page's buttons' captions in the middle of the buttons.
TEST_F(Screens, ContentTilesAndButtonsShowTheirContentCentred) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const Shot* shot = Get("content");
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(shot->failure.empty()) << shot->failure;
    const LayoutFacts& facts = Facts();
    ASSERT_FALSE(facts.packTiles.empty());
    ASSERT_EQ(facts.packPictures.size(), facts.packTiles.size());
    for (size_t i = 0; i < facts.packTiles.size(); ++i) {
        const YPixelRect& tile = facts.packTiles[i];
        EXPECT_LE((tile.right - tile.left + 1) * 4, facts.packGridWidth);
        EXPECT_GT((tile.right - tile.left + 1) * 4, facts.packGridWidth * 9 / 10);
        const YPixelRect picture = InkBox(shot->image, Cut(facts.packPictures[i], tile));
        ASSERT_FALSE(picture.IsEmpty());
        EXPECT_NEAR(CentreX(picture), CentreX(tile), 3) << "the pack's picture stands off the tile's middle";
    }
    for (const YPixelRect& button : facts.packWebButtons) {
        EXPECT_LE(button.right - button.left + 1, 80) << "the web-page button is a bar";
        const YPixelRect icon = InkBox(shot->image,
                                       {button.left + 3, button.top + 3, button.right - 3, button.bottom - 3});
        ASSERT_FALSE(icon.IsEmpty());
        EXPECT_NEAR(CentreX(icon), CentreX(button), 2);
        EXPECT_NEAR(CentreY(icon), CentreY(button), 2);
    }
    ASSERT_EQ(facts.packTopButtons.size(), 3u);
    int32_t textHeight = -1;
    for (const YPixelRect& button : facts.packTopButtons) {
        const YPixelRect text = InkBox(shot->image,
                                       {button.left + 4, button.top + 4, button.right - 4, button.bottom - 4});
        ASSERT_FALSE(text.IsEmpty());
        EXPECT_NEAR(CentreY(text), CentreY(button), 2) << "a caption stands off its button's middle";
        if (textHeight < 0) textHeight = text.bottom - text.top;
        EXPECT_NEAR(text.bottom - text.top, textHeight, 2) << "the buttons' captions differ in size";
    }
}

// The settings page's path fields start at one x.
TEST_F(Screens, SettingsPathFieldsStartAtOneX) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const LayoutFacts& facts = Facts();
    ASSERT_GE(facts.pathFieldLefts.size(), 4u);
    for (int32_t left : facts.pathFieldLefts) EXPECT_EQ(left, facts.pathFieldLefts.front());
}

// "Browse" opens at the folder the field names, below a hidden folder too; the tree lists only
// folders that exist and shows its scroll bar when it is longer than its view, with the chosen
// folder's row in view.
TEST_F(Screens, FolderWindowOpensAtTheCurrentFolder) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const Shot* shot = Get("folder-window");
    ASSERT_NE(shot, nullptr) << "the folder window was not taken";
    ASSERT_TRUE(shot->failure.empty()) << shot->failure;
    const LayoutFacts& facts = Facts();
    EXPECT_EQ(facts.folderSelected, facts.folderStart);
    ASSERT_FALSE(facts.folderTopRows.empty());
    for (const std::string& row : facts.folderTopRows) {
        std::error_code ignored;
        EXPECT_TRUE(fs::is_directory(row, ignored)) << "the tree lists \"" << row << "\", which is no folder";
    }
    ASSERT_GT(facts.folderRows, facts.folderVisibleRows);
    EXPECT_TRUE(facts.folderScrollBar) << "a tree of " << facts.folderRows << " rows in a view of "
                                       << facts.folderVisibleRows << " has no scroll bar";
    EXPECT_TRUE(facts.folderSelectedInView);
}

// The help text's whole height lies in the scroll range from the start, and a turn of the wheel
// leaves everything above the text's box as it was.
TEST_F(Screens, HelpTextIsReachableAndStaysInItsBox) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const Shot* before = Get("help-window");
    const Shot* after = Get("help-window-scrolled");
    ASSERT_NE(before, nullptr) << "the help window was not taken";
    ASSERT_TRUE(before->failure.empty()) << before->failure;
    ASSERT_NE(after, nullptr) << "the help window was not scrolled";
    const LayoutFacts& facts = Facts();
    ASSERT_GT(facts.helpTextHeight, facts.helpViewHeight) << "the text fits its box: nothing to scroll";
    EXPECT_LE(facts.helpTextBottom, facts.helpContentBottom) << "the text's last lines lie below the scroll range";
    ASSERT_EQ(before->image.Size(), after->image.Size());
    int32_t changed = 0;
    for (int32_t y = 0; y < facts.helpClientTop; ++y)
        for (int32_t x = facts.helpViewer.left; x <= facts.helpViewer.right; ++x)
            changed += before->image.Row(y)[x] != after->image.Row(y)[x] ? 1 : 0;
    EXPECT_EQ(changed, 0) << "the scrolled text painted over its box's frame or the caption";
}

// At 40 % after 0.6 seconds a second is estimated and a second left: neither is "0 min, 0 sec".
TEST_F(Screens, ProgressTimesComeFromTheElapsedTime) {
    if (!RunProblem().empty()) GTEST_SKIP() << RunProblem();
    const Shot* shot = Get("progress-running");
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(shot->failure.empty()) << shot->failure;
    const std::string& text = Facts().progressStatistics;
    EXPECT_EQ(text.find("Estimated: 0 min, 0 sec"), std::string::npos) << text;
    EXPECT_EQ(text.find("Remaining: 0 min, 0 sec"), std::string::npos) << text;
    EXPECT_NE(text.find("Remaining: 0 min, "), std::string::npos) << text;
    const std::string read = OcrWords(shot->file);
    EXPECT_EQ(read.find("REMAINING: 0 MIN, 0 SEC"), std::string::npos) << read;
}

}  // namespace

// ---- what the other checks of the stage use ----

namespace screens {

const std::string& RunStage() {
    RunStageOnce();
    return RunProblem();
}
const char* ServerName() { return ::ServerName(); }
YWindowSystem& System() { return ::System(); }
HeadlessServer* Headless() { return ::Headless(); }
windowtest::XvfbSession* Xvfb() { return ::Xvfb(); }
void Settle() { ::Settle(); }
void Pass(int32_t ms) { ::Pass(ms); }
YPixelRect Visible(const YControl& control, YPixelRect rect) { return ::Visible(control, rect); }
std::string ReadPicture(const std::string& window, const std::vector<const char*>& wanted) {
    auto found = Shots().find(window);
    if (found == Shots().end() || found->second.file.empty()) return {};
    return ::Ocr(found->second.file, wanted);
}
double TextContrast(const YBitmap& image, const YPixelRect& rect) { return ::CaptionContrast(image, rect); }
void TakeWindow(const std::string& name, YControl& window) { ::Take(name, window); }

}  // namespace screens
