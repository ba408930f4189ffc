/*
 * Checks which picture YFile::GetIcon gives for a path once the provider is installed: a
 * .directoryicon from the folder or one above it, or else a built-in picture chosen by kind. Each
 * test gets its own temporary folder tree. Results are compared by address, so the tests also pin
 * down when a picture is shared and when it is loaded anew.
 */
#include "graphics/image/path_icons.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "core/text/utf8_codec.h"
#include "graphics/bitmap/bitmap.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "tests/graphics/image/image_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

using namespace veltrane::test;
namespace fs = std::filesystem;

namespace {

YString Path(const fs::path& path) { return FromNative(path.string()); }

// Gives samples for a single row. The tests rely on the width alone, which comes back as the
// bitmap's width and decides its density.
std::string GreyPng(int width) {
    PngSpec spec;
    spec.width = width;
    spec.samples.assign(static_cast<size_t>(width), 128);
    return EncodePng(spec);
}

class PathIcons : public testing::Test {
protected:
    void SetUp() override {
        InstallPathIconProvider();
        fs::create_directories(root / "outer" / "inner" / "deepest");
        fs::create_directories(root / "plain");
    }
    YBitmap* Icon(const fs::path& path) { return YFile::GetIcon(Path(path)); }

    TempDir dir;
    // Initialised from dir, so it has to be declared after it.
    fs::path root = dir.Path();
};

TEST_F(PathIcons, DirectoryIconCoversTheFoldersBelowIt) {
    WriteFile(root / "outer" / ".directoryicon", GreyPng(40));
    YBitmap* outer = Icon(root / "outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->Width(), 40);
    // A picture 40 wide counts as density 2, while the 16 wide one further down counts as 1.
    EXPECT_EQ(outer->PixelDensity(), 2);
    EXPECT_EQ(Icon(root / "outer" / "inner"), outer);
    EXPECT_EQ(Icon(root / "outer" / "inner" / "deepest"), outer);

    // The picture is kept even when the file changes.
    WriteFile(root / "outer" / ".directoryicon", GreyPng(16));
    EXPECT_EQ(Icon(root / "outer" / "inner"), outer);

    // The nearest icon wins. The folders below were already answered with the outer picture, so
    // that earlier answer must not hide a file added later.
    WriteFile(root / "outer" / "inner" / ".directoryicon", GreyPng(16));
    YBitmap* inner = Icon(root / "outer" / "inner" / "deepest");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(inner->PixelDensity(), 1);
}

TEST_F(PathIcons, BrokenDirectoryIconGivesNothingAndIsTriedAgain) {
    WriteFile(root / "plain" / ".directoryicon", "not a picture");
    // A file that cannot be decoded gives null, not the built-in folder picture. Unlike a decoded
    // picture, the failure is not kept, so the repaired file is picked up on the next call.
    EXPECT_EQ(Icon(root / "plain"), nullptr);
    WriteFile(root / "plain" / ".directoryicon", GreyPng(20));
    YBitmap* repaired = Icon(root / "plain");
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(repaired->Width(), 20);
}

TEST_F(PathIcons, BuiltInPicturesByKind) {
    // The skip comes before the system folders are created on disk below.
    const char* testRoot = std::getenv("VELTRANE_ROOT");
    if (!testRoot || !*testRoot) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    const YString documents = GetSystemFolder(kSystemFolderDocuments);
    const YString home = GetSystemFolder(kSystemFolderHome);
    for (const YString& folder :
         {documents, home, GetSystemFolder(kSystemFolderDownloads), GetSystemFolder(kSystemFolderDesktop)})
        fs::create_directories(ToNative(folder));
    // A folder spelled in other case is compared without regard to it (it exists here too, as it
    // would on a file system that ignores case).
    const std::string otherCase = ToNative(home) + "/DOCUMENTS";
    fs::create_directories(otherCase);

    YBitmap* folder = Icon(root / "plain");
    YBitmap* documentsIcon = YFile::GetIcon(documents);
    // The upper-case extension has to give the same picture as the lower-case other.wav at the
    // end.
    YBitmap* audio = Icon(root / "song.WAV");
    YBitmap* image = Icon(root / "photo.jpeg");
    YBitmap* text = Icon(root / "notes.txt");
    YBitmap* file = Icon(root / "README");
    const YBitmap* distinct[] = {folder,
                                 documentsIcon,
                                 YFile::GetIcon(home),
                                 YFile::GetIcon(GetSystemFolder(kSystemFolderDownloads)),
                                 YFile::GetIcon(GetSystemFolder(kSystemFolderDesktop)),
                                 audio,
                                 image,
                                 text,
                                 file};
    for (size_t i = 0; i < std::size(distinct); ++i) {
        ASSERT_NE(distinct[i], nullptr) << i;
        EXPECT_EQ(distinct[i]->Size(), (YPixelSize{32, 32})) << i;
        EXPECT_EQ(distinct[i]->PixelDensity(), 2) << i;
        // Compares each pair once, so no two of these kinds may share a picture.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(distinct[i], distinct[j]) << i << " " << j;
    }
    EXPECT_EQ(Icon(otherCase), documentsIcon);
    EXPECT_EQ(Icon(root / "other.unknown"), file);
    EXPECT_EQ(Icon(root / "take.flac"), audio);  // paths that do not exist go by extension
    // An empty path is treated as a plain folder, as is the root directory below.
    EXPECT_EQ(YFile::GetIcon(YString()), folder);
    EXPECT_EQ(Icon("/"), folder);
    // Each built-in picture is decoded once.
    EXPECT_EQ(Icon(root / "other.wav"), audio);
}

}  // namespace
