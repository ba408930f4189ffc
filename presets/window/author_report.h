#pragma once
// The author report of a preset folder: how many of its presets, at any depth, each author made,
// read from the line of the presets' information that begins with "Author: ". GUI thread only.

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

class PresetWindow;

/// "Total: {n}\nUndefined: {u}\n\n" followed by one "author: count" line per author (authors
/// equal ignoring case and accents share a line, the first spelling shown), sorted without case
/// and joined with line feeds.
YString MakeAuthorReport(const YXmlNode& folder);

/// The window's "Authors" command on the current folder: the report to the clipboard and an
/// information box; a YException is shown.
void RunAuthorReport(PresetWindow& window);

}  // namespace veltrane::inline presets
