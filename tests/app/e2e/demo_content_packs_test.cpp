// The content packs of the demo catalogue end to end, through the window as a user takes them:
// "Download & Install" on the tile of the drum pack "Demo Kit" and its removal with "Uninstall
// addons", and "Install all" when one pack of the catalogue cannot be installed.
#include <string>

#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "tests/app/e2e/demo_fixture.h"
#include "tests/support/test_site.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

using namespace demotest;

class DemoContentPacks : public DemoEndToEnd {
protected:
    fs::path Samples() const { return root.Path() / "programs/Rhythmora/Demo Kit"; }
    fs::path Records() const { return Home() / ".local/share/Corvanta/InstalledProducts"; }
};

TEST_F(DemoContentPacks, DemoKitIsInstalledFromItsTileAndRemovedWithUninstallAddons) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-install", root.Path()));
    EXPECT_TRUE(Has(report, "Demo Kit installed (tile: Installed version 1)")) << report;
    EXPECT_EQ(Tree(Samples()), (std::set<std::string>{"Hat.wav", "Kick.wav", "Snare.wav"}));
    EXPECT_EQ(veltrane::test::ReadFile(Samples() / "Kick.wav"), "Demo sample placeholder Demo Kit/Kick.wav\n");
    EXPECT_EQ(Tree(Records()), std::set<std::string>{"DemoKit.rhythmorapack.xml"});
    EXPECT_TRUE(Has(Log(), "Installation of Demo Kit addon finished successfully.")) << Log();

    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-uninstall", root.Path()));
    EXPECT_TRUE(Has(report, "list \"Uninstall addons\": ticked Demo Kit | clicked Ok")) << report;
    EXPECT_TRUE(Has(report, "Demo Kit uninstalled")) << report;
    EXPECT_FALSE(fs::exists(Samples()));
    EXPECT_EQ(Tree(Records()), std::set<std::string>{});
    EXPECT_TRUE(Has(Log(), "Uninstallation of Demo Kit completed successfully.")) << Log();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// The sound-design library from its tile: its devices go into the instrument's folder and its
// samples below the sample root (by default "Samples" in the program files).
TEST_F(DemoContentPacks, TheSoundDesignLibraryIsInstalledFromItsTile) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("library-install", root.Path()));
    EXPECT_TRUE(Has(report, "Demo Strings installed (tile: Installed version 1)")) << report;
    EXPECT_EQ(Tree(root.Path() / "programs/Samples"),
              (std::set<std::string>{"Demo Strings/Cello.wav", "Demo Strings/Viola.wav"}));
    EXPECT_EQ(veltrane::test::ReadFile(Home() / ".local/share/Corvanta/TonalithInstruments/Demo Strings/Cello.tdev"),
              "Demo library placeholder Demo Strings/Cello.tdev\n");
    EXPECT_EQ(Tree(Records()), std::set<std::string>{"DemoStrings.yproduct.xml"});
    EXPECT_TRUE(Has(Log(), "Installation of Demo Strings addon finished successfully.")) << Log();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

/// Writes a drum pack "Broken Kit" in the nested layout that packages use (its file below a
/// "dir" element, without the "path" that pack extraction needs), with a side file that matches.
void WriteNestedPack(const fs::path& pack, const fs::path& work) {
    veltrane::test::WriteFile(work / "Broken Kit/Kick.wav", "Broken sample placeholder\n");
    YXmlNode root(YString("Component"));
    YXmlNode& folder = *root.AddChild(YString("dir"));
    YVariant text;
    text.SetText(YString("Broken Kit"));
    folder.SetAttribute(YHashedName::FromLiteral("name"), text);
    YXmlNode& file = *folder.AddChild(YString("file"));
    text.SetText(YString("Broken Kit/Kick.wav"));
    file.SetAttribute(YHashedName::FromLiteral("path"), text);
    {
        YFileStream out;
        out.Open(FromNative(pack.string()), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(FromNative(work.string()), root, out, YArchive::SourceFiles(), 0);
        out.Close();
    }
    const std::string bytes = veltrane::test::ReadFile(pack);
    const std::vector<std::string> digests = veltrane::test::BlockDigests(bytes);
    ASSERT_EQ(digests.size(), 1u);
    veltrane::test::WriteFile(pack.string() + ".md5",
                              digests[0] + "\n" + std::to_string(bytes.size()) + "\n\n" + digests[0] + "\n");
}

// "Install all" on a catalogue whose first pack cannot be extracted: Demo Kit after it installs,
// and the run ends naming the broken pack in a box, on its tile, in the status line and the log;
// nothing of the broken pack is left.
TEST_F(DemoContentPacks, InstallAllWithOneBadPackEndsNamingIt) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const fs::path copy = root.Path() / "served";
    fs::copy(Generation("gen1"), copy, fs::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(WriteNestedPack(copy / "download/content/BrokenKit.rhythmorapack", root.Path() / "work"));
    const fs::path products = copy / "download/PRODUCTSX.xml";
    std::string list = veltrane::test::ReadFile(products);
    const size_t at = list.find("\t<item name=\"Demo Kit\"");
    ASSERT_NE(at, std::string::npos) << list;
    list.insert(at,
                "\t<item name=\"Broken Kit\" url=\"/download/content/BrokenKit.rhythmorapack\" "
                "www=\"https://example.invalid/\" image=\"/download/content/DemoKit.png\"/>\n");
    veltrane::test::WriteFile(products, list);
    server->SetRoot(copy.string());

    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-install-all", root.Path()));
    EXPECT_TRUE(Has(report, "box: Question Do you really want to download and install all available addons?")) << report;
    EXPECT_TRUE(Has(report, "tile Demo Kit: Installed version 1")) << report;
    EXPECT_TRUE(Has(report, "tile Demo Strings: Installed version 1")) << report;
    EXPECT_TRUE(Has(report, "tile Broken Kit: Installation failed")) << report;
    EXPECT_TRUE(Has(report, "status line: Installation of Broken Kit addon failed.")) << report;
    // The box and the log name the pack, its file and the entry without a path.
    EXPECT_TRUE(Has(report, "box: Error These addons could not be installed:")) << report;
    const std::string failure =
        "Broken Kit: Error installing pack '" + (Home() / "Downloads/Corvanta/BrokenKit.rhythmorapack").string() +
        "'.\n\nCould not find required attribute (path) of entry 1 (\"dir\" named \"Broken Kit\").";
    EXPECT_TRUE(Has(Log(), "Installation of Broken Kit addon failed.\n" + failure)) << Log();
    EXPECT_EQ(Tree(Samples()), (std::set<std::string>{"Hat.wav", "Kick.wav", "Snare.wav"}));
    EXPECT_FALSE(fs::exists(root.Path() / "programs/Rhythmora/Broken Kit"));
    EXPECT_EQ(Tree(Records()), (std::set<std::string>{"DemoKit.rhythmorapack.xml", "DemoStrings.yproduct.xml"}));
    EXPECT_EQ(Leftovers(root.Path()), "");
}

}  // namespace
