/*
 * Asks the module for the per-user data path, then creates that folder under a guard on every
 * call.
 */
#include "xml/archive/install_log.h"

#include "core/base/exception.h"
#include "io/files/file.h"
#include "xml/module/module.h"

namespace veltrane::inline xml {

YString GetInstalledProductsPath() {
    const YString path = YModule::GetDataPath_User(YString("InstalledProducts"), false);
    ExceptionGuard("Create install log path", [&] { YFile::CreatePathRecursive(path); });
    return path;
}

}  // namespace veltrane::inline xml
