#pragma once
// Request resolution: the user's choice of plug-ins becomes marks on the catalogue records
// (ManagerModel::ResolveInstallRequests, ManagerModel::RequestUninstall and
// PluginItem::IsPackageWanted, declared with their classes), which the worker then carries out.

#include "core/base/ystring.h"

namespace veltrane::inline app {

/// The instrument whose large content packages a plug-in that wants every package takes only
/// when they are named for it.
inline constexpr const char* kPairedProductWord = "Tonalith";

/// Deletes the ".md5" side files lying directly in DataFolder, so that the next downloads fetch
/// them anew. Throws "Could not delete file \"{0}\"." (files not yet visited stay).
void DeleteSecurityInfoFiles();

}  // namespace veltrane::inline app
