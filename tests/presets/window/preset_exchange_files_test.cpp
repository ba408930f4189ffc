// Export and import of preset folders: the file written and read back, the information prefix,
// replacing and adding, and importing every file of a directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "presets/window/preset_exchange_files.h"
#include "tests/io/files/file_test_util.h"
#include "tests/presets/preset_test_util.h"
#include "tests/support/temp_dir.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;
using filetest::S;
using filetest::Y;
using presettest::Attr;
using presettest::Parse;

namespace {

// Exports preset folders to files, imports them back and compares the outcome as lists of preset
// attributes. This helper gathers the presets at any depth in document order, so one list shows
// what was merged, what was kept and in which order. Expected counts are of presets, not of files
// or folders. The tests work on plain documents without a window, and files are made only in the
// fixture's temporary folder.
std::vector<std::string> Names(const YXmlNode& root, const char* attribute = "name") {
    std::vector<YXmlNode*> presets;
    root.CollectSubItems(YString("preset"), presets);
    std::vector<std::string> out;
    for (YXmlNode* p : presets) out.push_back(Attr(*p, attribute));
    return out;
}

/// Writes the text as a file; ' stands for ".
void WriteText(const fs::path& path, const std::string& text) {
    // Lets a test name a file in a sub-folder that does not exist yet, such as dir/sub below.
    fs::create_directories(path.parent_path());
    filetest::WriteFile(path, presettest::Quoted(text));
}

class PresetExchangeFilesTest : public ::testing::Test {
protected:
    // A new fixture is made for each test, so files from one import cannot turn up in another.
    veltrane::test::TempDir temp;
};

TEST_F(PresetExchangeFilesTest, ExportedRootImportsIntoASubFolderWithReplace) {
    YXmlNode document;
    Parse(document,
          "<Synthpresets><preset name='top' info='i'/><Directory Name='Pads'><preset name='p'/></Directory>"
          "<Directory Name='Target'><preset name='old'/><Directory Name='Gone'/></Directory></Synthpresets>");
    const YString file = Y(temp.File("all.ypresets"));
    // Exported before the replacement, so the file still holds Target with its old contents.
    ExportPresetFolder(document, file);

    YXmlNode imported;
    LoadPresetFolderFile(file, imported);
    EXPECT_EQ(S(imported.Name()), "Synthpresets");
    YXmlNode* target = document.LastChild();
    // The whole document goes into one of its own folders. The three presets are "top", "p" from
    // Pads and "old" from the copied Target; the folders themselves are not counted.
    EXPECT_EQ(ReplaceFolderContents(*target, imported), 3);
    EXPECT_EQ(Attr(*target, "Name"), "Target");
    EXPECT_EQ(Names(*target), (std::vector<std::string>{"top", "p", "old"}));  // the copied Target holds "old"
    // Direct children only: "top", Pads and the copied Target. The old contents were removed
    // first, otherwise there would be five.
    EXPECT_EQ(target->ChildCount(), 3);
}

TEST_F(PresetExchangeFilesTest, InfoTextIsPutBeforeTheOldInformation) {
    YXmlNode root;
    // The upper-case PRESET is there because element names are matched without regard to case. It
    // also has no information, so the attribute must be created for it.
    Parse(root,
          "<r><preset name='a' info='old'/><PRESET name='b'/><Directory Name='d'><preset name='c' info=' x '/>"
          "</Directory></r>");
    // An empty text leaves everything as it was: "b" gets no attribute and " x " keeps its blanks.
    AddTextToPresetInfo(root, YString(""));
    EXPECT_EQ(Names(root, "info"), (std::vector<std::string>{"old", "<none>", " x "}));
    AddTextToPresetInfo(root, YString("  By Ann "));
    // Blanks at both ends of the result go, those inside stay: "By Ann  x" keeps two, so the old "
    // x " is not trimmed by itself before joining. With no old information the text stands alone,
    // without a trailing blank.
    EXPECT_EQ(Names(root, "info"), (std::vector<std::string>{"By Ann old", "By Ann", "By Ann  x"}));
}

TEST_F(PresetExchangeFilesTest, AddKeepsDuplicatesAndReportsTheMergeCount) {
    YXmlNode folder;
    Parse(folder, "<Directory Name='F'><preset name='a'/></Directory>");
    YXmlNode imported;
    Parse(imported, "<Directory Name='X'><preset name='a'/><preset name='b'/></Directory>");
    // The result counts the two imported presets, not the three now in the folder. Names are not
    // compared, so "a" is there twice afterwards.
    EXPECT_EQ(AddImportedPresets(folder, imported), 2);
    EXPECT_EQ(Names(folder).size(), 3u);
    EXPECT_EQ(Attr(folder, "Name"), "F");
}

TEST_F(PresetExchangeFilesTest, LoadRefusesDamagedAndOversizedFiles) {
    const fs::path damaged = temp.Path() / "bad.ypresets";
    // The first two bytes are a usual zlib header, so the file is taken for a compressed one and
    // fails while unpacking. The blank after \x9c also ends the hex escape; a hex digit there
    // would become part of it.
    WriteText(damaged, "\x78\x9c garbage that is no zlib stream");
    YXmlNode document;
    EXPECT_THROW(LoadPresetFolderFile(Y(damaged), document), YException);
    const fs::path big = temp.Path() / "big.ypresets";
    { std::ofstream(big).flush(); }
    // One byte more than 64 MiB, which is 67108865. Resizing an empty file gets there without
    // writing the data.
    fs::resize_file(big, (int64_t{64} << 20) + 1);
    EXPECT_THROW(LoadPresetFolderFile(Y(big), document), YException);
    EXPECT_THROW(LoadPresetFolderFile(Y(temp.File("missing.ypresets")), document), YException);
}

TEST_F(PresetExchangeFilesTest, ImportAllMergesEveryFileAndSkipsBrokenOnes) {
    YXmlNode folder;
    Parse(folder, "<Directory Name='F'/>");
    int errors = 0;
    // Broken files are handed to this callback instead of ending the import, so one bad file does
    // not cost the others.
    const auto count = [&](const YException&) { ++errors; };
    fs::create_directories(temp.Path() / "empty");
    EXPECT_EQ(ImportAllPresetFiles(folder, Y(temp.File("empty")), count), 0);

    YXmlNode a;
    Parse(a, "<r><preset name='a1'/><preset name='a2'/></r>");
    fs::create_directories(temp.Path() / "dir");
    a.SaveFile(Y(temp.File("dir/a.ypresets")), true);
    // The upper-case extension must be matched as well, or "b1" would be missing from the result.
    WriteText(temp.Path() / "dir" / "b.YPRESETS", "<r><preset name='b1'/></r>");
    WriteText(temp.Path() / "dir" / "sub" / "c.ypresets", "this is not a document <");
    WriteText(temp.Path() / "dir" / "sub" / "d.ypresets", "<r><preset name='d1'/></r>");
    WriteText(temp.Path() / "dir" / "e.txt", "<r><preset name='e1'/></r>");
    // Two presets from a, one from b and one from d make 4. The broken c adds nothing but one
    // error, and e.txt is passed over for its extension without counting as an error.
    EXPECT_EQ(ImportAllPresetFiles(folder, Y(temp.File("dir")), count), 4);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a1", "a2", "b1", "d1"}));
}

}  // namespace
