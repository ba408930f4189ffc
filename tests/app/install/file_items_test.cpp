// Creating, updating and deleting single files: time and size skips, the always-rewritten kinds,
// protected files, merges, AAX bundles, locked files and their answers, and delete lines.
#include "tests/app/install/file_installer_fixture.h"

#include <cerrno>

using namespace veltrane;

namespace fileinstalltest {
namespace {

bool ContainsText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<fs::path> Leftovers(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".tmp") found.push_back(entry.path());
    return found;
}

TEST_F(FileInstallerTest, WritesStampsAndSkipsACurrentFile) {
    File(component, "Echo.dll", "12345");
    Run();
    Commit();
    EXPECT_EQ(ReadFile(Dest("Echo.dll")), "12345");
    EXPECT_EQ(FileTime(Dest("Echo.dll")), YDateTime::Parse(Y(kTime)).ToString());
    const std::string first = Lines();
    for (const char* line : {"    Rewriting file ", "    File successfully created", "    Writing file 5",
                             "    Success, closing the file", "    Creating directory "})
        EXPECT_TRUE(ContainsText(first, line)) << line;
    EXPECT_FALSE(ContainsText(first, "Pre-deleting"));
    EXPECT_EQ(engine->filesDone, 1);
    EXPECT_EQ(engine->doneBytes, 5);

    // Same time and size: left alone, still counted, one line after the FILE line.
    NewEngine();
    const size_t before = Log().size();
    Run();
    EXPECT_TRUE(stage->Parts().empty());
    EXPECT_EQ(engine->filesDone, 1);
    EXPECT_EQ(engine->doneBytes, 5);
    const std::string second = Lines().substr(Lines().size() - (Log().size() - before) + 0);
    EXPECT_TRUE(ContainsText(Lines(), "    File " + Dest("Echo.dll") +
                                          " has identical timestamp (2021-03-04 05:06:07). Ignoring.\n"));

    // Same time, other size: noted and rewritten, without a "Creating directory" line.
    WriteFile(Dest("Echo.dll"), "123");
    SetTime(Dest("Echo.dll"), kTime);
    LogFile.Close();
    LogFile.Open(Y(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);
    NewEngine();
    Run();
    Commit();
    const std::string third = Lines();
    EXPECT_TRUE(
        ContainsText(third,
                     "        Note: file size is not matching, installed 5, current 3. Proceeding with installation."));
    EXPECT_FALSE(ContainsText(third, "Creating directory"));
    EXPECT_TRUE(ContainsText(third, "    File exists=1 rewritable=1 mergepresets=0"));
    EXPECT_EQ(ReadFile(Dest("Echo.dll")), "12345");
    (void)second;
}

TEST_F(FileInstallerTest, MissingTimeStampsTheDefaultDate) {
    File(component, "a.dll", "a", "update", nullptr);
    Run();
    Commit();
    EXPECT_TRUE(ContainsText(Lines(), "    File " + Dest("a.dll") + " does NOT include time!"));
    EXPECT_EQ(FileTime(Dest("a.dll")), Y("1980-01-01 00:00:00"));
}

TEST_F(FileInstallerTest, ProtectedAndAlwaysRewrittenFiles) {
    WriteFile(Dest("Echo.dll"), "old dll");
    WriteFile(Dest("Echo.yAmp"), "old amp");
    SetInt(component, "rewritable", 0);
    File(component, "Echo.dll", "new dll");
    File(component, "Echo.yAmp", "new amp");
    Run();
    Commit();
    EXPECT_EQ(ReadFile(Dest("Echo.dll")), "old dll");
    EXPECT_EQ(ReadFile(Dest("Echo.yAmp")), "new amp");
    const std::string lines = Lines();
    EXPECT_TRUE(ContainsText(lines, "    File exists=0 rewritable=0 mergepresets=0"));
    EXPECT_TRUE(ContainsText(lines, "    File exists=1 rewritable=0 mergepresets=0"));
    EXPECT_EQ(engine->filesDone, 1);  // the protected file is not counted
}

TEST_F(FileInstallerTest, PresetsFilesAreMergedOrRewritten) {
    WriteFile(Dest("Synthpresets.xml"), "user");
    WriteFile(Dest("Synth.presets"), "user");
    SetTime(Dest("Synth.presets"), kTime);  // the time test is skipped for ".presets"
    File(component, "Synthpresets.xml", "factory");
    File(component, "Synth.presets", "factory2");
    File(component, "Newpresets.xml", "fresh");
    Run();
    ASSERT_EQ(stage->Merges().size(), 2u);
    EXPECT_EQ(S(stage->Merges()[0].target), Dest("Synthpresets.xml"));
    EXPECT_EQ(fs::file_size(S(stage->Merges()[1].part)), 8u);
    EXPECT_EQ(stage->Merges()[1].time.ToString(), Y("2021-03-04 05:06:07"));
    ASSERT_EQ(stage->Parts().size(), 1u);  // the new one is simply written
    EXPECT_EQ(engine->filesDone, 3);
    EXPECT_EQ(engine->doneBytes, 7 + 8 + 5);
    EXPECT_EQ(ReadFile(Dest("Synthpresets.xml")), "user");  // nothing changes before the commit

    NewEngine();
    options.mergePresets = 0;
    Run();
    EXPECT_TRUE(stage->Merges().empty());
    EXPECT_EQ(stage->Parts().size(), 3u);
}

TEST_F(FileInstallerTest, AaxPluginsGoInsideTheirBundle) {
    const fs::path x86 = dir.Path() / "Program Files (x86)" / "AAX";
    File(component, "Echo.aaxplugin", "aax");
    Run();
    Commit();
    EXPECT_EQ(ReadFile(Dest("Echo.aaxplugin/Contents/x64/Echo.aaxplugin")), "aax");
    fs::create_directories(x86);
    NewEngine();
    Run(false, x86);
    Commit();
    EXPECT_EQ(ReadFile(x86 / "Echo.aaxplugin/Contents/Win32/Echo.aaxplugin"), "aax");

    NewEngine();
    Run(true);
    ASSERT_EQ(stage->Deletions().size(), 1u);
    EXPECT_EQ(S(stage->Deletions()[0]), Dest("Echo.aaxplugin"));  // the bundle as a whole
    Commit();
    EXPECT_FALSE(fs::exists(Dest("Echo.aaxplugin")));
}

// A target that cannot be opened: the question's answers, silent runs and fonts.
TEST_F(FileInstallerTest, LockedFileAnswers) {
    struct Case {
        std::vector<int32_t> answers;
        bool silent;
        bool cancelled;
        int asked;
    } cases[] = {
        {{2}, false, false, 1},        // Ignore
        {{1, 1, 2}, false, false, 3},  // Try again twice, then Ignore
        {{3}, false, true, 1},         // Cancel
        {{0, 0, 2}, false, false, 3},  // closed without a button: asked again
        {{0, 3}, false, true, 2},      // closed, then Cancel
        {{}, true, true, 0},           // silent: three tries, then Cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        component.DeleteChildList(false);
        data.clear();
        NewEngine();
        WriteFile(Dest("Echo.dll"), "old");
        SetTime(Dest("Echo.dll"), "2001-01-01 00:00:00");
        File(component, "Echo.dll", "new bytes");
        File(component, "Other.dll", "other");
        model.options.SilentMode = c.silent;
        int opens = 0, asked = 0;
        StagedRun::OpenSeam() = [&](const YString& target) {
            if (S(target) != Dest("Echo.dll")) return 0;
            ++opens;
            return EACCES;
        };
        SetLockedFileQuestion([&](YControl*, const YString& target, const YString& error) {
            EXPECT_EQ(S(target), Dest("Echo.dll"));
            EXPECT_TRUE(ContainsText(S(error), "Permission denied"));
            return c.answers[static_cast<size_t>(asked++)];
        });
        if (c.cancelled) {
            try {
                Run();
                ADD_FAILURE();
            } catch (const YException& e) {
                EXPECT_EQ(S(e.Message()), "Installation has been cancelled");
            }
            EXPECT_TRUE(engine->lastRun.cancelled);
            EXPECT_TRUE(ContainsText(Lines(), "    File could NOT been created. Terminating."));
            EXPECT_EQ(opens, c.silent ? 4 : static_cast<int>(c.answers.size()));
            // A cancelled run leaves the old file as it was, its time too.
            EXPECT_EQ(FileTime(Dest("Echo.dll")), Y("2001-01-01 00:00:00"));
        } else {
            Run();
            EXPECT_EQ(FileTime(Dest("Echo.dll")), Y("2001-01-01 00:00:00"));  // nothing before the commit
            Commit();
            EXPECT_FALSE(engine->lastRun.cancelled);
            EXPECT_EQ(ReadFile(Dest("Other.dll")), "other");
            EXPECT_TRUE(ContainsText(Lines(), "    File could NOT been created. Ignoring.\nERROR: File not open!"));
            // Ignored, the old file takes the item's time: the next run finds it current when its
            // size matches.
            EXPECT_EQ(FileTime(Dest("Echo.dll")), YDateTime::Parse(Y(kTime)).ToString());
        }
        EXPECT_EQ(asked, c.asked);
        // The old file keeps its bytes; nothing half written anywhere.
        EXPECT_EQ(ReadFile(Dest("Echo.dll")), "old");
        stage->Rollback();  // what the engine does after a failure
        EXPECT_TRUE(Leftovers(destination).empty());
        fs::remove(Dest("Other.dll"));
    }
}

/// Messages of a window that is closing: its open boxes end by themselves.
class ClosingMessages : public ManagerMessages {
public:
    void ShowInformationOk(const YString&) override {}
    void ShowInformation(const YString&) override {}
    void ShowErrorMessage(const YString&) override {}
    bool AskQuestion(const YString&, bool) override { return false; }
    bool Closing() const override { return true; }
};

// The window closing while the question is open ends it with the value of its second button: that
// is nobody's Ignore, so the run is cancelled and the old file keeps its time.
TEST_F(FileInstallerTest, AQuestionEndedByTheWindowsClosingCancels) {
    WriteFile(Dest("Echo.dll"), "old");
    SetTime(Dest("Echo.dll"), "2001-01-01 00:00:00");
    File(component, "Echo.dll", "new bytes");
    model.options.SilentMode = false;
    ClosingMessages closing;
    model.messages = &closing;
    StagedRun::OpenSeam() = [&](const YString&) { return EACCES; };
    SetLockedFileQuestion([](YControl*, const YString&, const YString&) { return 2; });
    EXPECT_THROW(Run(), YException);
    model.messages = nullptr;
    EXPECT_TRUE(engine->lastRun.cancelled);
    EXPECT_TRUE(ContainsText(Lines(), "    File could NOT been created. Terminating."));
    stage->Rollback();
    EXPECT_EQ(FileTime(Dest("Echo.dll")), Y("2001-01-01 00:00:00"));
    EXPECT_EQ(ReadFile(Dest("Echo.dll")), "old");
}

// A merge that fails at the commit is asked about as a locked file; the commit goes on after it.
TEST_F(FileInstallerTest, AMergeFailingAtTheCommitAsksTheQuestion) {
    struct Case {
        std::vector<int32_t> answers;
        bool silent;
        bool mendFirst;  // the cause is gone before "Try again"
        bool cancelled;
        int asked;
    } cases[] = {
        {{2}, false, false, false, 1},     // Ignore: the user's file stays, the rest goes on
        {{1}, false, true, false, 1},      // Try again once the cause is gone: merged
        {{1, 3}, false, false, true, 2},   // Try again, then Cancel
        {{0, 2}, false, false, false, 2},  // closed without a button: asked again, then Ignore
        {{}, true, false, true, 0},        // silent: three tries, then Cancel
    };
    const std::string mine = "<XML><preset name=\"Mine\"/></XML>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        component.DeleteChildList(false);
        data.clear();
        NewEngine();
        WriteFile(Dest("Synthpresets.xml"), mine);
        WriteFile(Dest("Other.presets"), "<XML/>");
        WriteFile(Dest("Old.dll"), "old");
        File(component, "Synthpresets.xml", "this is no presets file <<");
        File(component, "Other.presets", "<XML><preset name=\"B\"/></XML>");
        File(component, "Old.dll", "", "delete");
        model.options.SilentMode = c.silent;
        Run();
        ASSERT_EQ(stage->Merges().size(), 2u);
        const std::string firstPart = S(stage->Merges()[0].part);
        int asked = 0;
        SetLockedFileQuestion([&](YControl*, const YString& target, const YString&) {
            EXPECT_EQ(S(target), Dest("Synthpresets.xml"));
            if (c.mendFirst) WriteFile(firstPart, "<XML><preset name=\"N\"/></XML>");
            return c.answers[static_cast<size_t>(asked++)];
        });
        if (c.cancelled) {
            try {
                Commit();
                ADD_FAILURE();
            } catch (const YException& e) {
                EXPECT_EQ(S(e.Message()), "Installation has been cancelled");
            }
            EXPECT_TRUE(ContainsText(Lines(), "    File could NOT been created. Terminating."));
            EXPECT_EQ(ReadFile(Dest("Other.presets")), "<XML/>");  // not reached
            EXPECT_TRUE(fs::exists(Dest("Old.dll")));
        } else {
            Commit();
            EXPECT_NE(ReadFile(Dest("Other.presets")), "<XML/>");  // merged
            EXPECT_FALSE(fs::exists(Dest("Old.dll")));
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(ContainsText(Lines(), "ERROR: "));
        if (c.mendFirst) {
            EXPECT_NE(ReadFile(Dest("Synthpresets.xml")), mine);
        } else {
            EXPECT_EQ(ReadFile(Dest("Synthpresets.xml")), mine);
        }
        EXPECT_TRUE(Leftovers(destination).empty());
    }
}

TEST_F(FileInstallerTest, InstalledFontsAreIgnoredWithoutAQuestion) {
    WriteFile(Dest("Sans.ttf"), "font");
    File(component, "Sans.ttf", "new font");
    File(component, "Mono.ttf", "new");
    model.options.SilentMode = false;
    StagedRun::OpenSeam() = [](const YString&) { return EACCES; };
    int asked = 0;
    SetLockedFileQuestion([&](YControl*, const YString& target, const YString&) {
        EXPECT_EQ(S(target), Dest("Mono.ttf"));
        ++asked;
        return 2;
    });
    Run();
    EXPECT_EQ(asked, 1);  // only for the font that did not exist
    EXPECT_EQ(ReadFile(Dest("Sans.ttf")), "font");
    EXPECT_FALSE(fs::exists(Dest("Mono.ttf")));
}

TEST_F(FileInstallerTest, AFailingEntryLeavesNoPartFile) {
    YXmlNode* bad = File(component, "Bad.dll", "short");
    Set(*bad, "filesize", "100000");  // lies beyond the file's end
    WriteFile(Dest("Bad.dll"), "old");
    EXPECT_THROW(Run(), YException);
    EXPECT_EQ(ReadFile(Dest("Bad.dll")), "old");
    EXPECT_TRUE(Leftovers(destination).empty());
}

TEST_F(FileInstallerTest, DeleteLines) {
    model.options.SilentMode = false;
    File(component, "Echo.dll", "e");
    File(component, "Echopresets.xml", "p");
    File(component, "Echo.PRESETS", "p");
    File(component, "presets.active", "p");
    File(component, "MyPresetsTool.dll", "t");  // "presets" inside a name is no presets file
    File(component, "Missing.dll", "m");
    File(component, "Old.dll", "o", "delete");
    Run();
    Commit();
    WriteFile(Dest("Old.dll"), "old");

    // An installing run deletes the "delete" item and reports it by count.
    NewEngine();
    engine->filesDone = 0;
    engine->totalFiles = 10;
    Run();
    Commit();
    EXPECT_FALSE(fs::exists(Dest("Old.dll")));
    EXPECT_TRUE(ContainsText(Lines(), "deleting file " + Dest("Old.dll") + " (6 of 10)"));
    fs::remove(Dest("Missing.dll"));

    NewEngine();
    Run(true);
    Commit();
    EXPECT_FALSE(fs::exists(Dest("Echo.dll")));
    EXPECT_FALSE(fs::exists(Dest("MyPresetsTool.dll")));
    for (const char* kept : {"Echopresets.xml", "Echo.PRESETS", "presets.active"}) EXPECT_TRUE(fs::exists(Dest(kept)));
    const std::string lines = Lines();
    EXPECT_TRUE(
        ContainsText(lines, "    Trying to delete " + Dest("Echo.dll") + "\n    Deleting file " + Dest("Echo.dll")));
    EXPECT_TRUE(ContainsText(lines, "    Deleting file " + Dest("Echopresets.xml") +
                                        "\n    Not deleting the file, since it is a presets file"));
    EXPECT_FALSE(ContainsText(lines, "    Deleting file " + Dest("Missing.dll")));
    EXPECT_EQ(engine->filesDone, 7);  // the missing one too
}

}  // namespace
}  // namespace fileinstalltest
