// A restore writes its new files on the library's workers: many files, and an entry whose target
// an earlier entry of the same run is still writing (it must see that file whole and merge).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "presets/window/preset_backup.h"
#include "tests/support/temp_dir.h"
#include "tests/xml/archive/archive_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;
using archivetest::ReadFile;
using archivetest::WriteFile;
using archivetest::Y;

TEST(PresetBackupThreadsTest, NewFilesAreWrittenWholeOnTheWorkers) {
    veltrane::test::TempDir temp;
    const fs::path base = temp.Path() / "base";
    for (int i = 0; i < 150; ++i) {
        fs::create_directories(base / ("P" + std::to_string(i % 7)));
        WriteFile(base / ("P" + std::to_string(i % 7)) / (std::to_string(i) + ".presets"),
                  "<r><preset name=\"p" + std::to_string(i) + "\"/>" + archivetest::Content(i, 20000 + i) + "</r>");
    }
    const YString archive = Y(temp.Path() / "all.presetbackup");
    ASSERT_EQ(WritePresetBackup(Y(base), archive).paths.Count(), 150);
    const fs::path target = temp.Path() / "target";
    fs::create_directories(target);
    const PresetRestoreResult result = RestorePresetBackup(Y(target), archive);
    EXPECT_EQ(result.count, 150);
    for (int i = 0; i < 150; i += 7) {
        const fs::path relative = fs::path("P" + std::to_string(i % 7)) / (std::to_string(i) + ".presets");
        EXPECT_EQ(ReadFile(target / relative), ReadFile(base / relative)) << relative;
    }

    // The same target twice in one archive: the second entry merges into the first one's file.
    YXmlNode root(YString("PresetBackup"));
    fs::create_directories(temp.Path() / "src");
    for (const char* name : {"a", "b"}) {
        WriteFile(temp.Path() / "src" / name, std::string("<r><preset name=\"") + name + "\"/></r>");
        archivetest::AddFile(root, YString("twice.presets"))
            ->SetAttribute(YHashedName::FromLiteral("srcpath"), archivetest::Str(Y(temp.Path() / "src" / name)));
    }
    archivetest::WriteArchive(temp.Path() / "twice.presetbackup", YString(), root, 3);
    const PresetRestoreResult twice = RestorePresetBackup(Y(target), Y(temp.Path() / "twice.presetbackup"));
    EXPECT_EQ(twice.count, 2);
    const std::string merged = ReadFile(target / "twice.presets");
    EXPECT_NE(merged.find("\"a\""), std::string::npos) << merged;
    EXPECT_NE(merged.find("\"b\""), std::string::npos) << merged;
}
