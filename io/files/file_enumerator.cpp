#include "io/files/file_enumerator.h"

#include <cerrno>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "platform/file_system.h"
#include "platform/folders.h"

namespace veltrane::inline io {

namespace fs = veltrane::platform;

void YFileEntry::TakeFindData(bool directory, bool /*link*/) { isDirectory = directory; }

namespace {

/// One entry of the computer root's listing.
struct Place {
    YString path;
    bool personal;
};

}  // namespace

struct YFileEnumerator::Impl {
    YString directory;
    bool includeDirectories = false;
    bool includeFiles = false;
    const FileTypeFilterList* filter = nullptr;
    fs::DirectoryReader reader;
    std::vector<Place> places;  // the computer root's entries
    size_t nextPlace = 0;
    bool drivePass = false;
};

namespace {

/// Two spellings of one folder: the same normal path, or the same folder reached through a link.
bool SamePlace(const YString& a, const YString& b) {
    return YFile::NormalizePath(a) == YFile::NormalizePath(b) || fs::SameFile(ToNative(a), ToNative(b));
}

/// The drives, then the home, desktop, documents and downloads folders, each place once: a drive
/// that is one of the personal folders (home is in the drive list) shows as that folder, and a
/// personal folder that is another one (a desktop set to home) or a drive shows once. The file
/// system's root stays a drive.
std::vector<Place> ComputerRootPlaces() {
    static constexpr int32_t kFolders[4] = {kSystemFolderHome, kSystemFolderDesktop, kSystemFolderDocuments,
                                            kSystemFolderDownloads};
    std::vector<YString> personal;
    for (int32_t folder : kFolders) personal.push_back(GetSystemFolder(folder));
    std::vector<Place> places;
    const auto seen = [&](const YString& path) {
        for (const auto& place : places)
            if (SamePlace(place.path, path)) return true;
        return false;
    };
    // Only places that exist: a personal folder the system names but nobody made (a desktop
    // folder on a machine without a desktop) would be an entry that opens to nothing.
    for (const std::string& native : fs::DriveRoots()) {
        const YString drive = FromNative(native);
        if (!YFile::IsAccessibleDirectory(drive)) continue;
        bool isPersonal = false;
        for (const YString& folder : personal) isPersonal = isPersonal || SamePlace(drive, folder);
        if ((isPersonal && native != "/") || seen(drive)) continue;
        places.push_back({drive, false});
    }
    for (const YString& folder : personal)
        if (!folder.IsEmpty() && !seen(folder) && YFile::IsAccessibleDirectory(folder)) places.push_back({folder, true});
    return places;
}

}  // namespace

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
        impl_->places = ComputerRootPlaces();
        impl_->drivePass = true;
    }
}

YFileEnumerator::~YFileEnumerator() { Close(); }

bool YFileEnumerator::Next(YFileEntry& entry) {
    Impl& d = *impl_;
    if (d.drivePass) {
        if (d.nextPlace >= d.places.size()) return false;
        const Place& place = d.places[d.nextPlace++];
        entry.name = place.path;
        entry.isDirectory = true;
        if (place.personal) {
            entry.fullPath = true;
            entry.systemFolder = true;
        }
        return true;
    }
    fs::DirectoryReader::Entry found;
    while (d.reader.Next(found)) {
        entry.name = FromNative(found.name);
        entry.TakeFindData(found.directory, found.link);
        if (entry.isDirectory ? d.includeDirectories : d.includeFiles && (!d.filter || d.filter->Accepts(entry.name)))
            return true;
    }
    return false;
}

void YFileEnumerator::Close() {
    if (!impl_) return;
    impl_->reader.Close();
    impl_->drivePass = false;
    impl_->places.clear();
    impl_->directory = YString();
}

}  // namespace veltrane::inline io
