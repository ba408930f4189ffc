#pragma once
// The tile of one content pack on the content-pack page, and the small rules the page applies to
// outside texts: the pack's description mark-up, its cached picture's file, its web address and
// which dropped files are pack files. GUI thread.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline gui {
class YButton;
class YControl;
class YGridLayout;
}  // namespace veltrane::inline gui

namespace veltrane::inline app {

class AddonItem;
struct ServerSite;

/// The tile's mark-up: the name, the price ("<cgreen>" for essential packs, else "<cred>") and
/// the description with every "[p]" (any case) made "<p>". Name and price are escaped; the
/// description is the catalogue's own mark-up.
YString AddonTileMarkup(const YString& name, const YString& price, bool essential, const YString& description);

/// Where the picture of `imagePath` (the catalogue's "image") is cached: "AddonPictures" in the
/// data folder `dataFolder` (the run state's DataFolder), under one plain name made from the
/// whole path, so that no picture name can reach another file, ending in the path's extension
/// (letters and digits only) so the picture loads.
/// Throws YException when the name is too long for a file name.
YString AddonPictureFile(const YString& dataFolder, const YString& imagePath);

/// The pack's web page: `site` (scheme and host, no trailing "/") and the "www" path, each of its
/// '/'-separated parts percent-encoded, so the address always stays on the site.
YString AddonWebAddress(const YString& site, const YString& www);

/// Whether a dropped file is a pack file: its extension is "yproduct" or "rhythmorapack" (case
/// and accents ignored).
bool IsContentPackFile(const YString& path);

/// Builds the tile of pack `index` in the page's scroller content and adds it to the grid: the
/// picture (fetched from `site` into the cache when missing, except in a silent run), size, description,
/// status text, "Download & Install" and the web-page button "Addonwww", each control carrying
/// the pack's index; sets the record's rowPanel, statusText and actionButton and refreshes it.
/// Returns the web-page button.
YButton* BuildContentTile(const ServerSite& site, AddonItem& pack, int32_t index, YControl& content, YGridLayout& grid);

}  // namespace veltrane::inline app
