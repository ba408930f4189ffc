#pragma once
// The four long fixed name lists; each function returns the one table of its list (made on first
// use, kept for the whole run). Users test for an empty text before Find and map -1 to their own
// default.

#include "core/containers/keyword_table.h"

namespace veltrane::inline gui {

/// The style's named integer settings, by the index under which the drawer returns them
/// ("XSpaceInYContent" ... "UnitColorizeTracker"). Not found: 0.
const KeywordTable50& StdMetricNames();
/// The style's standard icons ("left", "right", "up", "down" ... "stepsequencer"). Not found: 0.
const KeywordTable138& StdIconNames();
/// "Default", "C", then the languages alphabetically, "Nynorsk" last. Not found: 31 ("English").
const KeywordTable142& LanguageNames();
/// "Default", then the countries ("Afghanistan" ... "Zimbabwe"). Not found: 0.
const KeywordTable241& CountryNames();

}  // namespace veltrane::inline gui
