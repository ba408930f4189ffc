/*
 * Runs the removal of earlier installations on real files, with an in-memory map in place of the
 * uninstall registry. A test puts folders with a small shell script as their setup on disk, enters
 * them in that map and lists product names in the model's definition. The call under test brings
 * the two together, and the outcome is read from its return value, the repair flag, the recorded
 * boxes, the log and the files that are left. The system folders are shared between tests, so a
 * test that puts files there also clears them away.
 */
#include "app/manager/previous_installation.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "tests/app/catalogue/planning_fixture.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;
using veltrane::test::ReadFile;
using veltrane::test::WriteFile;

// Global because the reader set in the fixture is a plain function that gets nothing but the
// product name. The fixture's destructor empties it, so no entry reaches the next test.
std::map<std::string, std::string> g_registry;  // product -> its "UninstallString"

// An unknown product ends in an exception, not in an empty string. A listed product without an
// entry therefore takes the caller through its error path, and the call must still go on to the
// next product.
YString ReadTestRegistry(const YString& product) {
    const auto found = g_registry.find(ToNative(product));
    if (found == g_registry.end()) throw YException("Cannot open registry key.", YException::kGeneral);
    return FromNative(found->second);
}

std::string Folder(int32_t index) { return ToNative(GetSystemFolder(index)); }

// Sets the registry reader before each test body and takes it back afterwards. GoogleTest builds a
// new fixture object per test, so each one starts with an empty registry.
class PreviousInstallation : public PlanningTest {
protected:
    PreviousInstallation() { SetUninstallStringReader(&ReadTestRegistry); }
    ~PreviousInstallation() override {
        SetUninstallStringReader(nullptr);
        g_registry.clear();
    }

    // Adds to what the definition already lists and clears nothing, so a second call in one test
    // extends the list. The order matters: the question names the products in it.
    void Lists(std::initializer_list<const char*> products) {
        for (const char* product : products) {
            YXmlNode* element = model.definition.AddChild(YString("uninstall"));
            element->Value().SetText(YString(product));
        }
    }
    /// An installation folder with its marker and a setup that notes its arguments in "ran";
    /// registered under the product unless asked otherwise.
    fs::path Install(const char* product, const fs::path& folder, bool registered = true) {
        // The empty marker makes the folder count as an installation. Deleting it later is how a
        // test plays a setup that has removed its product.
        WriteFile(folder / "setup.state", "");
        // The script finds its own folder through $0, so "ran" lands beside it whatever the
        // working directory is. echo ends the line, hence the expected "/uninstall\n".
        WriteFile(folder / "setup.exe", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran\"\n");
        // Without the execute permission the script could not be started.
        fs::permissions(folder / "setup.exe", fs::perms::owner_all);
        // The entry names uninstall.exe, which is never created here. Only its folder counts: the
        // program that runs is the setup.exe in it.
        if (registered) g_registry[product] = (folder / "uninstall.exe").string();
        return folder;
    }
};

// The flag goes in as 0 once and as 1 once, so a call that wrote either constant would be noticed.
TEST_F(PreviousInstallation, NothingListedOrFoundLeavesTheRepairFlagButStillDeletesFontCaches) {
    uint8_t repair = 0;
    EXPECT_FALSE(RemovePreviousInstallation(model, repair));
    EXPECT_EQ(repair, 0);
    EXPECT_NE(Log().find("\nNo previous version <v17 of installation found.\n\r\n"), std::string::npos);

    const fs::path caches = Folder(kSystemFolderUserData);
    WriteFile(caches / "SystemFonts11.cache", "x");
    WriteFile(caches / "SystemFonts11all.cache", "x");
    Lists({"Corvanta Missing"});
    repair = 1;
    EXPECT_FALSE(RemovePreviousInstallation(model, repair));
    EXPECT_EQ(repair, 1);
    EXPECT_FALSE(fs::exists(caches / "SystemFonts11.cache"));
    EXPECT_FALSE(fs::exists(caches / "SystemFonts11all.cache"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PreviousInstallation, AFontCacheThatCannotBeDeletedIsLoggedAndTheCallGoesOn) {
    const fs::path caches = Folder(kSystemFolderUserData);
    const fs::path stuck = caches / "SystemFonts11.cache";
    WriteFile(stuck, "x");
    WriteFile(caches / "SystemFonts11all.cache", "x");
    // An immutable file cannot be deleted, even by the superuser.
    const int fd = open(stuck.c_str(), O_RDONLY);
    // The descriptor stays open across the call, because the flag is taken off again through it.
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The present flags are read first so that only one bit changes. The comma expression sets
    // that bit and then writes the flags back; if the read or the write fails, locked is false.
    // That happens on file systems without such flags or without the privilege to set this one.
    const bool locked = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    // Skipping leaves the test body early, so the file in the shared folder is removed first.
    if (!locked) {
        close(fd);
        fs::remove(stuck);
        GTEST_SKIP() << "no immutable files here";
    }
    uint8_t repair = 1;
    EXPECT_FALSE(RemovePreviousInstallation(model, repair));
    // The bit has to go before the final remove, which would otherwise fail and leave the file for
    // later tests.
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_TRUE(fs::exists(stuck));
    // The second cache is deleted although the first one failed, so each deletion handles its own
    // error.
    EXPECT_FALSE(fs::exists(caches / "SystemFonts11all.cache"));
    const std::string log = Log();
    EXPECT_NE(log.find("  Exception Could not delete file \"" + stuck.string() + "\"."), std::string::npos);
    EXPECT_NE(log.find("No previous version <v17 of installation found."), std::string::npos);
    fs::remove(stuck);
}

TEST_F(PreviousInstallation, TwoProductsAreAskedForAndTheirSetupsRunOnYes) {
    const fs::path first = Install("Corvanta Alpha", dir.Path() / "old" / "Alpha");
    const fs::path second = Install("Corvanta Beta", dir.Path() / "old" / "Beta");
    // "Corvanta Gone" has neither an entry nor a folder. It must drop out of the question without
    // stopping the search, so Beta after it is still found.
    Lists({"Corvanta Alpha", "Corvanta Gone", "Corvanta Beta"});

    uint8_t repair = 0;
    // In the box answers 4 is No and 3 is Yes. The return value is true only when the user
    // refuses, which tells the caller to stop.
    answers = {4};
    EXPECT_TRUE(RemovePreviousInstallation(model, repair)) << "No abandons the action";
    EXPECT_EQ(repair, 0) << "and leaves the repair flag as it was";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "YVeltrane needs to uninstall the following software from your computer.\n\nCorvanta Alpha\nCorvanta "
              "Beta\n\nDo you want to proceed?");
    EXPECT_EQ(boxes[0].defaultValue, 3) << "Yes is the default";
    EXPECT_FALSE(fs::exists(first / "ran"));

    // Refusing changed nothing on disk, so the second call finds the same two products and asks
    // again.
    answers = {3};
    EXPECT_FALSE(RemovePreviousInstallation(model, repair));
    EXPECT_EQ(repair, 1);
    // Read straight after the call, so the setups must have finished by the time it returns.
    EXPECT_EQ(ReadFile(first / "ran"), "/uninstall\n");
    EXPECT_EQ(ReadFile(second / "ran"), "/uninstall\n");
    EXPECT_NE(Log().find("\nPrevious <v17 installation have been found, uninstalling ...\n"), std::string::npos);
}

// Found in program-files without a registry entry: its setup is not run, so the question names
// only the registered product and says which stays and why; once only such a product is left, no
// question is asked at all.
TEST_F(PreviousInstallation, OnlyTheSetupInTheRegisteredFolderRunsAndOnlyItIsNamed) {
    const fs::path alpha = Install("Corvanta Alpha", dir.Path() / "old" / "Alpha");
    const fs::path unregistered = Install("Corvanta Stray",
                                          fs::path(Folder(kSystemFolderProgramFiles)) / "Corvanta" / "Corvanta Stray",
                                          false);
    // Two of the names contain path separators. Joined to a folder they would lead elsewhere, for
    // example "../../escape" two levels up, so they are logged and skipped before any lookup.
    Lists({"Corvanta Stray", "../../escape", "a/b", "Corvanta Alpha"});
    uint8_t repair = 0;
    answers = {3};
    EXPECT_FALSE(RemovePreviousInstallation(model, repair));
    EXPECT_EQ(repair, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The same sentence is expected in the box and in the log.
    const std::string stays = "Corvanta Stray stays installed: the uninstall registry does not name its folder " +
                              unregistered.string() + ", so its setup is not run.";
    EXPECT_EQ(boxes[0].text,
              "YVeltrane needs to uninstall the following software from your computer.\n\nCorvanta "
              "Alpha\n\n" +
                  stays + "\n\nDo you want to proceed?");
    EXPECT_EQ(ReadFile(alpha / "ran"), "/uninstall\n");
    EXPECT_FALSE(fs::exists(unregistered / "ran"));
    const std::string log = Log();
    EXPECT_NE(log.find(stays), std::string::npos);
    EXPECT_NE(log.find("Previous installation \"../../escape\" skipped: not a product name."), std::string::npos);
    EXPECT_NE(log.find("Previous installation \"a/b\" skipped"), std::string::npos);

    // Its setup removed Alpha: what is left cannot be removed, and nothing is asked.
    fs::remove(alpha / "setup.state");
    // Back to 0, so that the check below shows this call did not set it.
    repair = 0;
    EXPECT_FALSE(RemovePreviousInstallation(model, repair));
    // Still the one box from the first call.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(repair, 0);
    EXPECT_FALSE(fs::exists(unregistered / "ran"));
    // This folder lies in program-files, outside the test's own directory.
    fs::remove_all(unregistered);
}

// With nobody to ask, a silent run deletes folders itself and starts no setup. Of the four
// registered installations only Own qualifies: Elsewhere has no "Audio Plugins" above it, Shared
// is that folder itself, and Holder contains the data folder.
TEST_F(PreviousInstallation, SilentRunsDeleteOnlyTheProductsOwnFoldersUnderAudioPlugins) {
    model.options.SilentMode = true;
    // Lower case on purpose: the folder name is matched without regard to case.
    const fs::path plugins = dir.Path() / "old" / "audio plugins";
    const fs::path own = Install("Corvanta Own", plugins / "Own");
    const fs::path elsewhere = Install("Corvanta Elsewhere", dir.Path() / "old" / "Tools" / "Elsewhere");
    const fs::path shared = Install("Corvanta Shared", dir.Path() / "old" / "Audio Plugins");
    // A folder under "Audio Plugins" that holds the manager's data folder stays.
    model.state.DataFolder = YString::FromLatin1((plugins / "Holder" / "data").string());
    const fs::path holder = Install("Corvanta Holder", plugins / "Holder");
    Lists({"Corvanta Own", "Corvanta Elsewhere", "Corvanta Shared", "Corvanta Holder"});
    uint8_t repair = 0;
    EXPECT_FALSE(RemovePreviousInstallation(model, repair));
    // One removed product is enough to set the flag, even though three stay.
    EXPECT_EQ(repair, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(elsewhere / "setup.exe"));
    EXPECT_FALSE(fs::exists(elsewhere / "ran"));
    EXPECT_TRUE(fs::exists(shared / "setup.exe"));
    EXPECT_TRUE(fs::exists(holder / "setup.exe"));
    const std::string log = Log();
    EXPECT_NE(log.find("Trying to delete folder " + own.string() + " ... \r\n"), std::string::npos);
    EXPECT_NE(log.find(own.string() + " folder deleted successfully.\r\n"), std::string::npos);
    // Refused folders are not even attempted, so the log has no line about trying them.
    EXPECT_EQ(log.find("Trying to delete folder " + elsewhere.string()), std::string::npos);
    EXPECT_EQ(log.find("Trying to delete folder " + holder.string()), std::string::npos);
}

TEST_F(PreviousInstallation, FoldersTheSilentRemovalKeeps) {
    const fs::path home = Folder(kSystemFolderHome);
    fs::create_directories(home);
    fs::create_directories(dir.Path() / "links");
    // A second name for the home folder: deleting by this path must be refused just as for the
    // real one.
    fs::create_directory_symlink(home, dir.Path() / "links" / "Audio Plugins Home");
    // The plugin path lies one level below "Audio Plugins X", so removing that folder would take
    // the plugins in use with it.
    model.vst64PluginsPath = YString::FromLatin1((dir.Path() / "vst" / "Audio Plugins X" / "x64").string());
    // Only a folder strictly below one named "Audio Plugins" may go, and only if it is not, and
    // does not hold, a folder still needed. The ".." row climbs out: "Audio Plugins/.." is the
    // test directory and the next ".." its parent, which contains the data folder.
    struct Case {
        std::string folder;
        bool removable;
    } cases[] = {
        {(dir.Path() / "Audio Plugins" / "Product").string(), true},
        {(dir.Path() / "Audio Plugins").string(), false},
        {(dir.Path() / "x" / "AUDIO PLUGINS").string(), false},
        {home.string(), false},
        {home.parent_path().string(), false},
        {(home / ".vst3").string(), false},
        {(home / ".vst3" / "Audio Plugins" / "P").string(), true},
        {Folder(kSystemFolderProgramFiles), false},
        {Folder(kSystemFolderData), false},
        {fs::path(Folder(kSystemFolderUserData)).parent_path().string(), false},
        {(dir.Path() / "vst" / "Audio Plugins X").string(), false},
        {dir.Path().string(), false},  // holds the data folder
        {(dir.Path() / "links" / "Audio Plugins Home").string(), false},
        {(dir.Path() / "Audio Plugins" / ".." / "..").string(), false},
        {"/", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayRemoveInstallationFolder(model, FromNative(c.folder)), c.removable) << c.folder;
}

TEST_F(PreviousInstallation, SharedDataOfTheOldGeneration) {
    const fs::path data = Folder(kSystemFolderData);
    // Leftovers of other tests would break the comparison of the whole tree below.
    fs::remove_all(data);
    for (const char* file :
         {"a.presets", "b.PRESETS", "c.devices", "d.YTemplate", "keep.txt", "presets", "LIB/YVeltrane.exe", "LIB/old.dll",
          "LIB/Sub/x", "Synth devices/x", "fonts/x", "DATA/x", "Keep/x", "tmp/x", "Menu/x", "Corvanta YXXX/x",
          "TonalithInstruments/x", "SYSTEM/x", "devicesX/x"})
        WriteFile(data / file, "x");
    // Extensions match in any case, so "b.PRESETS" goes, while "presets" has no extension and
    // stays. Folder names must match in full, so "devicesX" stays. LIB loses everything but
    // YVeltrane.exe.
    RemovePreviousSharedData();
    // The iterator reports folders as well as files, so "LIB" and "LIB/YVeltrane.exe" are separate
    // entries. An emptied folder left behind would show up too.
    std::set<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(data))
        left.insert(fs::relative(entry.path(), data).string());
    EXPECT_EQ(left, (std::set<std::string>{"keep.txt", "presets", "LIB", "LIB/YVeltrane.exe", "Keep", "Keep/x", "devicesX",
                                           "devicesX/x"}));

    // A linked LIB is someone else's folder: its target keeps its files. (In this test, not one of
    // its own: the tests of one binary run side by side and share the data folder.)
    fs::remove_all(data);
    const fs::path elsewhere = data.parent_path() / "elsewhere";
    WriteFile(elsewhere / "mine.dll", "x");
    fs::create_directories(data);
    fs::create_directory_symlink(elsewhere, data / "LIB");
    RemovePreviousSharedData();
    EXPECT_TRUE(fs::exists(elsewhere / "mine.dll"));
    // remove_all deletes the link and not what it points to, so the target needs a removal of its
    // own.
    fs::remove_all(data);
    fs::remove_all(elsewhere);
}

}  // namespace
