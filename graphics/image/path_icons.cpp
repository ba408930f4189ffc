/*
 * Chooses a picture for a path and hands out a plain pointer to a bitmap that one of two
 * function-local static caches owns. GetPathIcon sends an accessible folder first through the
 * search for a ".directoryicon" and, if there is none, to the built-in picture for its kind; a
 * path that is not a directory is judged by its extension alone. Built-in pictures are decoded
 * from the program's data on first use.
 */
#include "graphics/image/path_icons.h"

#include <array>
#include <memory>

#include "core/containers/string_map.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/framework_statics.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/image/path_icon_data.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline graphics {

namespace {

/// Pictures of ".directoryicon" files by the file's path.
YStringMap<std::unique_ptr<YBitmap>>& DirectoryIconCache() {
    static YStringMap<std::unique_ptr<YBitmap>> cache;
    return cache;
}

/// The decoded built-in pictures.
std::array<std::unique_ptr<YBitmap>, static_cast<size_t>(PathPicture::kCount)>& BuiltInIconCache() {
    static std::array<std::unique_ptr<YBitmap>, static_cast<size_t>(PathPicture::kCount)> cache;
    return cache;
}

/// The ".directoryicon" of the folder or of the nearest folder above it that has one.
/// `found` is false when none does.
YBitmap* FindDirectoryIcon(const YString& path, bool& found) {
    found = false;
    YString directory = path;
    while (!directory.IsEmpty()) {
        const YString candidate = JoinPath(directory, ".directoryicon");
        if (YFile::Exists(candidate)) {
            // Set before loading, so a file that cannot be decoded still ends the search, with
            // null, instead of giving way to a folder further up.
            found = true;
            YStringMap<std::unique_ptr<YBitmap>>& cache = DirectoryIconCache();
            // The existence test above runs on every call, so a deleted file stops being used
            // although its entry remains. A file replaced under the same path keeps showing the
            // cached picture.
            if (YBitmap* cached = cache.Find(candidate)) return cached;
            auto bitmap = std::make_unique<YBitmap>();
            try {
                bitmap->LoadPngFile(candidate);
            } catch (const YException&) {
                return nullptr;
            }
            // A picture 19 pixels wide keeps the density it was loaded with; one of 20 gets
            // density 2.
            if (bitmap->Width() > 19) bitmap->SetPixelDensity(2);
            return cache.Insert(candidate, std::move(bitmap)).get();
        }
        // At "/" itself the length test fails, the parent stays empty and the loop ends; without
        // that test it would look in the root forever.
        YString parent = GetDirectoryPart(directory);
        // Above a top folder ("/home") lies the root "/", then nothing.
        if (parent.IsEmpty() && directory.Length() > 1 && directory[0] == u'/') parent = "/";
        directory = parent;
    }
    return nullptr;
}

PathPicture FolderPicture(const YString& path) {
    static constexpr struct {
        int32_t folder;
        PathPicture picture;
    } kSystemFolders[] = {{kSystemFolderHome, PathPicture::kHome},
                          {kSystemFolderDocuments, PathPicture::kDocuments},
                          {kSystemFolderDownloads, PathPicture::kDownloads},
                          {kSystemFolderDesktop, PathPicture::kDesktop}};
    // The first match wins, so if two of these folders share one path, the earlier table entry
    // decides. Empty folder names are skipped, as they would otherwise match an empty path.
    for (const auto& entry : kSystemFolders) {
        const YString folder = GetSystemFolder(entry.folder);
        if (!folder.IsEmpty() && CompareTextNoCase(path, folder) == 0) return entry.picture;
    }
    return PathPicture::kFolder;
}

PathPicture FilePicture(const YString& path) {
    const YString extension = GetFileExtension(path);
    if (extension.IsEmpty()) return PathPicture::kFile;
    // An extension known to several filters takes the first match: audio, then image, then text.
    if (AudioFileTypes().FindFilter(extension)) return PathPicture::kAudioFile;
    if (ImageFileTypes().FindFilter(extension)) return PathPicture::kImageFile;
    if (TextFileTypes().FindFilter(extension)) return PathPicture::kTextFile;
    return PathPicture::kFile;
}

YBitmap* BuiltInIcon(PathPicture picture) {
    // The enum value is the array index, so kCount must not be passed: it is one past the last
    // slot.
    std::unique_ptr<YBitmap>& slot = BuiltInIconCache()[static_cast<size_t>(picture)];
    if (!slot) {
        const StoredImage image = BuiltInPathPicture(picture);
        YMemoryStream stream;
        // Read in place: the stream only reads the program's constant data.
        stream.Attach(const_cast<uint8_t*>(image.data), image.size);
        auto bitmap = std::make_unique<YBitmap>();
        bitmap->LoadYimg(stream);
        bitmap->SetPixelDensity(2);
        // The slot is filled only after decoding has succeeded; if LoadYimg throws, it stays empty
        // and the next call tries again.
        slot = std::move(bitmap);
    }
    return slot.get();
}

YBitmap* ProvidePathIcon(const YString& path) { return GetPathIcon(path); }

}  // namespace

YBitmap* GetPathIcon(const YString& path) {
    if (YFile::IsDirectory(path)) {
        if (YFile::IsAccessibleDirectory(path)) {
            bool found = false;
            YBitmap* own = FindDirectoryIcon(path, found);
            // Tests found, not the pointer: a null picture with found set is returned as it is,
            // without the built-in one.
            if (found) return own;
        }
        return BuiltInIcon(FolderPicture(path));
    }
    return BuiltInIcon(FilePicture(path));
}

void InstallPathIconProvider() { SetPathIconProvider(&ProvidePathIcon); }

}  // namespace veltrane::inline graphics
