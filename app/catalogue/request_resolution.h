#pragma once
// Request resolution: the user's choice of plug-ins becomes an install plan (install_plan.h:
// PlanInstallRequests, PlanUninstall), which ManagerModel::ResolveInstallRequests and
// ManagerModel::RequestUninstall carry out as marks on the catalogue records; the worker then
// works through them. PluginItem::IsPackageWanted is declared with its class.

#include "core/base/ystring.h"

namespace veltrane::inline app {

/// The instrument whose large content packages a plug-in that wants every package takes only
/// when they are named for it.
inline constexpr const char* kPairedProductWord = "Tonalith";

/// Deletes the ".md5" side files lying directly in `dataFolder` (the run state's DataFolder), so
/// that the next downloads fetch them anew. Throws "Could not delete file \"{0}\"." (files not
/// yet visited stay).
void DeleteSecurityInfoFiles(const YString& dataFolder);

}  // namespace veltrane::inline app
