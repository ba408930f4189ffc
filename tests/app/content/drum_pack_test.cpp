#include "app/content/drum_pack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/run/verified_files.h"

#include "io/files/file.h"
#include "tests/app/content/content_fixture.h"

using namespace veltrane;

namespace {

using namespace contenttest;

/// Records what the pack test and the extraction do to the bar.
class RecordingBar : public YProgressBarControl {
public:
    void SetRangeAndValue(double minimum, double maximum, double value, bool) override {
        calls.push_back("range " + std::to_string(static_cast<int64_t>(minimum)) + ".." +
                        std::to_string(static_cast<int64_t>(maximum)) + " at " +
                        std::to_string(static_cast<int64_t>(value)));
    }
    void Increment(double amount, bool) override { calls.push_back("+" + std::to_string(static_cast<int64_t>(amount))); }
    void SetValue(double, bool) override {}
    std::vector<std::string> calls;
};

class DrumPackTest : public ContentTest {};

TEST_F(DrumPackTest, ConfigDefaultsRoundTripsAndKeepsTheRestOfTheFile) {
    fs::remove(Ascii(RhythmoraConfigPath()));
    EXPECT_EQ(Ascii(LoadRhythmoraConfig()), Ascii(GetSystemFolder(kSystemFolderProgramFiles)) + "/Rhythmora");

    // A path written with backslashes and a trailing one comes back with slashes and without it.
    WriteFile(Ascii(RhythmoraConfigPath()),
              "<?xml version=\"1.0\"?>\n<RhythmoraConfig Path=\"/data\\drums\\factory\\\" "
              "Skin=\"dark\"><Extra/></RhythmoraConfig>");
    EXPECT_EQ(Ascii(LoadRhythmoraConfig()), "/data/drums/factory");
    SaveRhythmoraConfig(Text(dir.File("New\\")));
    EXPECT_EQ(Ascii(LoadRhythmoraConfig()), dir.File("New"));
    YXmlNode saved;
    saved.LoadFile(RhythmoraConfigPath());
    EXPECT_EQ(Attribute(saved, "Skin"), "dark");
    EXPECT_NE(saved.FindSubItem(YString("Extra")), nullptr);

    // Unreadable or without "Path": the default; a save replaces the unreadable file.
    WriteFile(Ascii(RhythmoraConfigPath()), "<RhythmoraConfig Other=\"1\"/>");
    EXPECT_EQ(Ascii(LoadRhythmoraConfig()), Ascii(DefaultRhythmoraPath()));
    WriteFile(Ascii(RhythmoraConfigPath()), "<RhythmoraConfig Path=\"\"/>");
    EXPECT_EQ(Ascii(LoadRhythmoraConfig()), Ascii(DefaultRhythmoraPath()));
    WriteFile(Ascii(RhythmoraConfigPath()), "not xml <<<");
    EXPECT_EQ(Ascii(LoadRhythmoraConfig()), Ascii(DefaultRhythmoraPath()));
    SaveRhythmoraConfig(Text(drums));
    EXPECT_EQ(Ascii(LoadRhythmoraConfig()), drums.string());
}

TEST_F(DrumPackTest, ATestedPackIsExtractedAndLogged) {
    const fs::path pack = MakeDrumPack("Groove.rhythmorapack", true);
    // The digest in upper case passes as well as in lower case.
    std::string side = ReadFile(pack.string() + ".md5");
    for (size_t i = 0; i < 32; ++i) side[i] = static_cast<char>(toupper(side[i]));
    WriteFile(pack.string() + ".md5", side);

    InstallRhythmoraPack(model, ProgressReporter{}, Text(pack), YString("Groove"), true);
    EXPECT_EQ(ReadFile(drums / "Kits/kick.wav"), "kick");
    EXPECT_EQ(ReadFile(drums / "snare.wav"), "snare");
    YXmlNode log;
    ASSERT_TRUE(LoadLog("Groove.rhythmorapack", log));
    EXPECT_EQ(Ascii(log.Name()), "Installation");
    EXPECT_EQ(Attribute(log, "type"), "Rhythmora");
    EXPECT_EQ(Attribute(log, "name"), "Groove");
    EXPECT_EQ(Attribute(log, "count"), "2");
    EXPECT_EQ(Attribute(log, "size"), "9");
    ASSERT_EQ(log.ChildCount(), 1);
    const YXmlNode& section = *log.FirstChild();
    EXPECT_EQ(Ascii(section.Name()), "Rhythmora");
    EXPECT_EQ(Entries(section, "file"), (std::vector<std::string>{"Kits/kick.wav", "snare.wav"}));
    EXPECT_EQ(Entries(section, "dir"), (std::vector<std::string>{"Kits"}));
}

TEST_F(DrumPackTest, SideFileFaultsFailBeforeAnythingIsExtracted) {
    const fs::path pack = MakeDrumPack("Bad.rhythmorapack", false);
    const std::string md5 = FileMd5(pack);
    const std::string size = std::to_string(fs::file_size(pack));
    const std::string prefix = "Error installing pack '" + pack.string() + "'.\n\n";
    const struct {
        const char* what;
        std::string side;  // "-" for none
        bool downloaded;
        std::string message;
    } cases[] = {
        {"one byte short", md5 + "\n" + std::to_string(fs::file_size(pack) + 1) + "\n", true,
         "Rhythmora pack is corrupt, size should be " + std::to_string(fs::file_size(pack) + 1) + " but is " + size + "."},
        {"wrong digest", std::string(32, '0') + "\n" + size + "\n", true,
         "Rhythmora pack is corrupt, MD5 does not match, should be " + std::string(32, '0') + " but is "},
        {"from disk, side file beside it", std::string(32, '0') + "\n" + size + "\n", false,
         "Rhythmora pack is corrupt, MD5 does not match, should be " + std::string(32, '0') + " but is "},
        {"one line", md5 + "\n", true, "Could not load a line from stream."},
        {"downloaded without side file", "-", true,
         "The security information file \"" + pack.string() + ".md5\" is missing."},
    };
    for (const auto& c : cases) {
        fs::remove(pack.string() + ".md5");
        if (c.side != "-") WriteFile(pack.string() + ".md5", c.side);
        try {
            InstallRhythmoraPack(model, ProgressReporter{}, Text(pack), YString("Bad"), c.downloaded);
            ADD_FAILURE() << c.what;
        } catch (const YException& e) {
            EXPECT_EQ(Ascii(e.Message()).substr(0, prefix.size() + c.message.size()), prefix + c.message) << c.what;
        }
        EXPECT_FALSE(fs::exists(drums / "snare.wav")) << c.what;
        EXPECT_FALSE(fs::exists(LogFolder() / "Bad.rhythmorapack.xml")) << c.what;
    }
    // Picked from disk without a side file: installed untested.
    fs::remove(pack.string() + ".md5");
    InstallRhythmoraPack(model, ProgressReporter{}, Text(pack), YString("Bad"), false);
    EXPECT_EQ(ReadFile(drums / "snare.wav"), "snare");
}

TEST_F(DrumPackTest, ADigestCarriedFromTheDownloadStandsInForTheReadOfThatFileOnly) {
    const fs::path pack = MakeDrumPack("Carried.rhythmorapack", true);
    const std::string md5 = FileMd5(pack);
    const std::string wrong(32, 'f');

    // Still checked against the side file: a carried digest that does not match fails the pack.
    RememberVerifiedFile(Text(pack), wrong);
    try {
        InstallRhythmoraPack(model, ProgressReporter{}, Text(pack), YString("Carried"), true);
        ADD_FAILURE() << "installed against a wrong digest";
    } catch (const YException& e) {
        EXPECT_NE(Ascii(e.Message()).find("but is " + std::string(32, 'F')), std::string::npos) << Ascii(e.Message());
    }
    EXPECT_FALSE(fs::exists(drums / "snare.wav"));
    EXPECT_EQ(TakeVerifiedDigest(Text(pack)), "");  // handed out once

    // A file changed after its digest was taken is read again, whatever was remembered.
    RememberVerifiedFile(Text(pack), wrong);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past the file times' granularity
    WriteFile(pack, ReadFile(pack));
    InstallRhythmoraPack(model, ProgressReporter{}, Text(pack), YString("Carried"), true);
    EXPECT_EQ(ReadFile(drums / "snare.wav"), "snare");

    // The right digest for the unchanged file: installed, and the record is gone.
    fs::remove_all(drums);
    RememberVerifiedFile(Text(pack), md5);
    InstallRhythmoraPack(model, ProgressReporter{}, Text(pack), YString("Carried"), true);
    EXPECT_EQ(ReadFile(drums / "snare.wav"), "snare");
    EXPECT_EQ(TakeVerifiedDigest(Text(pack)), "");
    // A missing file or an empty digest remembers nothing.
    RememberVerifiedFile(Text(dir.Path() / "none.rhythmorapack"), md5);
    EXPECT_EQ(TakeVerifiedDigest(Text(dir.Path() / "none.rhythmorapack")), "");
    RememberVerifiedFile(Text(pack), md5);
    RememberVerifiedFile(Text(pack), "");
    EXPECT_EQ(TakeVerifiedDigest(Text(pack)), "");
}

TEST_F(DrumPackTest, TheTestAdvancesByWholeBuffersOnly) {
    for (int64_t size : {int64_t{2} << 20, (int64_t{2} << 20) + 1}) {
        const fs::path pack = dir.Path() / ("big" + std::to_string(size) + ".rhythmorapack");
        WriteFile(pack, std::string(static_cast<size_t>(size), 'x'));
        WriteSideFile(pack);
        RecordingBar bar;
        ProgressReporter reporter;
        reporter.bar = &bar;
        // Not an archive: the test passes, then the opening fails.
        EXPECT_THROW(InstallRhythmoraPack(model, reporter, Text(pack), YString("Big"), true), YException);
        ASSERT_GE(bar.calls.size(), 3u) << size;
        EXPECT_EQ(bar.calls[0], "range 0.." + std::to_string(size - 1) + " at 0");
        EXPECT_EQ(bar.calls[1], "+1048576");
        EXPECT_EQ(bar.calls[2], "+1048576");
        EXPECT_EQ(bar.calls.size(), 3u) << size;
    }
}

// The factory folder is read from RhythmoraConfig.xml: before anything is written there it passes
// the check of a package's destination (never the home folder itself), and no entry of a pack may
// be a file of the manager's in a folder packs do go to (the user data folder).
TEST_F(DrumPackTest, TheFactoryFolderAndTheEntriesAreCheckedFirst) {
    const fs::path home = Ascii(GetSystemFolder(kSystemFolderHome));
    const fs::path groove = MakeDrumPack("Groove.rhythmorapack", false);
    PackBuilder builder(dir.Path() / "planted");
    builder.AddFile(builder.root, "kick.wav", "kick");
    builder.AddFile(builder.root, "RhythmoraConfig.xml", "<RhythmoraConfig Path=\"/\"/>");
    const fs::path planted = dir.Path() / "Planted.rhythmorapack";
    builder.Write(planted);
    struct Case {
        const char* what;
        fs::path folder;
        fs::path pack;
        fs::path refused;
    };
    const Case cases[] = {
        {"the home folder", home, groove, home},
        {"the manager's file in the user data folder", UserData(), planted, UserData() / "RhythmoraConfig.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveRhythmoraConfig(Text(c.folder));
        model.rhythmoraFactoryPath = Text(c.folder);  // as the window reads it
        const std::string config = ReadFile(Ascii(RhythmoraConfigPath()));
        veltrane::test::ExpectYException(
            [&] { InstallRhythmoraPack(model, ProgressReporter{}, Text(c.pack), YString("Pack"), false); },
            ("Error installing pack '" + c.pack.string() + "'.\n\nDestination " + c.refused.string() +
             " lies outside the folders the manager installs into.")
                .c_str(),
            YException::kInvalidArgument);
        EXPECT_FALSE(fs::exists(c.folder / "kick.wav"));
        EXPECT_FALSE(fs::exists(c.folder / "Kits"));
        EXPECT_EQ(ReadFile(Ascii(RhythmoraConfigPath())), config);
        EXPECT_FALSE(fs::exists(LogFolder() / (c.pack.filename().string() + ".xml")));
    }
}

TEST_F(DrumPackTest, AFailedExtractionRemovesWhatItCreated) {
    // Already there: a folder with a file of the user's, which must stay.
    WriteFile(drums / "Kits/mine.wav", "mine");
    PackBuilder builder(dir.Path() / "src");
    builder.AddFile(builder.root, "Kits/New/kick.wav", "kick");
    builder.AddFile(builder.root, "Loops/a.wav", "a");
    builder.AddFile(builder.root, "../escape.wav", "bad");  // refused: the extraction fails here
    const fs::path pack = dir.Path() / "Broken.rhythmorapack";
    builder.Write(pack);
    EXPECT_THROW(InstallRhythmoraPack(model, ProgressReporter{}, Text(pack), YString("Broken"), false), YException);
    EXPECT_FALSE(fs::exists(drums / "Kits/New"));
    EXPECT_FALSE(fs::exists(drums / "Loops"));
    EXPECT_FALSE(fs::exists(dir.Path() / "escape.wav"));
    EXPECT_EQ(ReadFile(drums / "Kits/mine.wav"), "mine");
    EXPECT_FALSE(fs::exists(LogFolder() / "Broken.rhythmorapack.xml"));
}

}  // namespace
