#include "io/files/file_enumerator.h"

#include <cerrno>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/file_type_filter.h"
#include "core/system_error.h"
#include "core/text/format.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "platform/file_system.h"
#include "platform/folders.h"

namespace fs = veltrane::platform;

void YFileEntry::TakeFindData(bool directory, bool /*link*/) { isDirectory = directory; }

struct YFileEnumerator::Impl {
    YString directory;
    bool includeDirectories = false;
    bool includeFiles = false;
    const FileTypeFilterList* filter = nullptr;
    int32_t systemFolderIndex = -1;
    fs::DirectoryReader reader;
    std::vector<std::string> drives;
    size_t nextDrive = 0;
    bool drivePass = false;
};

YFileEnumerator::YFileEnumerator(YString directory, bool includeDirectories, bool includeFiles,
                                 const FileTypeFilterList* filter)
    : impl_(std::make_unique<Impl>()) {
    impl_->directory = directory;
    impl_->includeDirectories = includeDirectories;
    impl_->includeFiles = includeFiles;
    impl_->filter = filter;
    if (!directory.IsEmpty()) {
        std::string native = ToNative(directory);
        if (!YFile::IsAccessibleDirectory(directory)) {
            int error = impl_->reader.Open(native);
            impl_->reader.Close();
            ThrowSystemFailure("Could not access path \"{0}\" to get file list.", directory, error ? error : ENOTDIR);
        }
        impl_->reader.Open(native);  // a folder that cannot be read lists as empty
    } else if (includeDirectories) {
        impl_->drives = fs::DriveRoots();
        impl_->drivePass = true;
        impl_->systemFolderIndex = 0;
    }
}

YFileEnumerator::~YFileEnumerator() { Close(); }

bool YFileEnumerator::Next(YFileEntry& entry) {
    Impl& d = *impl_;
    if (d.drivePass && d.nextDrive < d.drives.size()) {
        entry.name = FromNative(d.drives[d.nextDrive++]);
        entry.isDirectory = true;
        return true;
    }
    if (d.drivePass) {
        if (d.systemFolderIndex < 0) return false;
        static constexpr int32_t kFolders[4] = {kSystemFolderHome, kSystemFolderDesktop, kSystemFolderDocuments,
                                                kSystemFolderDownloads};
        entry.name = GetSystemFolder(kFolders[d.systemFolderIndex]);
        entry.isDirectory = true;
        entry.fullPath = true;
        entry.systemFolder = true;
        d.systemFolderIndex = d.systemFolderIndex == 3 ? -1 : d.systemFolderIndex + 1;
        return true;
    }
    fs::DirectoryReader::Entry found;
    while (d.reader.Next(found)) {
        entry.name = FromNative(found.name);
        entry.TakeFindData(found.directory, found.link);
        if (entry.isDirectory ? d.includeDirectories
                              : d.includeFiles && (!d.filter || d.filter->Accepts(entry.name)))
            return true;
    }
    return false;
}

void YFileEnumerator::Close() {
    if (!impl_) return;
    impl_->reader.Close();
    impl_->drivePass = false;
    impl_->systemFolderIndex = -1;
    impl_->directory = YString();
}
