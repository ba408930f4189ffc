// The real program with something other than a readable settings document in place of one: a
// FIFO nobody writes to, a link to an endless device, a document too large to read. The run
// must end (the fixture's watchdog kills a run that hangs and fails the test), skipping each
// such file and naming it in the log.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/program/program_fixture.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

enum class Kind { kFifo, kZeroLink, kHuge };

void Place(const fs::path& path, Kind kind) {
    fs::create_directories(path.parent_path());
    switch (kind) {
        case Kind::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; break;
        case Kind::kZeroLink: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0) << path; break;
        case Kind::kHuge: {
            // Plain text past the text reader's limit: an element with a long run of blanks.
            std::string text = "<presets>";
            text.append(size_t{17} << 20, ' ');
            text += "</presets>";
            veltrane::test::WriteFile(path, text);
            break;
        }
    }
}

TEST_F(ProgramTest, SpecialFilesInPlaceOfSettingsAreSkippedAndLogged) {
    const fs::path user = DataFolder().parent_path();  // the user data folder above "Downloader"
    struct Case {
        const char* name;
        Kind kind;
        std::vector<fs::path> files;
        // A style settings document that makes the start read the style's presets file.
        bool styleSettings;
    };
    const std::vector<Case> cases = {
        {"every settings document a FIFO",
         Kind::kFifo,
         {user / "GPU.xml", user / "StyleSettingsV13.cfg", user / "RhythmoraConfig.xml", DataFolder() / "Settings.xml",
          DataFolder() / "SettingsPackage.xml"},
         false},
        {"the style's presets file a FIFO", Kind::kFifo, {user / "StyleSettings_Tarnival.presets"}, true},
        {"links to /dev/zero",
         Kind::kZeroLink,
         {user / "GPU.xml", DataFolder() / "SettingsPackage.xml", user / "StyleSettings_Tarnival.presets"},
         true},
        {"a presets file too large to read", Kind::kHuge, {user / "StyleSettings_Tarnival.presets"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root.Path() / "home");
        if (c.styleSettings)
            veltrane::test::WriteFile(user / "StyleSettingsV13.cfg",
                                      "<StyleConfiguration SetDefaultColors=\"1\" ColorScheme=\"1\"/>");
        for (const fs::path& file : c.files) Place(file, c.kind);
        const Outcome outcome = Run({"/silent"});
        EXPECT_EQ(outcome.exitCode, 2) << outcome.err << Log();  // offline: no server answers
        const std::string log = Log();
        for (const fs::path& file : c.files) {
            const std::string line = c.kind == Kind::kHuge
                                         ? "File \"" + file.string() + "\" is too large."
                                         : "File \"" + file.string() + "\" is not a regular file; it is not read.";
            EXPECT_TRUE(Has(log, line)) << line << "\n" << log;
        }
    }
}

}  // namespace
