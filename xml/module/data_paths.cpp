// The data paths of YModule: folders and files inside the user's and the all-users company
// folders of the system-folder table.

#include "core/base/exception.h"
#include "core/path.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "xml/module/module.h"

namespace veltrane::inline xml {

namespace {

// Builds the path only; nothing is created on disk here, so a caller can test for existence first.
YString UserPath(const YString& name) {
    return YFile::NormalizePath(JoinPath(GetSystemFolder(kSystemFolderUserData), name));
}

// Takes the all-users path as a callable because working it out creates the all-users folder; it
// runs only when a copy is really needed.
template <typename GlobalPath>
YString FileUser(const YString& folderName, const YString& fileName, bool copyFromGlobal, GlobalPath&& globalPath) {
    // Passing false keeps the result inside the user's folder and creates that folder before
    // anything is copied into it.
    const YString path = JoinPath(YModule::GetDataPath_User(folderName, false), fileName);
    if (copyFromGlobal && !YFile::Exists(path))
        QuietGuard("YModule::GetDataPath_File_User", [&] { YFile::CopyRecursive(globalPath(), path); });
    // Returned whether or not the copy succeeded, so callers must be ready for a file that does
    // not exist.
    return path;
}

}  // namespace

// An existing user path wins even when fallBackToGlobal is set. If it is missing, the flag
// decides: true returns the all-users path and leaves the user's side untouched, false creates the
// user path.
YString YModule::GetDataPath_User(const YString& name, bool fallBackToGlobal) {
    const YString path = UserPath(name);
    if (YFile::Exists(path)) return path;
    if (fallBackToGlobal) return GetDataPath_Global(name);
    ExceptionGuard("YModule::GetDataPath_User", [&] { YFile::CreatePathRecursive(path); });
    return path;
}

YString YModule::GetDataPath_Global(const YString& name) {
    const YString path = YFile::NormalizePath(JoinPath(GetSystemFolder(kSystemFolderData), name));
    ExceptionGuard("YModule::GetDataPath_Global", [&] { YFile::CreatePathRecursive(path); });
    return path;
}

YString YModule::GetDataPath_File_User(const YString& fileName, bool copyFromGlobal) {
    return FileUser(YString(), fileName, copyFromGlobal, [&] { return GetDataPath_File_Global(fileName); });
}

YString YModule::GetDataPath_File_Global(const YString& fileName) {
    return JoinPath(GetDataPath_Global(YString()), fileName);
}

// Uses moduleName_ as it stands at the call. Until Initialize or SetModuleName has filled it, the
// folder name is empty and the result matches GetDataPath_File_User.
YString YModule::GetModuleDataPath_File_User(const YString& fileName, bool copyFromGlobal) const {
    return FileUser(moduleName_, fileName, copyFromGlobal, [&] { return GetModuleDataPath_File_Global(fileName); });
}

YString YModule::GetModuleDataPath_File_Global(const YString& fileName) const {
    return JoinPath(GetDataPath_Global(moduleName_), fileName);
}

}  // namespace veltrane::inline xml
