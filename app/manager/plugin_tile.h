#pragma once
// One plug-in tile of the "Plugins" page: a tinted YHighlightPanel with the plug-in's picture,
// its name with a coloured postfix, a status line and a "www" button, and the pieces it is made
// of (the name mark-up, the picture cache, the web page, bundle membership). GUI thread.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline gui {
class YControl;
class YGridLayout;
}  // namespace veltrane::inline gui

namespace veltrane::inline app {

class PluginItem;
class PluginsPage;
struct ServerSite;

/// The tag under which the picture, the name text, the status text and the "www" button carry
/// the plug-in's position, and a bundle button its bundle id (a plain value, tag 0).
constexpr int32_t kRecordTag = 0;

/// "<center><l1>{0}</l1><spacer><spacer><i>{1}</i>": {0} the visual name, {1} the postfix
/// green for "(new)", blue for "(alpha)", else a red "FREE" in the category "Free effects",
/// else the postfix as it is. Name and postfix are escaped, so catalogue text stays text.
YString PluginNameMarkup(const YString& visualName, const YString& postfix, const YString& categoryName);

/// Whether the bundle id occurs in the "bundles" text as a whole number: runs of digits are the
/// ids, so "1" matches "1;12" but not "12". `id` is the decimal text of the id.
bool BundlesHaveId(const YString& bundles, const YString& id);

/// The plug-in's web page: the maker's site, '/', the name percent-encoded (it cannot change
/// the host or add a query).
YString PluginWebPage(const YString& name);

/// The most pixels a tile picture (plug-in or content pack) from the server may have: a tile
/// shows a few hundred pixels a side, so a larger claim is refused before anything is allocated.
inline constexpr int64_t kTilePicturePixels = 1024 * 1024;

/// Builds the tile of `plugin` in `container`, adds it to the category's grid and ends with the
/// record's StoreState. The handlers go to `page`.
void BuildPluginTile(PluginsPage& page, PluginItem& plugin, YControl& container, YGridLayout& grid,
                     const YString& visualName, const YString& postfix, const YString& categoryName);

}  // namespace veltrane::inline app
