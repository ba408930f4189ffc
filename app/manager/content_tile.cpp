/*
 * Builds the tile of one content pack and supplies the text, path and address helpers used around
 * it. BuildContentTile tags the controls that raise events with the pack's index and registers the
 * row, the status text and the download button with the model's RecordTiles, through which the
 * page later finds them. The picture is kept as a file below the data folder, so the server is
 * asked only when that file is missing. Event handlers are not connected here; the caller does
 * that after the tile is built.
 */
#include "app/manager/content_tile.h"

#include <memory>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/download/server_access.h"
#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "app/manager/picture_fetcher.h"
#include "app/manager/plugin_tile.h"
#include "app/manager/record_tiles.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "gui/caption/caption.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/occupy_border_layout.h"
#include "gui/definitions/side_layout.h"
#include "gui/markup/stml_document.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "io/files/file.h"
#include "io/net/http_client.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline app {

namespace {

constexpr int32_t kTileFontLarge1 = 4;
constexpr uint32_t kEssentialTint = 0xFF7F0000;
constexpr int32_t kStdIconWww = 95;

const char* const kDownloadHelp =
    "<name>Download & Install</name> button puts the addon to the download queue. The engine then downloads the "
    "addons one by one and after one has been downloaded, it is also immediately installed.<p>You can also "
    "stop/pause the addon download if you need to. Press the button again and the download stops; it is resumed "
    "from where it stopped when you request the addon again.";
const char* const kWebPageHelp =
    "<name>Download & Install</name> button puts the addon to the download queue. The engine then downloads the "
    "addons one by one and after on has been downloaded, it is also immediately installed.";

// The counterpart of PackIndexOf on the content page, which reads the same kRecordTag; an untagged
// control is ignored by the handlers there.
void Tag(YControl& control, int32_t index) { control.Attachments().InsertValue(kRecordTag, index); }

void LoadAddonPicture(const ServerSite& site, AddonItem& pack) {
    // Declared outside the guard, so the picture file is still passed to LoadTilePicture when the
    // download throws. It stays empty if the failure came before the path was known.
    YString file;
    ExceptionGuard("LoadAddonPicture", [&] {
        const YString imagePath = pack.GetImageName();
        const YString dataFolder = pack.window ? pack.window->state.DataFolder : YString();
        file = AddonPictureFile(dataFolder, imagePath);
        // A picture fetched at an earlier start is used as it is, without asking the server.
        if (YFile::Exists(file)) return;
        const YString folder = JoinPath(dataFolder, YString("AddonPictures"));
        if (!YFile::Exists(folder)) YFile::CreatePathRecursive(folder);
        YFileStream out(file, YFileStream::kWrite | YFileStream::kCreate);
        YMemoryStream fetched;
        YString error;
        YString serverPath = imagePath;
        // The request path must begin with a slash: "img/a.png" becomes "/img/a.png", and a path
        // that has one is unchanged.
        if (serverPath.IsEmpty() || serverPath.CharAt(0) != u'/') serverPath = Cat("/", serverPath);
        HttpDownloadFile(site, error, serverPath, fetched, true, nullptr, -1, -1);
        if (fetched.GetSize() > 0) out.Write(fetched.Data(), fetched.GetSize());
        // Closed here, inside the guard, so the file is complete on disk before LoadTilePicture
        // reads it.
        out.Close();
    });
    // An empty or broken picture is deleted, so it is fetched again at the next start.
    if (!file.IsEmpty()) LoadTilePicture(file, pack.Picture());
}

}  // namespace

// Name and price are escaped, so a character such as "&" in them shows as text. The description
// goes in unescaped because it may carry mark-up of its own.
YString AddonTileMarkup(const YString& name, const YString& price, bool essential, const YString& description) {
    YString desc = description;
    const YString mark("[p]");
    const YString paragraph("<p>");
    // The search resumes behind the inserted tag. In "a[p]b" the mark is found at 1, the
    // three-character tag replaces it, and the next search starts at 4, on the "b".
    for (int32_t at = desc.FindNoCase(mark, 0); at >= 0; at = desc.FindNoCase(mark, at + paragraph.Length()))
        desc.ReplaceRange(at, mark.Length(), paragraph);
    const YString wrapped = essential ? Cat("<cgreen>", EscapeXmlText(price), "</cgreen>")
                                      : Cat("<cred>", EscapeXmlText(price), "</cred>");
    return YFormat(YString("<center><l1>{0}</l1><spacer><spacer><i>{1}</i><p>{2}"))
        .AddText(EscapeXmlText(name))
        .AddText(wrapped)
        .AddText(desc)
        .text;
}

YString AddonPictureFile(const YString& dataFolder, const YString& imagePath) {
    // Every character but letters and digits is encoded, so the name has no separator and no
    // dot of its own: it can be neither "..", nor a settings file, nor hidden. The picture's
    // extension follows, when it is letters and digits only: the loader reads the format from it.
    YString name = YHttpClient::PercentEncode(imagePath);
    const YString extension = GetFileExtension(imagePath);
    // The extension counts only if it has one to five characters and encoding leaves it unchanged,
    // which means it holds nothing that needs encoding. For "/img/a.png" the slashes and the dot
    // are encoded and ".png" is appended; without a usable extension the encoded name stands
    // alone.
    if (extension.Length() > 0 && extension.Length() <= 5 && YHttpClient::PercentEncode(extension) == extension)
        name = Cat(name, ".", extension);
    const YString folder = JoinPath(dataFolder, YString("AddonPictures"));
    return JoinPathConfined(folder, name, true);
}

YString AddonWebAddress(const YString& site, const YString& www) {
    YString address = site;
    YString part;
    // Adds the collected segment, encoded, behind one slash. Empty segments are skipped, so
    // leading and doubled separators disappear: "/shop//x" gives the site followed by "/shop/x".
    auto flush = [&] {
        if (part.IsEmpty()) return;
        address.Append("/");
        address.Append(YHttpClient::PercentEncode(part));
        part = YString();
    };
    for (int32_t i = 0; i < www.Length(); ++i) {
        const char16_t c = www[i];
        if (c == u'/' || c == u'\\') flush();
        else part.AppendChar(c);
    }
    // The last segment has no separator after it, so it is added here. An empty `www` leaves just
    // the site address.
    flush();
    return address;
}

// Compares without regard to case, so "Pack.YPRODUCT" is accepted as well.
bool IsContentPackFile(const YString& path) {
    const YString extension = GetFileExtension(path);
    return CompareTextNoCase(extension, YString("yproduct")) == 0 ||
           CompareTextNoCase(extension, YString("rhythmorapack")) == 0;
}

// `index` must be the pack's position in model.addons, since the handlers look the record up by
// it. The web button is returned because, unlike the status text and the download button, it is
// not registered with RecordTiles and the caller could not find it otherwise.
YButton* BuildContentTile(const ServerSite& site, AddonItem& pack, int32_t index, YControl& content, YGridLayout& grid) {
    const YString name = pack.GetName();
    auto* tile = new YHighlightPanel(&content, name, false);
    tile->minClientSizeY = 260;
    if (pack.IsEssential()) {
        tile->ownFillColour = kEssentialTint;
        tile->fillAlpha = 20;
    } else {
        tile->fillColourIndex = 1;
        tile->fillAlpha = 16;
    }
    grid.AddControl(*tile);
    AppendLayout<YOccupyBorderLayout>(*tile, 8, 8, 8, 8);
    // The row is the page's: a record without a model shows none through the views.
    RecordTiles* tiles = pack.window != nullptr ? &RecordTiles::Of(*pack.window) : nullptr;
    if (tiles) tiles->SetAddonRow(pack, tile);

    // In silent mode no picture is fetched or loaded, and the tile is built with whatever the
    // record's picture holds.
    if (pack.window == nullptr || !pack.window->options.SilentMode) LoadAddonPicture(site, pack);
    pack.Picture().SetPixelDensity(2);
    // The picture, the name and the web-page icon stand centred in their controls (caption
    // alignment 0); a caption's default places its content at the top left.
    YCaptionRef pictureCaption = YCaptionRef::FromBitmap(&pack.Picture(), 0);
    if (auto* block = dynamic_cast<YCaption*>(&pictureCaption.Detach())) block->alignment = 0;
    auto* picture = new YStaticText(tile, YString(), pictureCaption);
    picture->layoutPlacement = 0;
    picture->minClientSizeX = 280;
    AppendLayout<YSideLayout>(*tile, YSideLayout::kTop).AddControl(*picture);

    YCaptionRef sizeCaption(pack.GetSize(), 24);
    if (auto* block = dynamic_cast<YCaption*>(&sizeCaption.Detach())) block->alignment = 0;
    auto* size = new YStaticText(tile, YString(), sizeCaption);
    size->SetFont(kTileFontLarge1);
    size->minClientSizeX = 64;
    size->layoutPlacement = 0;
    AppendLayout<YSideLayout>(*tile, YSideLayout::kTop).AddControl(*size);

    auto document = std::make_shared<StmlDocument>();
    // The description is the text of the pack's product node; a record without a node gets a tile
    // with name and price only.
    document->Parse(AddonTileMarkup(name, pack.GetPriceText(), pack.IsEssential(),
                                    pack.productNode != nullptr ? pack.productNode->Value().ToString() : YString()));
    YCaptionRef descriptionCaption = YCaptionRef::FromDocument(document);
    // Under the size, centred across the tile: the mark-up centres its lines in the block.
    if (auto* block = dynamic_cast<YCaption*>(&descriptionCaption.Detach())) {
        block->textLayout = 0;
        block->alignment = YCaption::kAlignTop;
    }
    auto* description = new YStaticText(tile, YString(), descriptionCaption);
    description->layoutRatioX = 100;
    description->layoutRatioY = 0;
    description->layoutPlacement = YControl::kLeft;
    description->plasticY = true;
    tile->SetClientControl(description);

    YSideLayout& bottom = AppendLayout<YSideLayout>(*tile, YSideLayout::kBottom);
    auto* status = new YStaticText(tile, YString(), YCaptionRef(YString("Status"), 24));
    status->layoutRatioX = 80;
    // The status text is tagged like the buttons because a double click on it also has to find its
    // pack.
    Tag(*status, index);
    bottom.AddControl(*status);

    auto* download = new YButton(tile, YString(), YCaptionRef(YString("Download & Install"), 24));
    download->SetHelp(YString(kDownloadHelp));
    download->minClientSizeY = 20;
    download->layoutRatioX = 80;
    download->layoutBorderX = 4;
    download->layoutBorderY = 0;
    Tag(*download, index);
    bottom.AddControl(*download);
    // Both controls must exist by now. A pack without a model is not registered, so its controls
    // cannot be found through the record afterwards.
    if (tiles) tiles->SetAddonControls(pack, status, download);

    YCaptionRef wwwCaption = YCaptionRef::FromStdIcon(kStdIconWww, 0);
    if (auto* block = dynamic_cast<YCaption*>(&wwwCaption.Detach())) block->alignment = 0;
    // The page's click handler recognises this button by exactly this name. With another name, a
    // click would be taken for the download button and toggle the pack's request.
    auto* www = new YButton(tile, YString("Addonwww"), wwwCaption);
    www->SetHelp(YString(kWebPageHelp));
    www->minClientSizeY = 20;
    www->layoutPlacement = YControl::kRight;
    // As wide as its icon, as the plug-in tile's "www" button: a share of the row (15 of the
    // button's 80) made it a broad bar with the icon in a corner, whose width moved with the
    // status line beside it.
    www->layoutRatioX = 0;
    www->minClientSizeX = 20;
    Tag(*www, index);
    bottom.AddControl(*www);

    AppendLayout<YOccupyBorderLayout>(*tile, 0, 0, 0, 8);
    pack.StoreState();
    return www;
}

}  // namespace veltrane::inline app
