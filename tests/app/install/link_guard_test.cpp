// The guard's forbidden paths: a path of the manager's that does not exist yet is refused as
// well as one that stands, also where a link leads to it or its folder is reached through one;
// so are the names of a folder that begin alike.
#include "app/install/link_guard.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

YString GuardText(const fs::path& path) { return FromNative(path.string()); }

// A folder "real" holding a sub-folder, a file and a link to that file, and a link "linked" to it.
struct LinkedFolder {
    LinkedFolder(const char* sub, const char* file, const char* pointer) {
        fs::create_directories(real / sub);
        fs::create_directory_symlink(real, linked);
        std::ofstream(real / file) << "x";
        fs::create_symlink(real / file, real / pointer);
    }
    veltrane::test::TempDir temp;
    const fs::path real = temp.Path() / "real";
    const fs::path linked = temp.Path() / "linked";
};

// Whether Check refuses the path as forbidden (any other answer is a pass or another refusal).
bool RefusedAsForbidden(LinkGuard& guard, const fs::path& destination, const fs::path& path) {
    try {
        guard.Check(GuardText(destination), GuardText(path));
        return false;
    } catch (const YException& e) {
        return ToNative(e.Message()).find("lies outside the folders the manager installs into") != std::string::npos;
    }
}

TEST(LinkGuardTest, ForbiddenPathsAreRefusedAsTheSystemFollowsThem) {
    LinkedFolder folder("Sub", "target.xml", "pointer.xml");
    const fs::path& real = folder.real;
    const fs::path& linked = folder.linked;
    struct Case {
        const char* what;
        fs::path forbidden;
        fs::path destination;
        fs::path path;
        bool refused;
    } cases[] = {
        {"missing, named through the link", linked / "own.xml", real, real / "own.xml", true},
        {"missing, reached through the link", real / "own.xml", linked, linked / "own.xml", true},
        {"missing in a missing folder", linked / "gone" / "own.xml", real, real / "gone" / "own.xml", true},
        {"missing, another name beside it", linked / "own.xml", real, real / "other.xml", false},
        {"a link to a file, its target", real / "pointer.xml", real, real / "target.xml", true},
        {"a file, through a link to its folder", real / "target.xml", linked, linked / "target.xml", true},
        {"a folder, a file in it", linked / "Sub", real, real / "Sub" / "a.txt", true},
        {"a stepping name, followed", real / "Sub" / "..", real, real / "target.xml", true},
        {"names that begin alike", real / "own*", real, real / "owner.xml", true},
        {"names that begin alike, any case, through the link", linked / "own*", real, real / "OWN.xml", true},
        {"names that begin alike, another name beside them", real / "own*", real, real / "other.xml", false},
        {"names that begin alike, a file in a folder of them", real / "Su*", linked, linked / "Sub" / "a.txt", true},
        {"names that begin alike, a link to one of them", real / "tar*", real, real / "pointer.xml", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkGuard guard;  // one guard per run, as the engine keeps it
        guard.Forbid(GuardText(c.forbidden));
        EXPECT_EQ(RefusedAsForbidden(guard, c.destination, c.path), c.refused);
    }
}

// The user's own files pass the checks, which say so, also where a link leads to one; the names
// of a folder that end alike ("*presets") are among them, and the manager's own still refuse.
TEST(LinkGuardTest, TheUsersOwnFilesPassAndAreNamedAsTheSystemFollowsThem) {
    LinkedFolder folder("Devices", "Echo.presets", "pointer");
    const fs::path& real = folder.real;
    const fs::path& linked = folder.linked;
    struct Case {
        const char* what;
        fs::path path;
        bool usersOwn;
    } cases[] = {
        {"a name that ends alike", real / "Echo.presets", true},
        {"another case, through the link", linked / "Tonalithpresets", true},
        {"a link to one of them", real / "pointer", true},
        {"the factory file", real / "Echopresets.xml", false},
        {"a file in a protected folder", linked / "Devices" / "Bank" / "a.tdev", true},
        {"the protected folder's name begun", real / "Device", false},
        {"a name beside them", real / "other.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkGuard guard;
        guard.ProtectUsersOwn(GuardText(real / "*presets"));
        guard.ProtectUsersOwn(GuardText(linked / "Devices"));
        guard.Forbid(GuardText(real / "own.xml"));
        for (const bool listed : {false, true}) {
            bool usersOwn = !c.usersOwn;
            if (listed) guard.CheckListed(GuardText(real), GuardText(c.path), &usersOwn);
            else guard.Check(GuardText(real), GuardText(c.path), &usersOwn);
            EXPECT_EQ(usersOwn, c.usersOwn) << (listed ? "listed" : "checked");
        }
        EXPECT_TRUE(RefusedAsForbidden(guard, linked, linked / "own.xml"));
    }
}

}  // namespace
