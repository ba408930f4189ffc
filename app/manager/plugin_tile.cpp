#include "app/manager/plugin_tile.h"

#include <initializer_list>
#include <memory>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/plugin_item.h"
#include "app/download/server_access.h"
#include "app/run/manager_log.h"
#include "app/manager/picture_fetcher.h"
#include "app/manager/plugins_page.h"
#include "app/manager/record_tiles.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "graphics/bitmap/image_memory.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/occupy_border_layout.h"
#include "gui/definitions/side_layout.h"
#include "gui/markup/stml_document.h"
#include "gui/values/standard_name_lists.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/window/input_event.h"
#include "io/files/file.h"
#include "io/net/http_client.h"
#include "io/net/server_address.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline app {

namespace {

const char* const kTileHelp =
    "By clicking plugin image, you select or de-select current plugin for installation. The line below the image "
    "shows whether the plugin is installed. If you want to gather more information, you can visit plugin webpage "
    "by clicking the 'home' icon.";

// The page of a tile, attached to it when it is built.
PluginsPage* PageOfTile(YHighlightPanel& tile) {
    return tile.Attachments().FindObject<PluginsPage>(PluginsPage::kPageTag);
}

// The tile's change handler (ManagerWindow::OnPluginTileChanged): the record keeps the tile's
// selection, and the selected count follows.
void OnTileChanged(YHighlightPanel& tile, InputEvent*) {
    PluginsPage* page = PageOfTile(tile);
    if (page == nullptr) return;
    PluginItem* plugin = RecordTiles::Of(page->model).PluginOfTile(tile);
    if (plugin == nullptr) {
        page->UpdateSelectedCount();
        return;
    }
    plugin->selected.store(tile.selected);
    page->TileSelectionChanged(*plugin, tile.selected);
}

// The page whose tiles refuse: the refusal handler is handed only the plug-in's name.
PluginsPage* g_refusingPage = nullptr;

// The tile's refusal handler (ManagerWindow::OnPluginTileRefused).
void OnTileRefused(YString name) {
    if (g_refusingPage) g_refusingPage->model.ShowIncompatiblePluginMessage(name);
}

}  // namespace

void ForgetRefusingPage(PluginsPage* page) {
    if (g_refusingPage == page) g_refusingPage = nullptr;
}

namespace {

// A text of the tile: a left press is taken here (not handed on to the tile, whose own press
// would toggle too), so the click after it toggles once.
class TileText : public YStaticText {
public:
    using YStaticText::YStaticText;
    bool OnEvent(InputEvent& event) override {
        if (event.kind == InputEvent::kLeftDown) return true;
        return YStaticText::OnEvent(event);
    }
};

// The tile's picture. Its size is known from the file's header before its pixels: the control
// makes room for it while the record's bitmap is empty, and its first paint (the tile is shown)
// asks the page for the pixels, which are decoded off the window's thread.
class TilePicture : public TileText {
public:
    using TileText::TileText;
    /// The size the picture will be laid out at (its pixels at the record's density); 0 x 0 when
    /// nothing waits.
    YPixelSize waiting;
    /// The pixels were asked for.
    bool asked = false;

    void GetContentSize(int32_t& width, int32_t& height) override {
        TileText::GetContentSize(width, height);
        if (width == 0 && height == 0 && waiting.width > 0 && waiting.height > 0) {
            width = waiting.width;
            height = waiting.height;
        }
    }
    void Paint(YDrawer& drawer) override {
        if (waiting.width > 0 && !asked) {
            auto* tile = dynamic_cast<YHighlightPanel*>(Parent());
            PluginsPage* page = tile != nullptr ? PageOfTile(*tile) : nullptr;
            if (PluginItem* plugin = page != nullptr ? page->RecordOf(this) : nullptr) {
                asked = true;
                page->ShowPicture(*plugin);
            }
        }
        TileText::Paint(drawer);
    }
};

// The picture control of a tile, or null.
TilePicture* PictureOf(YHighlightPanel* tile) {
    if (tile == nullptr || tile->Children().empty()) return nullptr;
    return dynamic_cast<TilePicture*>(tile->Children()[0]);
}

void TagPluginRecord(YControl& control, int64_t value) { control.Attachments().InsertValue(kRecordTag, value); }

YString JoinedParts(std::initializer_list<YString> parts) {
    YString out;
    for (const YString& part : parts) out.Append(part);
    return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

YString PluginNameMarkup(const YString& visualName, const YString& postfix, const YString& categoryName) {
    YString shownPostfix;
    if (CompareTextNoCase(postfix, YString("(new)")) == 0) {
        shownPostfix = JoinedParts({YString("<cgreen>"), EscapeXmlText(postfix), YString("</cgreen>")});
    } else if (CompareTextNoCase(postfix, YString("(alpha)")) == 0) {
        shownPostfix = JoinedParts({YString("<cblue>"), EscapeXmlText(postfix), YString("</cblue>")});
    } else if (CompareTextNoCase(categoryName, YString("Free effects")) == 0) {
        shownPostfix = YString("<cred>FREE</cred>");
    } else {
        shownPostfix = EscapeXmlText(postfix);
    }
    return YFormat("<center><l1>{0}</l1><spacer><spacer><i>{1}</i>")
        .AddText(EscapeXmlText(visualName))
        .AddText(shownPostfix)
        .text;
}

bool BundlesHaveId(const YString& bundles, const YString& id) {
    if (id.IsEmpty()) return false;
    const int32_t length = bundles.Length();
    for (int32_t start = bundles.FindNoCase(id, 0); start >= 0; start = bundles.FindNoCase(id, start + 1)) {
        const int32_t end = start + id.Length();
        const bool wholeStart = start == 0 || !IsDigit(bundles[start - 1]);
        const bool wholeEnd = end >= length || !IsDigit(bundles[end]);
        if (wholeStart && wholeEnd) return true;
    }
    return false;
}

YString PluginWebPage(const YString& name) {
    return JoinedParts({YString(kServerBaseAddress), YString("/"), YHttpClient::PercentEncode(name)});
}

namespace {

/// The plug-in's picture folder and file (empty for a name that is no plain file name) and
/// where the site has it.
bool PluginPicturePlace(const PluginItem& plugin, YString& folder, YString& file, YString& serverPath) {
    const YString fileName = JoinedParts({plugin.name, YString("00.png")});
    return ExceptionGuard("LoadPluginPicture",
                          [&] {
                              folder = JoinPathConfined(plugin.window ? plugin.window->state.DataFolder : YString(),
                                                        YString("PluginPictures"), true);
                              // Strict: a name with a separator or ".." gets no picture and touches no file.
                              file = JoinPathConfined(folder, fileName, true);
                              serverPath = JoinedParts({YString("/download/PluginPictures/"), fileName});
                          }) &&
           !file.IsEmpty();
}

}  // namespace

YPixelSize PluginsPage::LoadPicture(PluginItem& plugin) {
    plugin.picture.SetPixelDensity(2);
    YString folder, file, serverPath;
    if (!PluginPicturePlace(plugin, folder, file, serverPath)) return {};
    // A picture on disk gives its size now and its pixels when its tile is first shown; one to
    // fetch comes from the fetcher's thread. Neither holds up the window.
    YPixelSize size;
    if (TilePictureSize(file, size)) return YBitmap::ShownSize(size, plugin.picture.PixelDensity());
    // Only decoding tells what a file that gives no size holds (and deletes it when it is no
    // picture): at once.
    Pictures().Add({&plugin, folder, file, serverPath, YFile::Exists(file)});
    return {};
}

void PluginsPage::ShowPicture(PluginItem& plugin) {
    YString folder, file, serverPath;
    if (!PluginPicturePlace(plugin, folder, file, serverPath)) return;
    Pictures().Add({&plugin, folder, file, serverPath, true});
}

PictureFetcher& PluginsPage::Pictures() {
    if (pictures == nullptr) pictures = std::make_unique<PictureFetcher>(site);
    return *pictures;
}

int32_t PluginsPage::ApplyArrivedPictures(int32_t* resized) {
    if (pictures == nullptr) return 0;
    int32_t changed = 0;
    const int32_t arrived = pictures->TakeArrived([this, &changed](PictureFetcher::Arrival& arrival) {
        PluginItem& plugin = *arrival.plugin;
        TilePicture* shown = PictureOf(TileOf(plugin));
        if (!arrival.decoded) {
            // A fetched picture: its tile makes room, and asks for the pixels once shown.
            if (shown != nullptr) {
                shown->waiting = YBitmap::ShownSize(arrival.size, plugin.picture.PixelDensity());
                shown->asked = false;
                shown->InvalidateMinimalSize();
                if (shown->Parent() != nullptr) shown->Parent()->UpdateMinimalSize(true);
                ++changed;
            }
            return;
        }
        YPixelSize before;
        if (shown != nullptr) shown->GetContentSize(before.width, before.height);
        const bool held = plugin.picture.Width() > 0;
        plugin.picture = std::move(arrival.picture);  // at the density the decode gave it
        if (!held && plugin.picture.Width() > 0) decodedPictures.push_back(&plugin);
        if (shown == nullptr) return;
        YPixelSize after;
        shown->GetContentSize(after.width, after.height);
        if (after == before && !plugin.picture.IsEmpty()) {
            // The room the tile made fits: the caption shows the record's bitmap, which now has
            // its pixels.
            shown->Invalidate();
            return;
        }
        // The picture's text shows the record's bitmap: its caption is made again for the new
        // size, and the window laid out for it.
        shown->waiting = {};
        shown->SetCaption(YCaptionRef::FromBitmap(&plugin.picture, 0));
        YControl* tile = shown->Parent();
        if (plugin.picture.IsEmpty()) {
            // The file held no picture after all (its header read, its data did not): the room
            // kept for it goes, and the tile is as compact as one built without a picture.
            shown->SetSize(0, 0);
            if (tile != nullptr) tile->SetSize(tile->Width(), 0);
        }
        if (tile != nullptr) tile->UpdateMinimalSize(true);
        ++changed;
    });
    if (resized != nullptr) *resized = changed;
    return arrived;
}

int32_t PluginsPage::ForgetUnshownPictures() {
    int32_t forgotten = 0;
    // One pass at most: the shown ones go to the back.
    for (size_t looked = decodedPictures.size(); decodedPictures.size() > keptPictures && looked > 0; --looked) {
        PluginItem* plugin = decodedPictures.front();
        decodedPictures.pop_front();
        TilePicture* picture = PictureOf(TileOf(*plugin));
        if (picture != nullptr && !picture->ShownRect().IsEmpty()) {
            decodedPictures.push_back(plugin);
            continue;
        }
        if (picture != nullptr) {
            // The room stays what the pixels took; the next paint asks for them again.
            YPixelSize size;
            picture->GetContentSize(size.width, size.height);
            picture->waiting = size;
            picture->asked = false;
        }
        const int32_t density = plugin->picture.PixelDensity();
        plugin->picture = YBitmap();
        plugin->picture.SetPixelDensity(density);
        ++forgotten;
    }
    return forgotten;
}

void PluginsPage::WaitForPictures() {
    if (pictures != nullptr) pictures->WaitUntilDone();
}

void PluginsPage::StopPictures() {
    if (pictures != nullptr) pictures->Stop();
}

void BuildPluginTile(PluginsPage& page, PluginItem& plugin, YControl& container, YGridLayout& grid,
                     const YString& visualName, const YString& postfix, const YString& categoryName) {
    g_refusingPage = &page;
    auto* tile = new YHighlightPanel(&container, visualName, false);
    tile->fillAlpha = 16;
    tile->minClientSizeX = 210;
    tile->fillColourIndex = 1;
    tile->SetHelp(YString(kTileHelp));
    tile->SelectHandler = &OnTileChanged;
    tile->TextHandler = &OnTileRefused;
    tile->text = plugin.name;
    tile->Attachments().InsertBorrowed(PluginsPage::kPageTag, &page);
    grid.AddControl(*tile);
    AppendLayout<YOccupyBorderLayout>(*tile, 8, 8, 8, 8);
    tile->hoverSensitive = true;
    // The tile shows the pointer over it, over its texts too.
    tile->hoverHighlight = true;
    tile->hoverOverChildren = true;
    plugin.tileSelectable = true;
    RecordTiles& tiles = RecordTiles::Of(page.model);
    tiles.SetPluginTile(plugin, tile);
    plugin.webPage = PluginWebPage(plugin.name);

    const YPixelSize pictureSize = page.model.options.SilentMode ? YPixelSize{} : page.LoadPicture(plugin);

    auto* picture = new TilePicture(tile, YString(), YCaptionRef::FromBitmap(&plugin.picture, 0));
    picture->waiting = pictureSize;
    AppendLayout<YSideLayout>(*tile, YSideLayout::kTop).AddControl(*picture);
    TagPluginRecord(*picture, plugin.position);
    picture->layoutPlacement = YControl::kTop;
    picture->LeftClickEvent.Connect(&page, &PluginsPage::OnTileTextClick);

    auto document = std::make_shared<StmlDocument>();
    document->Parse(PluginNameMarkup(visualName, postfix, categoryName));
    auto* nameText = new TileText(tile, YString(), YCaptionRef::FromDocument(document));
    AppendLayout<YSideLayout>(*tile, YSideLayout::kTop).AddControl(*nameText);
    TagPluginRecord(*nameText, plugin.position);
    nameText->layoutPlacement = 0;
    nameText->LeftClickEvent.Connect(&page, &PluginsPage::OnTileTextClick);

    auto& statusRow = AppendLayout<YSideLayout>(*tile, YSideLayout::kTop);
    auto* status = new TileText(tile, YString(), YCaptionRef());
    TagPluginRecord(*status, plugin.position);
    status->layoutRatioX = 100;
    status->LeftClickEvent.Connect(&page, &PluginsPage::OnTileTextClick);
    statusRow.AddControl(*status);
    tiles.SetPluginStatusText(plugin, status);
    auto* www = new YButton(tile, YString("www"), YCaptionRef::FromStdIcon(StdIconNames().Find(YString("www")), 0));
    TagPluginRecord(*www, plugin.position);
    www->layoutRatioX = 0;
    www->clickEvent.Connect(&page, &PluginsPage::OnWwwClick);
    statusRow.AddControl(*www);

    plugin.StoreState();
    // The grid sizes its rows from the tiles' current sizes: start at the minimal one.
    tile->UpdateMinimalSize(true);
}

PluginItem* PluginsPage::RecordOf(YControl* control) {
    if (control == nullptr) return nullptr;
    const int32_t slot = control->Attachments().Find(kRecordTag);
    if (slot < 0) return nullptr;
    const int64_t position = control->Attachments().FindValue(kRecordTag, -1);
    if (position < 0 || position >= model.plugins.Count()) return nullptr;
    return model.plugins[static_cast<int32_t>(position)];
}

bool PluginsPage::IsShown(YControl* control) {
    return control != nullptr && control->Width() > 0 && control->Height() > 0 && control->IsVisibleRecursive();
}

void PluginsPage::OnPluginTileClicked(YControl* sender) {
    PluginItem* plugin = RecordOf(sender);
    YHighlightPanel* tile = plugin != nullptr ? TileOf(*plugin) : nullptr;
    if (tile == nullptr) return;
    if (plugin->IsKernelVersionSufficient()) {
        plugin->tileSelectable = true;
        tile->hoverSensitive = true;
        tile->OnClick(false);
        return;
    }
    YString kernel = model.state.KernelVersion.IsEmpty() ? YString("17.00.00") : model.state.KernelVersion;
    YString text("The ");
    text.Append(plugin->name);
    text.Append(YString(" plugin is fully not compatible with current version: "));
    text.Append(kernel);
    text.Append(YString(". It requires minimum version: "));
    text.Append(plugin->GetMinKernelVersion());
    text.Append(YString(".\nTo (un)install this plugin, update your packages or enable beta versions."));
    if (model.messages) model.messages->ShowInformationOk(text);
}

void PluginsPage::OnPluginWebPage(YControl* sender) {
    PluginItem* plugin = RecordOf(sender);
    if (plugin == nullptr) return;
    if (openWebPage) openWebPage(plugin->webPage);
}

void PluginsPage::OnBundleButton(YControl* sender) {
    if (sender == nullptr) return;
    SelectBundle(YString::FromInt(sender->Attachments().FindValue(kRecordTag, 0)), true);
}

void PluginsPage::SelectBundle(const YString& bundle, bool select) {
    for (PluginItem* plugin : model.plugins) {
        YHighlightPanel* tile = TileOf(*plugin);
        if (tile == nullptr || !tile->IsEffectivelyEnabled()) continue;
        if (!BundlesHaveId(plugin->bundles, bundle)) continue;
        if (select && plugin->IsKernelVersionSufficient() && IsShown(tile))
            SetTileSelection(*tile, true, static_cast<uint8_t>(links.selectedTileAlpha));
    }
    window.UpdateLayout();
}

void PluginsPage::OnTileTextClick(YEventArgs24& args) { OnPluginTileClicked(static_cast<YControl*>(args.sender)); }
void PluginsPage::OnWwwClick(YEventArgs32B& args) { OnPluginWebPage(static_cast<YControl*>(args.sender)); }
void PluginsPage::OnBundleClick(YEventArgs32B& args) { OnBundleButton(static_cast<YControl*>(args.sender)); }

}  // namespace veltrane::inline app
