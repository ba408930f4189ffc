#include "app/install/installation_engine.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/run/manager_log.h"
#include "install_fixture.h"
#include "tests/app/signing_keys.h"
#include "io/files/file.h"

using namespace veltrane;

namespace installationtest {
namespace {

namespace sfs = std::filesystem;
using enginetest::InstallSite;
using enginetest::SetInt;
using enginetest::SetText;
using enginetest::Snapshot;
using veltrane::test::ReadFile;
using veltrane::test::WriteFile;

std::string S(const YString& text) { return ToNative(text); }

// The log lines written while it lives, without their time stamps.
struct LogCapture {
    veltrane::test::TempDir dir;
    LogCapture() { LogFile.Open(FromNative(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate); }
    ~LogCapture() {
        if (LogFile.IsOpen()) LogFile.Close();
    }
    std::vector<std::string> Lines() {
        LogFile.Close();
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(dir.Path() / "log.txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line.size() >= 20 ? line.substr(20) : std::string());
        }
        return lines;
    }
};

std::string Message(const std::function<void()>& step) {
    try {
        step();
    } catch (const YException& error) {
        return S(error.Message());
    }
    return "(no error)";
}

YXmlNode& AddCopy(YXmlNode& component, const std::string& name, const sfs::path& path) {
    YXmlNode* copy = component.AddChild(YString("copy"));
    SetText(*copy, "name", name);
    SetText(*copy, "path", name + "-path");
    SetText(*copy, "currentpath", path.string());
    SetInt(*copy, "enabled", 1);
    return *copy;
}

void ClearRecords() { sfs::remove(S(StagedRun::InstalledComponentsPath())); }

// A stub program: appends its working folder and arguments to "ran.txt" beside it, then exits.
std::string StubProgram(int exitCode) {
    return "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } >> \"$(dirname \"$0\")/ran.txt\"\nexit " +
           std::to_string(exitCode) + "\n";
}

TEST(InstallationEngineTest, InstallsEveryDestinationAndLogsTheCounts) {
    InstallSite site;
    SetText(site.component, "name", "Echo Pack");
    site.AddFile(site.component, "a.txt", std::string(10, 'a'));
    YXmlNode* dir = site.component.AddChild(YString("dir"));
    site.AddFile(*dir, "Sub/b.bin", std::string(3000, 'b'), "UPDATE");
    site.AddFile(site.component, "c.txt", "c", "leave");
    site.AddFile(site.component, "d.txt", "d", "delete");
    YXmlNode& copy = AddCopy(site.component, "Echo (VST3)", site.root / "Copy.vst3");
    SetInt(copy, "ignoresubdirs", 1);
    YXmlNode* extension = copy.AddChild(YString("Extension"));
    SetText(*extension, "src", "dll");
    SetText(*extension, "dst", "vst3");
    SetInt(AddCopy(site.component, "Hidden", site.root / "Hidden"), "windows", 0);
    SetInt(AddCopy(site.component, "Off", site.root / "Off"), "enabled", 0);
    site.Pack();

    LogCapture log;
    site.Run();
    const std::vector<std::string> lines = log.Lines();

    EXPECT_EQ(ReadFile(site.root / "Main/a.txt"), std::string(10, 'a'));
    EXPECT_EQ(ReadFile(site.root / "Main/Sub/b.bin"), std::string(3000, 'b'));
    EXPECT_EQ(ReadFile(site.root / "Copy.vst3/a.txt"), std::string(10, 'a'));
    EXPECT_FALSE(sfs::exists(site.root / "Main/c.txt"));
    EXPECT_TRUE(sfs::is_directory(site.root / "Hidden"));  // made, counted, but given no files
    EXPECT_FALSE(sfs::exists(site.root / "Hidden/a.txt"));
    EXPECT_FALSE(sfs::exists(site.root / "Off"));
    ASSERT_EQ(site.installer.calls, 2);
    EXPECT_EQ(site.installer.options[1].extensionSources.Count(), 1);
    EXPECT_EQ(S(site.installer.options[1].extensionTargets[0]), "vst3");
    EXPECT_EQ(site.installer.options[1].ignoreSubDirs, 0);  // the path holds a '.'
    EXPECT_EQ(site.installer.options[0].mergePresets, 1);
    EXPECT_EQ(site.engine.totalFiles, 9);
    EXPECT_EQ(site.engine.totalBytes, 9030);
    EXPECT_EQ(site.engine.filesDone, 4);

    const std::string dashes(57, '-');
    const std::vector<std::string> expected = {
        "  file a.txt op create",
        "  size 10",
        "  file b.bin op UPDATE",
        "  size 3000",
        "  file c.txt op leave",
        "  file d.txt op delete",
        "Checking file item Echo Pack done, size 3010 (2 kB), files 3",
        "Checking copy Echo (VST3), path Echo (VST3)-path",
        "  copy enabled",
        "Checking copy Hidden, path Hidden-path",
        "  copy enabled",
        "Checking copy Off, path Off-path",
        "Current total size 9030 (8 kB), files 9",
        "Performing installation",
        "",
        dashes,
        "INITIATING INSTALL TO " + (site.root / "Main").string(),
        dashes,
        "  Currently done 0 of 9030 (0 B of 8 kB), 0%",
        "  Files done 0 of 9",
    };
    EXPECT_EQ(lines, expected);

    // Uninstalling counts every item, sizes none, and removes the emptied folders.
    LogCapture second;
    site.Run(true);
    const std::vector<std::string> after = second.Lines();
    EXPECT_EQ(after[0], "Checking file item Echo Pack done, size 0 (0 B), files 4");
    EXPECT_FALSE(sfs::exists(site.root / "Main/a.txt"));
    EXPECT_FALSE(sfs::exists(site.root / "Copy.vst3/a.txt"));
}

TEST(InstallationEngineTest, FlagsAndRequiredAttributes) {
    {  // a flag written as text counts as 0: only the copy receives files
        InstallSite site;
        SetText(site.component, "enabled", "true");
        site.AddFile(site.component, "a.txt", "a");
        AddCopy(site.component, "Copy", site.root / "Copy");
        site.Pack();
        site.Run();
        EXPECT_EQ(site.installer.destinations, std::vector<std::string>{(site.root / "Copy").string()});
        EXPECT_FALSE(sfs::exists(site.root / "Main"));
    }
    {  // 2 counts as set; detection narrows with its postfix; "allowall" cancels it
        for (int allowAll : {0, 1}) {
            InstallSite site;
            SetInt(site.component, "enabled", 2);
            SetInt(site.component, "detectitems", 1);
            SetInt(site.component, "allowall", allowAll);
            SetText(site.component, "detectitemspostfix", " MB");
            site.AddFile(site.component, "a.txt", "a");
            site.Pack();
            site.Run();
            ASSERT_EQ(site.installer.calls, 1);
            EXPECT_EQ(site.installer.options[0].detectItems, allowAll ? 0 : 1);
            EXPECT_EQ(S(site.installer.options[0].detectPostfix), allowAll ? "" : " MB");
        }
    }
    {  // a "create" item without "filesize" ends the run before anything is made
        InstallSite site;
        site.AddFile(site.component, "a.txt", "a");
        site.Pack();
        site.archive.FirstChild()->RemoveAttribute(enginetest::Name("filesize"));
        EXPECT_EQ(Message([&] { site.Run(); }), "Could not find required attribute (filesize).");
        EXPECT_FALSE(sfs::exists(site.root / "Main"));
    }
    {  // "uninstall" 0 keeps the component installed
        InstallSite site;
        site.AddFile(site.component, "a.txt", "a");
        site.Pack();
        site.Run();
        SetInt(site.archive, "uninstall", 0);
        site.Run(true);
        EXPECT_EQ(site.installer.calls, 1);
        EXPECT_TRUE(sfs::exists(site.root / "Main/a.txt"));
    }
    {  // a destination outside the folders the manager installs into is refused
        InstallSite site;
        SetText(site.component, "currentpath", (site.dir.Path() / "elsewhere").string());
        site.AddFile(site.component, "a.txt", "a");
        site.Pack();
        EXPECT_NE(Message([&] { site.Run(); }).find("lies outside the folders"), std::string::npos);
        EXPECT_FALSE(sfs::exists(site.dir.Path() / "elsewhere"));
    }
}

TEST(InstallationEngineTest, OnceOnlyRecordFollowsSuccessAndUninstallRemovesIt) {
    ClearRecords();
    EXPECT_EQ(S(InstallationEngine::OnceOnlyKey(YString("Runtime 2013 (x64)"))), "Runtime2013x64");
    {
        // A failing program fails the component: no record, and the next run tries again.
        InstallSite site;
        SetText(site.component, "name", "Runtime 2013 (x64)");
        SetInt(site.component, "onlyonce", 1);
        site.AddFile(site.component, "setup.sh", StubProgram(3));
        site.AddFile(site.component, "Later/after.sh", StubProgram(0));
        YXmlNode* execute = site.component.AddChild(YString("EXECUTE"));
        execute->Value().SetText(YString("setup.sh"));
        SetText(*execute, "params", "a  b");
        site.component.AddChild(YString("execute"))->Value().SetText(YString("Later/after.sh"));
        site.Pack();
        const sfs::path before = sfs::current_path();
        const std::string program = (site.root / "Main/setup.sh").string();
        EXPECT_EQ(Message([&] { site.Run(); }), "Program " + program + " ended with exit code 3.");
        EXPECT_EQ(sfs::current_path(), before);
        EXPECT_EQ(ReadFile(site.root / "Main/ran.txt"), (site.root / "Main").string() + "\n[a]\n[]\n[b]\n");
        EXPECT_FALSE(sfs::exists(site.root / "Main/Later/ran.txt"));  // the programs after it do not run
        EXPECT_FALSE(InstallationEngine::IsRecorded(YString("Runtime2013x64")));
        // The files stay installed (the program ran from them), and the result says so.
        EXPECT_TRUE(site.engine.lastRun.committed);
        EXPECT_EQ(S(site.engine.lastRun.failedProgram), program);
        EXPECT_TRUE(sfs::exists(site.root / "Main/Later/after.sh"));

        // A program whose file a link leads out of the destination is neither changed nor started.
        sfs::remove(site.root / "Main/setup.sh");
        WriteFile(site.dir.Path() / "outside.sh", StubProgram(0));
        sfs::create_symlink(site.dir.Path() / "outside.sh", site.root / "Main/setup.sh");
        SetInt(*site.archive.FindSubItem(YString("file")), "op", 0);  // "0": neither written nor sized
        EXPECT_NE(Message([&] { site.Run(); }).find("leads out of its destination folder"), std::string::npos);
        EXPECT_FALSE(sfs::exists(site.dir.Path() / "ran.txt"));
        EXPECT_EQ(sfs::status(site.dir.Path() / "outside.sh").permissions() & sfs::perms::owner_exec, sfs::perms::none);
    }
    {
        InstallSite site;
        SetText(site.component, "name", "Runtime-2013 x64");  // the same key
        SetInt(site.component, "onlyonce", 1);
        site.AddFile(site.component, "a.txt", "a");
        site.Pack();
        site.Run();
        EXPECT_TRUE(InstallationEngine::IsRecorded(YString("Runtime2013x64")));
        const std::string file = ReadFile(S(StagedRun::InstalledComponentsPath()));
        EXPECT_NE(file.find("<InstalledComponents Runtime2013x64=\"1\""), std::string::npos) << file;

        sfs::remove(site.root / "Main/a.txt");
        site.Run();  // recorded: skipped whole
        EXPECT_EQ(site.installer.calls, 1);
        EXPECT_FALSE(sfs::exists(site.root / "Main/a.txt"));

        site.Run(true);  // uninstalling removes the record instead of adding one
        EXPECT_FALSE(InstallationEngine::IsRecorded(YString("Runtime2013x64")));
    }
    ClearRecords();
}

TEST(InstallationEngineTest, FilesThatCouldNotBeDeletedAreHandedBack) {
    InstallSite site;
    site.AddFile(site.component, "a.txt", "a");
    site.AddFile(site.component, "Sub/b.txt", "b");
    site.Pack();
    InstallationResult result = site.engine.Run(site.archive, site.archive, nullptr, nullptr, false, YArray<YString>());
    EXPECT_TRUE(result.committed);
    EXPECT_TRUE(result.undeletedFiles.empty());

    // Something else now stands where b.txt was: the uninstallation cannot delete it.
    sfs::remove(site.root / "Main/Sub/b.txt");
    WriteFile(site.root / "Main/Sub/b.txt/other", "not ours");
    LogCapture log;
    result = site.engine.Run(site.archive, site.archive, nullptr, nullptr, true, YArray<YString>());
    const std::string undeleted = (site.root / "Main/Sub/b.txt").string();
    ASSERT_EQ(result.undeletedFiles.size(), 1u);
    EXPECT_EQ(S(result.undeletedFiles[0]), undeleted);
    EXPECT_EQ(site.engine.lastRun.undeletedFiles.size(), 1u);
    EXPECT_FALSE(sfs::exists(site.root / "Main/a.txt"));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Could not delete " + undeleted), lines.end());

    // The next run starts with an empty result.
    sfs::remove_all(site.root / "Main/Sub/b.txt");
    result = site.engine.Run(site.archive, site.archive, nullptr, nullptr, true, YArray<YString>());
    EXPECT_TRUE(result.undeletedFiles.empty());
}

TEST(InstallationEngineTest, ProgramsGetTheirArgumentsAndRepairRunsAgain) {
    InstallSite site;
    site.AddFile(site.component, "tools/vcredist_x64.exe", StubProgram(0));
    site.component.AddChild(YString("execute"))->Value().SetText(YString("tools/vcredist_x64.exe"));
    site.Pack();
    LogCapture log;
    site.Run();
    const std::string folder = (site.root / "Main/tools").string();
    // No runtime libraries appear on this system: the program runs a second time with "/repair".
    EXPECT_EQ(ReadFile(site.root / "Main/tools/ran.txt"), folder + "\n[/repair]\n" + folder + "\n[/repair]\n");
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(lines.back(), "Executing " + folder + "/vcredist_x64.exe");
    EXPECT_EQ(lines[lines.size() - 2], "Target C++ redists dlls are missing, running with /repair again.");
}

// ---- staging: nothing changes unless the whole package is ready ----

struct CancellingWindow : YProgressWindowControl {
    int cancelAfter = 0;
    void SetRange(int32_t, double, double, double, const YString&, bool) override {}
    void SetRowText(int32_t, const YString&, bool) override {}
    void AddProgress(int32_t, double, bool) override {
        if (cancelAfter-- == 0) throw YException("Processing has been cancelled.", YException::kGeneral);
    }
    void SetProgress(double, int32_t, int32_t) override {}
};

TEST(InstallationEngineTest, AFailureOrCancelLeavesTheTreeAsItWas) {
    const KeyPair keys;
    enum Fault { kThirdFileRefused, kCancel, kBadSignature, kNoKey, kNoSpace, kEscapingName, kRenameRefused };
    struct Case {
        Fault fault;
        const char* message;  // the start of the error
    } cases[] = {
        {kThirdFileRefused, "Could not create file"},
        {kCancel, "Processing has been cancelled."},
        {kBadSignature, "Package package.arc runs programs but has no valid signature; nothing was installed."},
        {kNoKey, "No update key is configured; package.arc was not started."},
        {kNoSpace, "Not enough free space in "},
        {kEscapingName, "Path \"../evil.txt\" is not a plain relative path"},
        {kRenameRefused, "Could not replace "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        InstallSite site;
        WriteFile(site.root / "Main/a.txt", "old a");
        WriteFile(site.root / "Main/b.txt", "old b");
        WriteFile(site.root / "Main/Deep/keep.txt", "kept");
        site.AddFile(site.component, "a.txt", "new a");
        site.AddFile(site.component, "b.txt", "new b");
        site.AddFile(site.component, "New/Deeper/c.txt", "new c");
        site.AddFile(site.component, "d.txt", "new d");
        AddCopy(site.component, "Copy", site.root / "Made/Copy");
        if (c.fault == kBadSignature || c.fault == kNoKey) {
            site.AddFile(site.component, "run.sh", StubProgram(0));
            site.component.AddChild(YString("execute"))->Value().SetText(YString("run.sh"));
        }
        site.Pack();
        site.engine.offlinePackage = true;
        site.engine.updateKey = keys.Public();
        ProgressReporter reporter;
        CancellingWindow window;
        window.cancelAfter = 2;
        switch (c.fault) {
            case kThirdFileRefused:
                StagedRun::OpenSeam() = [](const YString& target) {
                    return GetFileName(target) == YString("c.txt") ? EACCES : 0;
                };
                break;
            case kCancel: reporter.window = &window; break;
            case kBadSignature: WriteFile(site.dir.Path() / "package.arc.sig", keys.Sign("another package")); break;
            case kNoKey: site.engine.updateKey = YString(); break;
            case kNoSpace: SetInt(*site.archive.FindSubItem(YString("file")), "filesize", int64_t(1) << 60); break;
            case kEscapingName: SetText(*site.archive.LastChild()->PreviousSibling(), "path", "../evil.txt"); break;
            case kRenameRefused: WriteFile(site.root / "Main/d.txt/inside", "a folder where d.txt goes"); break;
        }
        const auto before = Snapshot(site.root);
        const std::string message = Message([&] { site.Run(false, &reporter); });
        StagedRun::OpenSeam() = nullptr;
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        EXPECT_FALSE(enginetest::HasPartFile(site.root));
        EXPECT_FALSE(sfs::exists(site.dir.Path() / "evil.txt"));
        EXPECT_EQ(site.engine.lastRun.committed, c.fault == kRenameRefused);
        if (c.fault == kRenameRefused) {
            // The commit had begun: the message names what is already new.
            EXPECT_NE(message.find("files already replaced: " + (site.root / "Main/a.txt").string()), std::string::npos);
            continue;
        }
        EXPECT_EQ(Snapshot(site.root), before);
    }
}

// Part files of every destination wait together until the commit: two destinations on one
// volume need the bytes twice. Each needs three quarters of what is free there.
TEST(InstallationEngineTest, DestinationsOnOneVolumeAddUpTheirNeeds) {
    for (const bool withCopy : {false, true}) {
        SCOPED_TRACE(withCopy);
        InstallSite site;
        site.AddFile(site.component, "big.bin", "small really");
        if (withCopy) AddCopy(site.component, "Copy", site.root / "Copy");
        site.Pack();
        const auto available = sfs::space(site.root).available;
        SetInt(*site.archive.FindSubItem(YString("file")), "filesize", static_cast<int64_t>(available / 4 * 3));
        const std::string message = Message([&] { site.Run(); });
        if (withCopy) {
            EXPECT_EQ(message.rfind("Not enough free space in " + (site.root / "Main").string() + ", " +
                                        (site.root / "Copy").string() + ": ",
                                    0),
                      0u)
                << message;
        } else {
            // Enough room for one: the run goes on and fails only at the entry's real size.
            EXPECT_EQ(message.find("Not enough free space"), std::string::npos) << message;
        }
        EXPECT_FALSE(enginetest::HasPartFile(site.root));
    }
}

// The refusal shows sizes a person reads; where the two would read alike ("187 MB needed, 187 MB
// available") the bytes tell them apart.
TEST(InstallationEngineTest, TheFreeSpaceRefusalTellsTheSizesApart) {
    struct Case {
        int64_t needed, available;
        const char* text;
    };
    for (const Case& c : {Case{196483712, 196183712, "196483712 bytes needed, 196183712 bytes available."},
                          Case{200000000, 100000000, "190 MB needed, 95 MB available."},
                          Case{3000, 2500, "3000 bytes needed, 2500 bytes available."},
                          Case{int64_t(1) << 50, int64_t(1) << 40, "1048576 GB needed, 1024 GB available."}}) {
        EXPECT_EQ(ToNative(NotEnoughSpaceText(YString("/d"), c.needed, c.available)),
                  std::string("Not enough free space in /d: ") + c.text);
    }
}

TEST(InstallationEngineTest, ASignedOfflinePackageRunsItsProgram) {
    const KeyPair keys;
    InstallSite site;
    site.AddFile(site.component, "run.sh", StubProgram(0));
    site.component.AddChild(YString("execute"))->Value().SetText(YString("run.sh"));
    site.Pack();
    WriteFile(site.dir.Path() / "package.arc.sig", keys.Sign(ReadFile(site.package)) + "\n");
    site.engine.offlinePackage = true;
    site.engine.updateKey = keys.Public();
    site.Run();
    EXPECT_EQ(ReadFile(site.root / "Main/ran.txt"), (site.root / "Main").string() + "\n");
}

// The journal an installing commit writes before its first rename, and a commit cut short
// finished from it: every staged file there, the rest are renamed; one lost or changed, the
// staged files go and the installed ones stay as they are; one not the caller's to touch stays
// as well, staged file and all, and is named as left.
TEST(CommitJournalTest, ACommitCutShortIsFinishedOnlyWhenEveryFileCanBeHad) {
    InstallSite site;
    for (const char* name : {"a.dll", "b.dll", "c.dll"}) {
        site.AddFile(site.component, name, std::string("new ") + name);
        WriteFile(site.root / "Main" / name, "old");
    }
    site.Pack();
    const sfs::path journal = site.dir.Path() / "Demo.commit";
    site.engine.commitJournal.path = FromNative(journal.string());
    site.engine.commitJournal.package = YString("Demo");
    site.engine.commitJournal.version = YString("2.0");
    site.Run();
    ASSERT_TRUE(sfs::exists(journal));  // its owner removes it once the version is recorded
    YXmlNode written;
    written.LoadFile(FromNative(journal.string()));
    std::vector<std::pair<sfs::path, sfs::path>> parts;  // part, target
    for (YXmlNode* entry = written.FirstChild(); entry; entry = entry->NextSibling()) {
        YString part, target;
        entry->GetAttributeText(part, YHashedName::FromLiteral("part"), YString());
        entry->GetAttributeText(target, YHashedName::FromLiteral("target"), YString());
        parts.emplace_back(S(part), S(target));
    }
    ASSERT_EQ(parts.size(), 3u);

    struct Case {
        const char* what;
        int lost;             // the staged file that is gone (-1: none)
        bool changed;         // the renamed first file changed since
        const char* refused;  // a target the caller does not allow (null: none)
        bool finished;
    };
    const Case cases[] = {
        {"cut after the first rename", -1, false, nullptr, true},
        {"a staged file lost", 1, false, nullptr, false},
        {"a renamed file changed", -1, true, nullptr, false},
        {"a target not the caller's", -1, false, "c.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As the kill left it: the first file renamed, the others staged beside the old ones.
        WriteFile(parts[0].second, c.changed ? "changed" : "new a.dll");
        for (size_t i = 1; i < parts.size(); ++i) {
            WriteFile(parts[i].second, "old");
            if (static_cast<int>(i) != c.lost) WriteFile(parts[i].first, "new " + parts[i].second.filename().string());
        }
        const auto mayTouch = [&](const YString& target) {
            return c.refused == nullptr || sfs::path(S(target)).filename() != c.refused;
        };
        const StagedRun::Recovery recovery = StagedRun::FinishJournal(FromNative(journal.string()), mayTouch);
        EXPECT_EQ(S(recovery.journal.package), "Demo");
        EXPECT_EQ(S(recovery.journal.version), "2.0");
        EXPECT_EQ(recovery.inPlace, c.lost == 1 ? 2 : 1);  // a lost file looks renamed, but has the old size
        EXPECT_EQ(recovery.total, 3);
        EXPECT_EQ(recovery.finished, c.finished);
        EXPECT_EQ(ReadFile(site.root / "Main/b.dll"), c.finished ? "new b.dll" : "old");
        EXPECT_EQ(ReadFile(site.root / "Main/c.dll"), c.finished ? "new c.dll" : "old");
        EXPECT_EQ(recovery.missing.IsEmpty(), c.finished) << S(recovery.missing);
        EXPECT_EQ(recovery.outside, c.refused != nullptr);
        if (c.refused != nullptr) {
            // The refused target's staged file is not this finish's to remove.
            ASSERT_EQ(recovery.left.size(), 1u);
            EXPECT_EQ(S(recovery.left[0]), parts[2].first.string());
            EXPECT_EQ(ReadFile(parts[2].first), "new c.dll");
            sfs::remove(parts[2].first);
        } else {
            EXPECT_TRUE(recovery.left.empty());
        }
        EXPECT_FALSE(enginetest::HasPartFile(site.root));
    }
    // A part named in the journal that is not a part file of its target is never touched.
    const sfs::path foreign = site.dir.Path() / "foreign.txt";
    WriteFile(foreign, "someone else's");
    WriteFile(journal, "<Commit package=\"Demo\" version=\"2.0\"><part part=\"" + foreign.string() + "\" target=\"" +
                           (site.root / "Main/a.dll").string() + "\" size=\"14\"/></Commit>");
    const StagedRun::Recovery recovery = StagedRun::FinishJournal(FromNative(journal.string()),
                                                                  [](const YString&) { return true; });
    EXPECT_FALSE(recovery.finished);
    EXPECT_EQ(ReadFile(foreign), "someone else's");
    EXPECT_EQ(recovery.left, std::vector<YString>{FromNative(foreign.string())});
}

// The variable (a key, or none), then the key built into the program; the setting only for a
// program built without a key, so no settings file can replace the publisher's key (the log line of a program
// without any is checked on the real program).
TEST(UpdateKeyTest, OnlyTheVariableOverridesTheBuiltInKeyAndTheSettingStandsInForNone) {
    const KeyPair first, second, built;
    const YString none;
    YXmlNode settings(YString("Settings"));
    SetText(settings, "UpdateKey", S(second.Public()));
    unsetenv("VELTRANE_UPDATE_KEY");
    EXPECT_EQ(ReadUpdateKey(&settings, built.Public()), built.Public());
    EXPECT_EQ(ReadUpdateKey(&settings, none), second.Public());
    EXPECT_EQ(ReadUpdateKey(nullptr, built.Public()), built.Public());
    EXPECT_EQ(ReadUpdateKey(nullptr), BuiltInUpdateKey());
    setenv("VELTRANE_UPDATE_KEY", S(first.Public()).c_str(), 1);
    EXPECT_EQ(ReadUpdateKey(&settings, built.Public()), first.Public());
    EXPECT_EQ(ReadUpdateKey(&settings, none), first.Public());
    for (const char* noKey : {"abc", ""}) {  // set, but no 64 hex digits: no key at all
        setenv("VELTRANE_UPDATE_KEY", noKey, 1);
        EXPECT_EQ(ReadUpdateKey(&settings, none), YString());
        EXPECT_EQ(ReadUpdateKey(&settings, built.Public()), YString());
    }
    unsetenv("VELTRANE_UPDATE_KEY");
    SetText(settings, "UpdateKey", S(second.Public()).substr(2) + "zz");
    EXPECT_EQ(ReadUpdateKey(&settings, none), YString());

    EXPECT_EQ(ReadUpdateKey(&settings, built.Public().Substring(1, 63)), YString());  // too short: none
    EXPECT_EQ(ReadUpdateKey(nullptr, none), YString());
}

}  // namespace
}  // namespace installationtest
