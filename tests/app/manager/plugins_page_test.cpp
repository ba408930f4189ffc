#include "app/manager/plugins_page.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "app/catalogue/plugin_item.h"
#include "app/download/server_access.h"
#include "app/manager/plugin_tile.h"
#include "app/manager/record_tiles.h"
#include "core/containers/hashed_name.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/definitions/grid_layout.h"
#include "gui/dialogs/scroller_container.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/window/input_event.h"
#include "io/net/http_client.h"
#include "io/text/variant.h"
#include "io/net/server_address.h"
#include "io/streams/memory_stream.h"
#include "tests/app/catalogue/catalogue_fixture.h"
#include "xml/dom/widget_xml.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;
using veltrane::test::Ascii;

class RecordedBoxes : public ManagerMessages {
public:
    void ShowInformationOk(const YString& text) override { infos.push_back(Ascii(text)); }
    void ShowInformation(const YString& text) override { infos.push_back(Ascii(text)); }
    void ShowErrorMessage(const YString& text) override { infos.push_back(Ascii(text)); }
    bool AskQuestion(const YString&, bool yes) override { return yes; }
    std::vector<std::string> infos;
};

std::string CaptionText(YControl* control) {
    if (auto* shown = dynamic_cast<YStatic*>(control)) return Ascii(ItemText::Get(shown->GetCaption(nullptr, 0, 0).Get()));
    return control ? Ascii(control->GetCaption()) : "<none>";
}

// A small valid PNG in `path`.
void WritePng(const fs::path& path, YPixelSize size = {4, 2}) {
    YBitmap picture;
    picture.SetSize(size);
    picture.SavePngFile(FromNative(path.string()));
}

// A PNG file of the colour type and depth written chunk by chunk: the rows as given (each with
// its filter byte), `palette` as 0xRRGGBB entries. With `brokenData` the header is whole and
// the image data is no zlib stream.
void WriteRawPng(const fs::path& path, int32_t width, int32_t height, int depth, int colourType,
                 const std::vector<std::string>& rows, const std::vector<uint32_t>& palette, bool brokenData = false) {
    const auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const auto chunk = [&be32](const char* type, const std::string& data) {
        const std::string body = std::string(type, 4) + data;
        return be32(static_cast<uint32_t>(data.size())) + body +
               be32(static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    std::string header = be32(static_cast<uint32_t>(width)) + be32(static_cast<uint32_t>(height));
    header += std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0};
    std::string entries;
    for (uint32_t c : palette)
        entries += std::string{static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
    std::string raw;
    for (const std::string& row : rows) raw += row;
    std::string data(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf size = static_cast<uLongf>(data.size());
    compress(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    data.resize(size);
    if (brokenData) data = std::string(data.size() + 40, '\x5A');
    std::string file = "\x89PNG\r\n\x1A\n" + chunk("IHDR", header);
    if (!entries.empty()) file += chunk("PLTE", entries);
    file += chunk("IDAT", data) + chunk("IEND", "");
    veltrane::test::WriteFile(path, file);
}

class PluginsPageTest : public ::testing::Test, public CatalogueState {
protected:
    void SetUp() override {
        InstallCaption();
        AcquireFontLibrary();
        Start();
        model.messages = &boxes;
        site.serverBase = "https://127.0.0.1:9";  // never reached: pictures come from the override folder
        site.overrideFolder = FromNative(dir.File("server"));
        fs::create_directories(dir.Path() / "server" / "PluginPictures");
    }
    void TearDown() override {
        Stop();
        if (window) window->GetFont().Clear();  // the style's font, before the font library goes
        delete window;
        window = nullptr;
        ReleaseFontLibrary();
        SetCaptionFactory(nullptr);
    }

    void Build(const std::string& definition, bool silentAll = false) {
        YMemoryStream stream;
        stream.Write(definition.data(), static_cast<int64_t>(definition.size()));
        stream.Seek(0, 0);
        model.definition.ParseText(stream);
        window = gui.MakeWindow(1400, 1000);
        widgettest::LoadTestFont(window->GetFont());
        auto* pageControl = new YPanel(window, "Plugin installation", false);
        window->SetClientControl(pageControl);
        page = &PluginsPage::Create(*pageControl, model, *window, site,
                                    PluginsPage::Links{headings, filter, search, countLabel, alpha}, silentAll);
        page->openWebPage = [this](const YString& address) { opened.push_back(Ascii(address)); };
        Settle();
    }
    /// A one-column grid of plug-ins "P0".."P<count-1>", each with a 200 x 150 picture on disk.
    void BuildPictureColumn(int count) {
        const fs::path pictures = dir.Path() / "data" / "PluginPictures";
        fs::create_directories(pictures);
        std::string definition = R"x(<r><category name="E" columns="1">)x";
        for (int i = 0; i < count; ++i) {
            const std::string name = "P" + std::to_string(i);
            WritePng(pictures / (name + "00.png"), {200, 150});
            definition += "<item name=\"" + name + "\"/>";
        }
        Build(definition + "</category></r>");
    }
    /// How many records hold their picture's pixels.
    int32_t DecodedPictures() const {
        int32_t decoded = 0;
        for (PluginItem* plugin : model.plugins) decoded += plugin->picture.Width() > 0 ? 1 : 0;
        return decoded;
    }
    /// What the window's construction does after all pages are built.
    void StartState() {
        page->ApplyCategoryFilter();
        for (PluginItem* plugin : model.plugins) {
            if (plugin->hiddenCategory) TileOf(*plugin)->SetVisible(false);
            plugin->IsKernelVersionSufficient();
        }
        page->ShowHiddenCategoryHeadings(false);
        page->UpdateSelectedCount();
        Settle();
    }
    void Settle() {
        window->LayoutWindow();
        page->scroller->Actualise();
        while (gui.system->PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }
    /// What the window's timer does with the pictures until none is on its way: the sizes of
    /// fetched ones, and the pixels that tiles ask for when they are painted. Returns how many
    /// arrived.
    int32_t ShowPictures() {
        int32_t total = 0;
        for (Paint();; Paint()) {
            page->WaitForPictures();
            const int32_t arrived = page->ApplyArrivedPictures();
            if (arrived == 0) return total;
            total += arrived;
        }
    }
    /// Lays out and paints what changed, as the frame tick does.
    void Paint() {
        Settle();
        window->UpdateWindow();
        Settle();
    }
    PluginItem& Plugin(const char* name) {
        for (PluginItem* plugin : model.plugins)
            if (Ascii(plugin->name) == name) return *plugin;
        throw std::runtime_error(name);
    }
    std::vector<std::string> Selected() {
        std::vector<std::string> out;
        for (PluginItem* plugin : model.plugins)
            if (TileOf(*plugin)->selected) out.push_back(Ascii(plugin->name));
        return out;
    }
    std::vector<std::string> ShownTiles() {
        std::vector<std::string> out;
        for (PluginItem* plugin : model.plugins)
            if (TileOf(*plugin)->IsVisible()) out.push_back(Ascii(plugin->name));
        return out;
    }
    std::vector<bool> ShownHeadings() {
        std::vector<bool> out;
        for (YControl* heading : headings) out.push_back(heading->IsVisible());
        return out;
    }
    YCheckBox* Box(const char* name) {
        for (YCheckBox* box : page->categoryBoxes)
            if (Ascii(box->Name()) == name) return box;
        return nullptr;
    }
    /// A left click in the middle of the control, through the window.
    void Click(YControl* control) {
        const YPixelPoint at{control->WindowPosition().x + control->Width() / 2,
                             control->WindowPosition().y + control->Height() / 2};
        gui.Inject(window, InputEvent::kMove, at.x, at.y);
        gui.Inject(window, InputEvent::kLeftDown, at.x, at.y, 0, InputEvent::kLeftButton);
        gui.Inject(window, InputEvent::kLeftUp, at.x, at.y);
        Settle();
    }
    void Type(const char* text) {
        search->SetText(text);
        page->OnSearchTextChanged();
        Settle();
    }
    /// The child of the tile: 0 picture, 1 name text, 2 status text, 3 "www".
    static YControl* Part(PluginItem& plugin, int index) { return TileOf(plugin)->Children()[static_cast<size_t>(index)]; }

    controltest::GuiFixture gui;
    RecordedBoxes boxes;
    ServerSite site;
    YControl* window = nullptr;
    PluginsPage* page = nullptr;
    std::vector<YControl*> headings;
    YStringMap<uint8_t> filter;
    YEdit* search = nullptr;
    YStaticText* countLabel = nullptr;
    int32_t alpha = 55;
    std::vector<std::string> opened;
};

const char* const kDefinition = R"x(<r>
  <bundle name="Mixing" id="7"/>
  <bundle name="Mastering" id="1" highlight="1"/>
  <category name="Effects" columns="2">
    <item name="ABCDE" namevisual="Shiny" bundles="12" postfix="(NEW)"/>
    <item name="Delay" bundles="1;7"/>
    <item name="Future" minkernel="18.00.00" bundles="1"/>
  </category>
  <category name="Empty" columns="3"/>
  <category name="effects" columns="1">
    <item name="Echo" bundles="7"/>
  </category>
  <category name="Secret" columns="2" hidden="0">
    <item name="Hidden1" bundles="1"/>
  </category>
</r>)x";

TEST_F(PluginsPageTest, GridHeadingsBoxesAndPositions) {
    Build(kDefinition);
    ASSERT_EQ(model.plugins.Count(), 5);
    std::vector<std::string> names;
    for (YControl* heading : headings) names.push_back(CaptionText(heading));
    EXPECT_EQ(names, (std::vector<std::string>{"Effects", "Empty", "effects", "Secret"}));
    // One box per category name not hidden, even when the name is used twice.
    EXPECT_EQ(filter.EntryCount(), 2);
    ASSERT_EQ(page->categoryBoxes.size(), 2u);
    EXPECT_EQ(Box("Secret"), nullptr);
    for (int i = 0; i < model.plugins.Count(); ++i) EXPECT_EQ(model.plugins[i]->position, i);
    EXPECT_EQ(Plugin("Echo").categoryIndex, 2);
    EXPECT_TRUE(Plugin("Hidden1").hiddenCategory);
    EXPECT_EQ(Ascii(TileOf(Plugin("ABCDE"))->Name()), "Shiny");
    EXPECT_EQ(Ascii(TileOf(Plugin("Delay"))->Name()), "Delay");
    EXPECT_EQ(Ascii(TileOf(Plugin("Delay"))->text), "Delay");
    // Tiles of a category after the empty one sit in their own grid.
    auto& grids = page->scroller->Content()->Layouts();
    int32_t columns = 0;
    for (auto& layout : grids)
        if (auto* grid = dynamic_cast<YGridLayout*>(layout.get())) columns = columns * 10 + grid->Columns();
    EXPECT_EQ(columns, 2312);
    // Each plug-in has its settings item.
    YVariant hiddenName;
    hiddenName.SetText("Hidden1");
    EXPECT_NE(model.pluginSettings.FindSubItemWithAttribute("item", "name", hiddenName), nullptr);

    // The box of a name used twice hides (and shows) every heading of that name and their tiles.
    Box("Effects")->Toggle();
    Settle();
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(ShownTiles(), (std::vector<std::string>{"Hidden1"}));
    Box("Effects")->Toggle();
    Settle();
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(ShownTiles().size(), 5u);
}

TEST_F(PluginsPageTest, CheckBoxesFollowTheHashBuckets) {
    std::string definition = "<r>";
    const std::vector<std::string> categories{"A", "B", "C", "Drums", "Keys", "Vocal"};
    for (const std::string& c : categories) definition += "<category name=\"" + c + "\" columns=\"1\"/>";
    Build(definition + "</r>");
    std::vector<std::string> expected = categories;
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        const uint32_t ha = HashName(YString(a.c_str())) & 31, hb = HashName(YString(b.c_str())) & 31;
        return ha != hb ? ha < hb : a < b;
    });
    std::vector<std::string> order;
    for (YCheckBox* box : page->categoryBoxes) order.push_back(Ascii(box->Name()));
    EXPECT_EQ(order, expected);
    // Each box names its own heading.
    for (YCheckBox* box : page->categoryBoxes)
        EXPECT_EQ(CaptionText(headings[static_cast<size_t>(box->Attachments().FindValue(kRecordTag))]),
                  Ascii(box->Name()));
}

TEST_F(PluginsPageTest, BadColumnsAndMissingNames) {
    Build(R"x(<r><category name="Zero" columns="none"><item name="A"/><item name="B"/></category></r>)x");
    EXPECT_NE(Log().find("Plugin category Zero: \"columns\" is not a positive number; one column is used."),
              std::string::npos);
    for (auto& layout : page->scroller->Content()->Layouts())
        if (auto* grid = dynamic_cast<YGridLayout*>(layout.get())) {
            EXPECT_EQ(grid->Columns(), 1);
        }

    for (const char* bad :
         {R"x(<r><category columns="1"/></r>)x", R"x(<r><category name="X"><item name="A"/></category></r>)x",
          R"x(<r><category name="X" columns="1"><item/></category></r>)x", R"x(<r><bundle name="N"/></r>)x"}) {
        model.definition.Clear();
        YMemoryStream stream;
        stream.Write(bad, static_cast<int64_t>(std::char_traits<char>::length(bad)));
        stream.Seek(0, 0);
        model.definition.ParseText(stream);
        std::vector<YControl*> h;
        YStringMap<uint8_t> f;
        YEdit* e = nullptr;
        YStaticText* c = nullptr;
        int32_t a = 55;
        auto* other = new YPanel(window, "other", false);
        try {
            PluginsPage::Create(*other, model, *window, site, PluginsPage::Links{h, f, e, c, a}, false);
            ADD_FAILURE() << bad;
        } catch (const YException& error) {
            EXPECT_EQ(Ascii(error.Message()).rfind("Could not find required attribute (", 0), 0u) << bad;
        }
    }
}

TEST_F(PluginsPageTest, SilentRunListsEveryPluginAndReadsNoPicture) {
    model.options.SilentMode = true;
    Build(kDefinition, true);
    std::vector<std::string> listed;
    for (const YString& name : model.options.SilentPluginList) listed.push_back(Ascii(name));
    EXPECT_EQ(listed, (std::vector<std::string>{"ABCDE", "Delay", "Future", "Echo", "Hidden1"}));
    EXPECT_FALSE(fs::exists(dir.Path() / "data" / "PluginPictures"));
}

// Pictures on disk give their tiles room at once, and their pixels only once the tile is shown:
// the window decodes none while it is built, and a tile scrolled into view later gets its own.
TEST_F(PluginsPageTest, ATileShownLateGetsItsPicture) {
    BuildPictureColumn(24);
    PluginItem& first = Plugin("P0");
    PluginItem& last = Plugin("P23");
    EXPECT_EQ(first.picture.Width(), 0) << "nothing is decoded while the window is built";
    const int32_t room = Part(last, 0)->Height();
    // A 200 x 150 picture of density 2 takes 100 x 75.
    EXPECT_EQ(room, 75) << "the tile keeps the picture's room before its pixels";

    ShowPictures();
    EXPECT_EQ(first.picture.Width(), 200);
    EXPECT_EQ(first.picture.PixelDensity(), 2);
    EXPECT_EQ(last.picture.Width(), 0) << "a tile that was never shown decodes nothing";
    EXPECT_LT(DecodedPictures(), 12);

    page->scroller->VerticalBar()->SetPosition(1 << 20, true);
    ShowPictures();
    EXPECT_EQ(last.picture.Width(), 200);
    EXPECT_EQ(last.picture.Height(), 150);
    EXPECT_EQ(Part(last, 0)->Height(), room) << "the pixels fill the room the tile kept";
    EXPECT_EQ(page->ApplyArrivedPictures(), 0) << "each picture arrives once";
}

// Scrolled far away, a tile's picture gives its pixels back (a few are kept) and keeps its room;
// shown again, it decodes them again, and the window needs no new layout for them.
TEST_F(PluginsPageTest, PicturesOfTilesOutOfViewAreForgottenAndDecodedAgainWhenShown) {
    BuildPictureColumn(24);
    page->keptPictures = 2;
    PluginItem& first = Plugin("P0");
    PluginItem& last = Plugin("P23");
    const int32_t room = Part(first, 0)->Height();
    ShowPictures();
    ASSERT_EQ(first.picture.Width(), 200);
    EXPECT_EQ(page->ForgetUnshownPictures(), 0) << "what is shown stays";

    page->scroller->VerticalBar()->SetPosition(1 << 20, true);
    ShowPictures();
    EXPECT_GT(page->ForgetUnshownPictures(), 0);
    EXPECT_EQ(first.picture.Width(), 0);
    EXPECT_EQ(first.picture.PixelDensity(), 2);
    EXPECT_EQ(last.picture.Width(), 200) << "a shown picture is never forgotten";
    EXPECT_LE(DecodedPictures(), 8);
    EXPECT_EQ(Part(first, 0)->Height(), room) << "the room stays";

    page->scroller->VerticalBar()->SetPosition(0, true);
    Paint();
    page->WaitForPictures();
    int32_t resized = -1;
    EXPECT_GT(page->ApplyArrivedPictures(&resized), 0);
    EXPECT_EQ(resized, 0) << "pixels that fill the room kept need no layout";
    EXPECT_EQ(first.picture.Width(), 200);
    EXPECT_EQ(Part(first, 0)->Height(), room);
}

// A picture is read from its file at each start: one replaced on disk shows at the next.
TEST_F(PluginsPageTest, APictureReplacedOnDiskIsReadAgainAtTheNextStart) {
    const fs::path file = dir.Path() / "data" / "PluginPictures" / "Kept00.png";
    fs::create_directories(file.parent_path());
    WritePng(file, {4, 2});
    const std::string definition = R"x(<r><category name="E" columns="2"><item name="Kept"/></category></r>)x";
    Build(definition);
    ShowPictures();
    EXPECT_EQ(Plugin("Kept").picture.Width(), 4);

    // The window closes; the file is replaced (the server's copy is never asked for: it exists).
    delete window;
    window = nullptr;
    model.plugins.Clear_Objects();
    headings.clear();
    WritePng(file, {8, 6});
    Build(definition);
    ShowPictures();
    EXPECT_EQ(Plugin("Kept").picture.Width(), 8);
    EXPECT_EQ(Plugin("Kept").picture.Height(), 6);
}

TEST_F(PluginsPageTest, PicturesAreFetchedOnceAndDamagedOnesDeleted) {
    WritePng(dir.Path() / "server" / "PluginPictures" / "Good00.png");
    veltrane::test::WriteFile(dir.Path() / "server" / "PluginPictures" / "Bad00.png", "not a picture");
    Build(R"x(<r><category name="E" columns="2"><item name="Good"/><item name="Bad"/><item name="Gone"/>
             <item name="../../escape"/><item name="a/b"/></category></r>)x");
    // The tiles are there before their pictures, which come from the fetcher's thread; the tile
    // that gets one grows to show it.
    EXPECT_EQ(Plugin("Good").picture.Width(), 0);
    const int32_t before = Part(Plugin("Good"), 0)->Height();
    EXPECT_GT(ShowPictures(), 0);
    EXPECT_EQ(page->ApplyArrivedPictures(), 0) << "each picture arrives once";
    EXPECT_GT(Part(Plugin("Good"), 0)->Height(), before);
    const fs::path pictures = dir.Path() / "data" / "PluginPictures";
    EXPECT_TRUE(fs::exists(pictures / "Good00.png"));
    EXPECT_EQ(Plugin("Good").picture.Width(), 4);
    EXPECT_EQ(Plugin("Good").picture.PixelDensity(), 2);
    // Not an image, and not on the server: deleted after the failed load, fetched at the next start.
    EXPECT_FALSE(fs::exists(pictures / "Bad00.png"));
    EXPECT_FALSE(fs::exists(pictures / "Gone00.png"));
    EXPECT_EQ(Plugin("Bad").picture.Width(), 0);
    EXPECT_EQ(Plugin("Bad").picture.PixelDensity(), 2);
    // Names that are no plain file name touch no file.
    EXPECT_FALSE(fs::exists(dir.Path() / "escape00.png"));
    EXPECT_FALSE(fs::exists(pictures / "a"));
    std::vector<std::string> files;
    for (auto& entry : fs::directory_iterator(pictures)) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"Good00.png"}));

    // A picture on disk is not fetched again: its header gives the size, a decode the pixels.
    fs::remove(dir.Path() / "server" / "PluginPictures" / "Good00.png");
    PluginItem again(&model, nullptr, nullptr, "E", 0, "", false, "Good", "");
    EXPECT_EQ(page->LoadPicture(again), (YPixelSize{2, 1})) << "the picture's 4 x 2 pixels at density 2";
    page->ShowPicture(again);
    ShowPictures();
    EXPECT_EQ(again.picture.Width(), 4);

    // A picture with more pixels than a tile shows is refused (before it is decoded) and deleted.
    YBitmap large;
    large.SetSize({1025, 1024});
    std::memset(large.Pixels(), 0, 1025 * 1024 * 4);
    large.SavePngFile(FromNative((pictures / "Large00.png").string()));
    PluginItem big(&model, nullptr, nullptr, "E", 0, "", false, "Large", "");
    EXPECT_EQ(page->LoadPicture(big), YPixelSize{});
    ShowPictures();
    EXPECT_EQ(big.picture.Width(), 0);
    EXPECT_FALSE(fs::exists(pictures / "Large00.png"));
}

// Every colour type shows its pixels: a 1-bit palette picture and an 8-bit grey one are decoded
// to 32-bit pixels the drawers blit (in palette form they showed nothing). A picture whose
// header reads but whose data is broken gives its room back: its tile is as compact as one with
// no picture, and the file goes (fetched again at the next start).
TEST_F(PluginsPageTest, EveryColourTypeShowsAndABrokenPictureLeavesNoGap) {
    const fs::path pictures = dir.Path() / "data" / "PluginPictures";
    fs::create_directories(pictures);
    // 16 x 4: a 1-bit palette picture, left half red, right half white.
    const std::vector<std::string> monoRows(4, std::string{0, '\x00', '\xFF'});
    WriteRawPng(pictures / "Mono00.png", 16, 4, 1, 3, monoRows, {0xC82828, 0xFAFAFA});
    WriteRawPng(pictures / "Grey00.png", 2, 2, 8, 0, {std::string{0, 7, '\xC8'}, std::string{0, 7, '\xC8'}}, {});
    WriteRawPng(pictures / "Broken00.png", 120, 80, 8, 2, {}, {}, true);
    Build(R"x(<r><category name="E" columns="1"><item name="Mono"/><item name="Grey"/><item name="Broken"/>
             <item name="None"/></category></r>)x");
    EXPECT_GE(Part(Plugin("Broken"), 0)->Height(), 40) << "the header's size gives the tile its room first";
    ShowPictures();

    const YBitmap& mono = Plugin("Mono").picture;
    ASSERT_EQ(mono.Size(), (YPixelSize{16, 4}));
    ASSERT_FALSE(mono.IsPalette());
    ASSERT_NE(mono.Pixels(), nullptr);
    EXPECT_EQ(mono.Row(2)[3], 0xFFC82828u);
    EXPECT_EQ(mono.Row(2)[12], 0xFFFAFAFAu);
    const YBitmap& grey = Plugin("Grey").picture;
    ASSERT_FALSE(grey.IsPalette());
    ASSERT_NE(grey.Pixels(), nullptr);
    EXPECT_EQ(grey.Row(1)[0], 0xFF070707u);
    EXPECT_EQ(grey.Row(1)[1], 0xFFC8C8C8u);

    EXPECT_TRUE(Plugin("Broken").picture.IsEmpty());
    EXPECT_FALSE(fs::exists(pictures / "Broken00.png"));
    EXPECT_EQ(Part(Plugin("Broken"), 0)->Height(), Part(Plugin("None"), 0)->Height()) << "the picture's room stays";
    EXPECT_EQ(TileOf(Plugin("Broken"))->Height(), TileOf(Plugin("None"))->Height()) << "the tile keeps the room";
}

TEST(PluginTileTextTest, NameMarkup) {
    struct Case {
        const char* postfix;
        const char* category;
        const char* expected;
    } cases[] = {
        {"(NEW)", "Effects", "<center><l1>N</l1><spacer><spacer><i><cgreen>(NEW)</cgreen></i>"},
        {"(alpha)", "Free effects", "<center><l1>N</l1><spacer><spacer><i><cblue>(alpha)</cblue></i>"},
        {"(beta)", "Effects", "<center><l1>N</l1><spacer><spacer><i>(beta)</i>"},
        {"(beta)", "free EFFECTS", "<center><l1>N</l1><spacer><spacer><i><cred>FREE</cred></i>"},
        {"", "Effects", "<center><l1>N</l1><spacer><spacer><i></i>"},
        {"<b>&", "Effects", "<center><l1>N</l1><spacer><spacer><i>&lt;b&gt;&amp;</i>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Ascii(PluginNameMarkup("N", c.postfix, c.category)), c.expected) << c.postfix;
    EXPECT_EQ(Ascii(PluginNameMarkup("A<i>", "", "")), "<center><l1>A&lt;i&gt;</l1><spacer><spacer><i></i>");
}

TEST(PluginTileTextTest, BundleIdsMatchWholeNumbers) {
    struct Case {
        const char* bundles;
        const char* id;
        bool member;
    } cases[] = {{"1;12", "1", true},   {"12", "1", false}, {"12", "12", true}, {"3,13", "3", true},
                 {"13;23", "3", false}, {"", "1", false},   {"7", "", false},   {"b1a", "1", true}};
    for (const Case& c : cases) EXPECT_EQ(BundlesHaveId(c.bundles, c.id), c.member) << c.bundles << " / " << c.id;
}

TEST_F(PluginsPageTest, StoreStateWritesFlagsStatusAndTint) {
    Build(kDefinition);
    PluginItem& plugin = Plugin("Delay");
    auto status = [&] { return CaptionText(StatusTextOf(plugin)); };
    auto flags = [&] {
        std::string out;
        for (const char* key : {"Install", "Installed", "Uninstall"}) {
            YString value;
            plugin.settingsNode->GetAttributeText(value, YHashedName::FromLiteral(key), "-");
            out += Ascii(value);
        }
        return out;
    };
    EXPECT_EQ(flags(), "000");
    EXPECT_EQ(status(), "        ");
    EXPECT_FALSE(TileOf(plugin)->selected);

    plugin.install = 1;
    plugin.StoreState();
    EXPECT_TRUE(TileOf(plugin)->selected);
    EXPECT_EQ(TileOf(plugin)->fillColourIndex, 3);
    EXPECT_EQ(TileOf(plugin)->fillAlpha, 55);
    EXPECT_EQ(CaptionText(countLabel), "1");

    plugin.install = 0;
    plugin.StoreState();  // no flag: the selection stays
    EXPECT_TRUE(TileOf(plugin)->selected);

    plugin.installed = plugin.uninstall = 1;
    plugin.StoreState();
    EXPECT_EQ(flags(), "011");
    EXPECT_EQ(status(), "         Installed");
    EXPECT_FALSE(TileOf(plugin)->selected);
    EXPECT_EQ(TileOf(plugin)->fillColourIndex, 1);
    EXPECT_EQ(TileOf(plugin)->fillAlpha, 16);
    EXPECT_EQ(CaptionText(countLabel), "0");
}

TEST_F(PluginsPageTest, ClicksToggleAndIncompatiblePluginsExplain) {
    model.state.KernelVersion = "17.00.00";
    Build(kDefinition);
    StartState();
    PluginItem& delay = Plugin("Delay");
    Click(Part(delay, 0));  // the picture
    EXPECT_TRUE(TileOf(delay)->selected);
    EXPECT_EQ(CaptionText(countLabel), "1");
    Click(Part(delay, 1));  // the name
    EXPECT_FALSE(TileOf(delay)->selected);
    EXPECT_EQ(CaptionText(countLabel), "0");

    PluginItem& future = Plugin("Future");
    Click(Part(future, 1));
    EXPECT_FALSE(TileOf(future)->selected);
    ASSERT_EQ(boxes.infos.size(), 1u);
    EXPECT_EQ(boxes.infos[0],
              "The Future plugin is fully not compatible with current version: 17.00.00. It requires minimum version: "
              "18.00.00.\nTo (un)install this plugin, update your packages or enable beta versions.");
    // A press on the tile's own margin of a tile that may not be selected is refused.
    const YPixelPoint margin{TileOf(future)->WindowPosition().x + 3, TileOf(future)->WindowPosition().y + 3};
    gui.Inject(window, InputEvent::kLeftDown, margin.x, margin.y, 0, InputEvent::kLeftButton);
    gui.Inject(window, InputEvent::kLeftUp, margin.x, margin.y);
    Settle();
    EXPECT_FALSE(TileOf(future)->selected);
    ASSERT_EQ(boxes.infos.size(), 2u);
    EXPECT_EQ(boxes.infos[1].rfind("The Future plugin is not fully compatible", 0), 0u);
}

TEST_F(PluginsPageTest, WebPagesKeepTheHost) {
    Build(R"x(<r><category name="E" columns="1"><item name="Delay Pro"/><item name="x@evil.test/?a#b"/></category></r>)x");
    for (const char* name : {"Delay Pro", "x@evil.test/?a#b"}) {
        static_cast<YButton*>(Part(Plugin(name), 3))->Click({0, 0});
        Settle();
    }
    const std::string site = kServerBaseAddress;
    EXPECT_EQ(opened, (std::vector<std::string>{site + "/Delay%20Pro", site + "/x%40evil%2Etest%2F%3Fa%23b"}));
}

TEST_F(PluginsPageTest, BundleButtons) {
    model.state.KernelVersion = "17.00.00";
    Build(kDefinition);
    StartState();
    ASSERT_EQ(page->bundleButtons.size(), 2u);
    YButton* mixing = page->bundleButtons[0];
    EXPECT_EQ(Ascii(mixing->Name()), "SelectMixing");
    EXPECT_EQ(CaptionText(mixing), "Mixing");
    EXPECT_EQ(Ascii(mixing->HelpText()), "Select plugins according to Mixing.");
    EXPECT_EQ(mixing->Attachments().FindValue(kRecordTag), 7);
    EXPECT_EQ(mixing->minClientSizeY, 27);
    EXPECT_EQ(page->bundleButtons[1]->minClientSizeY, 39);

    TileOf(Plugin("Echo"))->SetVisible(false);  // hidden tiles are left alone
    Click(mixing);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Delay"}));
    // Bundle 1: not "12", not the incompatible plug-in, not the hidden category's tile.
    Click(page->bundleButtons[1]);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Delay"}));
    Click(page->selectNoneButton);
    TileOf(Plugin("Echo"))->SetVisible(true);
    Settle();
    Click(mixing);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Delay", "Echo"}));
    EXPECT_EQ(CaptionText(countLabel), "2");
}

TEST_F(PluginsPageTest, SearchNarrowsTheCategoryFilter) {
    Build(kDefinition);
    StartState();

    Type("cd");  // letters without regard to case
    EXPECT_EQ(ShownTiles(), (std::vector<std::string>{"ABCDE"}));
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, false, false, false}));
    Type("Shiny");  // the shown name is not searched
    EXPECT_TRUE(ShownTiles().empty());
    // Emptying the search brings the tiles and the headings of checked categories back.
    Type("");
    EXPECT_EQ(ShownTiles(), (std::vector<std::string>{"ABCDE", "Delay", "Future", "Echo"}));
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, true, true, false}));

    Box("Effects")->Toggle();
    Settle();
    Type("e");  // unchecked categories stay hidden
    EXPECT_TRUE(ShownTiles().empty());
    Box("Effects")->Toggle();
    Settle();
    EXPECT_EQ(ShownTiles(), (std::vector<std::string>{"ABCDE", "Delay", "Future", "Echo"}));
    Type("del");
    Click(page->clearButton);
    EXPECT_EQ(Ascii(search->GetText()), "");
    EXPECT_EQ(ShownTiles().size(), 4u);
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, true, true, false}));
}

// The window's state brings back the search text and the category boxes at the first show, after
// the start applied its filters: the tiles shown are those the restored texts and boxes choose.
TEST_F(PluginsPageTest, RestoredFiltersChooseTheTilesAsTypedOnes) {
    Build(kDefinition);
    StartState();
    // What a window saves with "cd" in the search field, then with Effects unchecked too, each
    // loaded over the start's look.
    search->SetText("cd");
    YXmlNode searched(YString("Window"));
    window->SaveState(searched);
    Box("Effects")->Toggle();
    search->SetText("");
    YXmlNode unchecked(YString("Window"));
    window->SaveState(unchecked);
    Box("Effects")->Toggle();
    Type("");
    ASSERT_EQ(ShownTiles().size(), 4u);

    window->LoadState(searched);
    Settle();
    EXPECT_EQ(ShownTiles(), (std::vector<std::string>{"ABCDE"}));

    window->LoadState(unchecked);
    Settle();
    EXPECT_EQ(Box("Effects")->State(), 0);
    for (const std::string& name : ShownTiles()) EXPECT_NE(name, "Delay") << "an effect";
}

TEST_F(PluginsPageTest, SelectAllNoneAndTheHiddenKey) {
    model.state.KernelVersion = "17.00.00";
    Build(R"x(<r>
      <category name="Fx" columns="2"><item name="Delay"/><item name="ABCDE"/><item name="Future" minkernel="18.00.00"/></category>
      <category name="Tools" columns="1"><item name="Meter"/><item name="Tuner"/></category>
      <category name="Secret" columns="1" hidden="1"><item name="Hidden1"/></category>
    </r>)x");
    StartState();

    Type("e");
    Box("Tools")->Toggle();
    Settle();
    Click(page->selectAllButton);  // matching, checked, compatible and shown only
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Delay", "ABCDE"}));
    EXPECT_EQ(CaptionText(countLabel), "2");

    gui.headless->SetModifiers(InputEvent::kCtrl | InputEvent::kShift | InputEvent::kAlt);
    Click(page->selectAllButton);
    gui.headless->SetModifiers(0);
    EXPECT_TRUE(TileOf(Plugin("Hidden1"))->IsVisible());
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Delay", "ABCDE"}));
    EXPECT_EQ(CaptionText(countLabel), "2");

    // Select none reaches hidden tiles too; a plug-in that needs a newer kernel keeps its state.
    SetTileSelection(*TileOf(Plugin("Future")), true);
    SetTileSelection(*TileOf(Plugin("Meter")), true);
    Click(page->selectNoneButton);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Future"}));
    EXPECT_EQ(CaptionText(countLabel), "1");
}

// The heading hidden is the hidden category's, wherever the definition lists it: a category
// after it keeps its heading through the start, a search and the hidden key.
TEST_F(PluginsPageTest, TheHiddenCategorysHeadingIsHiddenWhereverItIsListed) {
    Build(R"x(<r>
      <category name="Effects" columns="4"><item name="Echo"/><item name="Chorus"/></category>
      <category name="Secret" columns="4" hidden="1"><item name="Hidden1"/></category>
      <category name="Instruments" columns="4"><item name="Keys"/></category>
    </r>)x");
    StartState();
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(ShownTiles(), (std::vector<std::string>{"Echo", "Chorus", "Keys"}));

    Type("keys");
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{false, false, true}));
    Type("");
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, false, true}));
    Box("Instruments")->Toggle();
    Settle();
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, false, false}));
    Box("Instruments")->Toggle();
    Settle();

    gui.headless->SetModifiers(InputEvent::kCtrl | InputEvent::kShift | InputEvent::kAlt);
    Click(page->selectAllButton);
    gui.headless->SetModifiers(0);
    EXPECT_EQ(ShownHeadings(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(TileOf(Plugin("Hidden1"))->IsVisible());
}

}  // namespace
