// Backup and restore of the presets files below a base folder: what the archive holds, what a
// restore writes, merges and skips, and hostile archives that must write nothing outside.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "presets/window/preset_backup.h"
#include "tests/presets/preset_test_util.h"
#include "tests/support/temp_dir.h"
#include "tests/xml/archive/archive_test_util.h"
#include "xml/archive/archive.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;
using archivetest::ReadFile;
using archivetest::S;
using archivetest::WriteFile;
using archivetest::Y;

namespace {

std::vector<std::string> Texts(const YArray<YString>& list) {
    std::vector<std::string> out;
    for (const YString& s : list) out.push_back(S(s));
    return out;
}

/// A presets document; ' stands for " to keep the texts short.
std::string Presets(const std::string& body) {
    // The tests also compare whole files with this text byte for byte, so a file that was parsed
    // and written again in another layout would be noticed.
    return "<?xml version=\"1.0\"?><Synthpresets>" + presettest::Quoted(body) + "</Synthpresets>";
}

/// Loads a file as a document and gives its "preset" names in order.
std::vector<std::string> PresetNames(const fs::path& file) {
    YXmlNode document;
    // Goes through the parser, so it suits merged files, whose exact layout the tests do not fix.
    document.LoadFile(Y(file));
    std::vector<YXmlNode*> presets;
    document.CollectSubItems(YString("preset"), presets);
    std::vector<std::string> names;
    for (YXmlNode* p : presets) names.push_back(presettest::Attr(*p, "name"));
    return names;
}

class PresetBackupTest : public ::testing::Test {
protected:
    fs::path Base() const { return temp.Path() / "base"; }
    // Lies beside the base folder and not in it, so clearing the base leaves the archive in place.
    fs::path Backup() const { return temp.Path() / "all.presetbackup"; }
    void Put(const std::string& relative, const std::string& bytes) {
        fs::create_directories((Base() / relative).parent_path());
        WriteFile(Base() / relative, bytes);
    }
    /// A container of "file" entries with the given paths and bytes, written as the backup.
    void HandMade(const std::vector<std::pair<std::string, std::string>>& entries) {
        YXmlNode root(YString("PresetBackup"));
        int n = 0;
        fs::create_directories(temp.Path() / "src");
        for (const auto& [path, bytes] : entries) {
            // The bytes go into numbered files, while the entry's path is stored as given. That
            // way an archive can hold paths such as "../escape.presets" that could not be used as
            // the source's own name.
            const fs::path source = temp.Path() / "src" / std::to_string(n++);
            WriteFile(source, bytes);
            YXmlNode* file = archivetest::AddFile(root, Y(path));
            file->SetAttribute(YHashedName::FromLiteral("srcpath"), archivetest::Str(Y(source)));
        }
        // The last argument is the same 3 that Flags() gives for an archive made by
        // WritePresetBackup.
        archivetest::WriteArchive(Backup(), YString(), root, 3);
    }
    PresetRestoreResult Restore() { return RestorePresetBackup(Y(Base()), Y(Backup())); }

    veltrane::test::TempDir temp;
};

TEST_F(PresetBackupTest, BackupTakesEveryPresetsFileAndRestoreBringsThemBack) {
    Put("Synth/Synth.presets", Presets("<preset name='a'/>"));
    Put("Other/Deep/x.PRESETS", "upper-case extension");
    Put("Other/x.presets.bak", "not a presets file");
    Put("notes.txt", "not either");
    const PresetBackupResult result = WritePresetBackup(Y(Base()), Y(Backup()));
    // The extension is matched without regard to case and must end the name, so x.presets.bak is
    // left out. The content plays no part: the first file is not XML. The paths are relative to
    // the base and come in sorted order.
    EXPECT_EQ(Texts(result.paths), (std::vector<std::string>{"Other/Deep/x.PRESETS", "Synth/Synth.presets"}));

    {
        // The inner block ends the archive's life before the restore opens the same file.
        YArchive archive;
        archive.Open(Y(Backup()));
        EXPECT_EQ(archive.Flags(), 3u);
        EXPECT_EQ(S(archive.Name()), "PresetBackup");
        ASSERT_EQ(archive.ChildCount(), 2);
        EXPECT_EQ(S(archivetest::Attr(*archive.FirstChild(), "path")), "Other/Deep/x.PRESETS");
        EXPECT_EQ(archivetest::ReadEntry(archive, *archive.FirstChild()), "upper-case extension");
    }

    // With the base emptied there is nothing to merge with, so each file must come back byte for
    // byte.
    fs::remove_all(Base());
    fs::create_directories(Base());
    const PresetRestoreResult restored = Restore();
    EXPECT_EQ(restored.count, 2);
    EXPECT_TRUE(restored.errors.IsEmpty());
    EXPECT_EQ(Texts(restored.paths), (std::vector<std::string>{"Other/Deep/x.PRESETS", "Synth/Synth.presets"}));
    EXPECT_EQ(ReadFile(Base() / "Other/Deep/x.PRESETS"), "upper-case extension");
    EXPECT_EQ(ReadFile(Base() / "Synth/Synth.presets"), Presets("<preset name='a'/>"));
}

// A backup without entries is still a valid archive: restoring it gives zero counts and does not
// throw.
TEST_F(PresetBackupTest, EmptyFolderGivesAnEmptyBackup) {
    fs::create_directories(Base());
    EXPECT_EQ(WritePresetBackup(Y(Base()), Y(Backup())).paths.Count(), 0);
    const PresetRestoreResult restored = Restore();
    EXPECT_EQ(restored.count, 0);
    EXPECT_EQ(restored.paths.Count(), 0);
}

TEST_F(PresetBackupTest, FailedBackupLeavesNoPartialArchive) {
    Put("a.presets", "a");
    // A link to a target that does not exist: the folder listing finds the name, but opening it
    // fails. The backup therefore breaks off after it has already found work to do.
    fs::create_symlink(temp.Path() / "gone", Base() / "b.presets");  // listed, cannot be read
    WriteFile(Backup(), "old backup");
    EXPECT_THROW(WritePresetBackup(Y(Base()), Y(Backup())), YException);
    // The former backup must survive a failed one, so the new archive may replace it only once it
    // is complete.
    EXPECT_EQ(ReadFile(Backup()), "old backup");
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        EXPECT_NE(entry.path().extension().string(), ".tmp") << entry.path();
}

TEST_F(PresetBackupTest, FactoryNamesAreAdjustedInTheFileNameOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Synthpresets.xml", "Synth.presets"},
        {"a/SynthPRESETS.XML", "a/Synth.presets"},
        {"presets.xml", "presets.xml"},
        {"a/presets.xml", "a/presets.xml"},
        {"Mypresets.xml/x.presets", "Mypresets.xml/x.presets"},
        {"Mypresets.xmlb/c.presets", "Mypresets.xmlb/c.presets"},
        {"Synthpresets.xml.old", "Synth.presets"},
    };
    // A file name is cut at "presets.xml", in any case, and gets ".presets" instead, so
    // Synthpresets.xml.old loses its ending and becomes Synth.presets. Something must stand before
    // the mark: plain presets.xml stays as it is. Folder names are never changed, even when they
    // contain the mark.
    for (const auto& [in, out] : cases) EXPECT_EQ(S(AdjustFactoryPresetName(Y(in))), out) << in;
}

TEST_F(PresetBackupTest, ExistingFilesAreMergedWithASafetyCopy) {
    Put("S/Synth.presets", Presets("<preset name='a' v='old'/><preset name='b'/>"));
    Put("S/Same.presets", Presets("<preset name='k'/>"));
    Put("S/Nameless.presets", Presets("<preset><x/></preset>"));
    HandMade({
        {"S/Synthpresets.xml", Presets("<preset name='a' v='new'/><preset name='c'/>")},
        {"S/Same.presets", Presets("")},
        {"S/Nameless.presets", Presets("<preset name='n'/>")},
        {"S/New.presets", Presets("<preset name='z'/>")},
        {"presets.xml", Presets("<preset name='f'/>")},
    });
    // The entry S/Synthpresets.xml is first renamed to S/Synth.presets and so meets the existing
    // file. The existing Nameless has a preset without a name, which rules out a merge by name, so
    // the entry replaces it whole.
    const PresetRestoreResult result = Restore();
    EXPECT_TRUE(result.errors.IsEmpty()) << S(result.errors);
    // Synth merged (a replaced, c added), Same unchanged, Nameless overwritten, New written.
    EXPECT_EQ(result.count, 3);
    // Lists the files that were handled, not only those changed, so it has four entries against a
    // count of 3: Same is here although nothing was new for it. The presets.xml entry is in
    // neither, as its name does not end in .presets.
    EXPECT_EQ(Texts(result.paths),
              (std::vector<std::string>{"S/Synth.presets", "S/Same.presets", "S/Nameless.presets", "S/New.presets"}));
    // The replaced a keeps its place, b stays although the backup lacks it, and c is added at the
    // end.
    EXPECT_EQ(PresetNames(Base() / "S/Synth.presets"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(ReadFile(Base() / "S/Synth.presets").find("v=\"new\""), std::string::npos);
    EXPECT_EQ(ReadFile(Base() / "S/Same.presets"), Presets("<preset name='k'/>"));
    EXPECT_EQ(PresetNames(Base() / "S/Nameless.presets"), (std::vector<std::string>{"n"}));
    EXPECT_EQ(PresetNames(Base() / "S/New.presets"), (std::vector<std::string>{"z"}));
    EXPECT_FALSE(fs::exists(Base() / "presets.xml"));
    // The safety copies keep the files as they were.
    EXPECT_EQ(ReadFile(Base() / "PRESETBACKUP/S/Synth.presets"), Presets("<preset name='a' v='old'/><preset name='b'/>"));
    EXPECT_EQ(ReadFile(Base() / "PRESETBACKUP/S/Same.presets"), Presets("<preset name='k'/>"));
    // Only a file that existed before the restore has earlier content to keep, so New gets no
    // copy.
    EXPECT_FALSE(fs::exists(Base() / "PRESETBACKUP/S/New.presets"));
}

TEST_F(PresetBackupTest, HostileArchivesWriteNothingOutsideAndNothingElse) {
    fs::create_directories(Base() / "inside");
    fs::create_directories(temp.Path() / "outside");
    // A link inside the base that leads out of it. The path link/through.presets looks harmless as
    // text, so this entry is refused only if the real folders are looked at as well.
    fs::create_directory_symlink(temp.Path() / "outside", Base() / "link");
    const std::string outside = (temp.Path() / "outside" / "abs.presets").string();
    HandMade({
        {"../escape.presets", "x"},
        {"inside/../../escape2.presets", "x"},
        {outside, "x"},
        {"..\\escape3.presets", "x"},
        {"inside\\..\\..\\escape4.presets", "x"},
        {"C:/escape5.presets", "x"},
        {"C:escape6.presets", "x"},
        {"link/through.presets", "x"},
        {"inside/run.sh", "x"},
        {"inside/x.presets.sh", "x"},
        {"./inside/dot.presets", "x"},
        {"inside//double.presets", "x"},
        {"inside\\ok.presets", "ok"},
    });
    const PresetRestoreResult result = Restore();
    EXPECT_EQ(result.count, 1);
    // The one accepted entry uses a backslash as its separator. It is written to inside/ok.presets
    // but reported as the archive spells it. Paths with "." or empty parts are skipped even though
    // they would stay inside the base.
    EXPECT_EQ(Texts(result.paths), (std::vector<std::string>{"inside\\ok.presets"}));
    EXPECT_EQ(ReadFile(Base() / "inside/ok.presets"), "ok");
    EXPECT_TRUE(fs::is_empty(temp.Path() / "outside"));
    std::vector<std::string> written;
    // Walks the whole temporary folder and not just the base, so a file that landed beside it
    // would show up too. The sources made by HandMade and the archive itself are left out. The
    // iterator does not follow folder links by default; the outside folder is reached by its own
    // path.
    for (const auto& entry : fs::recursive_directory_iterator(temp.Path()))
        if (entry.is_regular_file() && entry.path().parent_path() != temp.Path() / "src" && entry.path() != Backup())
            written.push_back(fs::relative(entry.path(), temp.Path()).string());
    EXPECT_EQ(written, (std::vector<std::string>{"base/inside/ok.presets"}));
}

TEST_F(PresetBackupTest, InvalidArchiveThrowsAndWritesNothing) {
    fs::create_directories(Base());
    // Long enough that the failure comes from the content and not from a file too short to hold a
    // trailer.
    WriteFile(Backup(), "not an archive at all, just some bytes long enough for a trailer");
    EXPECT_THROW(Restore(), YException);
    EXPECT_TRUE(fs::is_empty(Base()));
}

TEST_F(PresetBackupTest, MergeErrorsAreCollectedAndTheRestGoesOn) {
    Put("a.presets", Presets("<preset name='a'/>"));
    Put("b.presets", Presets("<preset name='b'/>"));
    // A folder without "Name" makes the merge fail with another message than the names error.
    HandMade({{"a.presets", Presets("<Directory><preset name='x'/></Directory>")},
              {"b.presets", Presets("<preset name='c'/>")}});
    const PresetRestoreResult result = Restore();
    EXPECT_FALSE(result.errors.IsEmpty());
    EXPECT_EQ(S(result.errors).back(), '\n');
    // The failed merge of a is not counted, but its path is still listed, since the entry was
    // taken up. The file a.presets keeps its old preset, and b is merged as if nothing had
    // happened.
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(Texts(result.paths), (std::vector<std::string>{"a.presets", "b.presets"}));
    EXPECT_EQ(PresetNames(Base() / "a.presets"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(PresetNames(Base() / "b.presets"), (std::vector<std::string>{"b", "c"}));
}

}  // namespace
