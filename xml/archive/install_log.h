#pragma once
// Where install logs live: uninstallation reads from there what an installation wrote.

#include "core/base/ystring.h"

namespace veltrane::inline xml {

/// The per-user folder "InstalledProducts", created when missing. A failure to create it is
/// swallowed (the path is returned all the same); any other fault goes to the error hook.
/// Callers save each log there as XML text, under the container's file name with ".xml".
YString GetInstalledProductsPath();

}  // namespace veltrane::inline xml
