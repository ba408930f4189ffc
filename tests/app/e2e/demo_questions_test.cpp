// The questions a run asks in the window, end to end on both catalogue shapes: a plug-in file the
// run cannot write (Cancel ends the whole run; a question closed without a button is asked again)
// and the installations of the previous generation (the question names only what Yes removes).
#include <sys/stat.h>

#include <map>
#include <string>

#include "tests/app/e2e/demo_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using namespace demotest;

class DemoQuestions : public DemoShapes {
protected:
    /// Runs a window step that installs every shown plug-in while DemoKeys.so cannot be written.
    Outcome WhileDemoKeysIsLocked(const std::string& step) {
        return Window(step, root.Path(), {}, {"--locked", Vst("DemoKeys").string()});
    }
    /// The "Installed" attribute SettingsPackage.xml holds for the package: "1", "0" or "(none)".
    std::string PackageRecorded(const std::string& name) const {
        const std::map<std::string, std::string> records = InstalledRecords(DataFolder() / "SettingsPackage.xml");
        const auto found = records.find(name);
        return found == records.end() ? "(none)" : found->second;
    }
};

// Cancel on the question about DemoKeys.so: that package rolls back and the run ends there. No
// package after it is installed (the kernel and the presets follow the plug-ins), and the
// packages before it stay installed and recorded, as their files are.
TEST_P(DemoQuestions, CancelOnALockedFileEndsTheWholeRun) {
    WhileDemoKeysIsLocked("locked-cancel");
    EXPECT_TRUE(Has(report, "Could not rewrite file " + Vst("DemoKeys").string())) << report;
    EXPECT_TRUE(Has(report, "| Cancel -> 3")) << report;
    EXPECT_TRUE(Has(report, "questions asked: 1")) << report;
    EXPECT_TRUE(Has(report, "box: Error ")) << report;
    EXPECT_TRUE(Has(report, "Installation has been cancelled")) << report;
    EXPECT_FALSE(Has(report, "finished successfully")) << report;
    EXPECT_TRUE(Has(Log(), "    File could NOT been created. Terminating.")) << Log();
    EXPECT_TRUE(Has(Log(), "The installation was cancelled: the remaining packages are skipped.")) << Log();
    EXPECT_FALSE(fs::exists(Vst("DemoKeys")));
    EXPECT_FALSE(fs::exists(Vst3("DemoKeys")));
    EXPECT_EQ(Tree(Maker()), std::set<std::string>{});
    for (const char* package : {"KernelAVX2", "KernelGeneric", "FactoryPresets"})
        EXPECT_NE(PackageRecorded(package), "1") << package;
    if (shape == Shape::kBinaries) {
        ExpectNoPluginFiles();
        EXPECT_NE(PackageRecorded("VURAdozavu_binx64"), "1");
        EXPECT_NE(PackageRecorded("VURAdozavu_UserPresets"), "1");
    } else {
        for (const char* name : {"DemoEcho", "DemoChorus"}) {
            EXPECT_EQ(veltrane::test::ReadFile(Vst(name)), std::string("Demo plug-in placeholder: ") + name + " 1.0\n");
            EXPECT_TRUE(fs::exists(Vst3(name))) << name;
            EXPECT_EQ(PackageRecorded(name), "1") << name;
            EXPECT_EQ(PackageRecorded(std::string(name) + "VST3"), "1") << name;
        }
        for (const char* package : {"DemoKeys", "DemoKeysVST3"}) EXPECT_NE(PackageRecorded(package), "1") << package;
    }
    EXPECT_TRUE(Has(report, "tile DemoKeys: ")) << report;
    EXPECT_FALSE(Has(report, "tile DemoKeys: Installed")) << report;
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// The question closed without a button (the window manager's close, Alt+F4) is asked again, and
// nothing is cancelled; Try again, once the file can be written, installs it and the run ends well.
TEST_P(DemoQuestions, AQuestionClosedWithoutAButtonIsAskedAgain) {
    WhileDemoKeysIsLocked("locked-closed");
    EXPECT_TRUE(Has(report, "| closed without a button")) << report;
    EXPECT_TRUE(Has(report, "questions asked: 2")) << report;
    EXPECT_TRUE(Has(report, "| Try again -> 1")) << report;
    EXPECT_TRUE(Has(report, "box: Information Install/change of selected plugins finished successfully.")) << report;
    EXPECT_FALSE(Has(Log(), "Terminating.")) << Log();
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoKeys")), "Demo plug-in placeholder: DemoKeys 1.0\n");
    EXPECT_TRUE(fs::exists(Vst3("DemoKeys")));
    EXPECT_NE(Kernel(), "");
    EXPECT_TRUE(Has(report, "tile DemoKeys: Installed")) << report;
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// Two installations of the previous generation: OldEcho's folder is the one the uninstall registry
// names, OldChorus's is not named there. The question names only OldEcho and says why OldChorus
// stays; after Yes OldEcho's setup runs with "/uninstall", and the next action asks nothing.
TEST_P(DemoQuestions, ThePreviousInstallationQuestionNamesOnlyWhatYesRemoves) {
    const fs::path served = ServeCopy("gen1");
    const fs::path definitionPath = served / "YInstallerDefinition.ybx";
    YXmlNode definition;
    LoadManagerDocument(definition, FromNative(definitionPath.string()));
    for (const char* product : {"Corvanta OldEcho", "Corvanta OldChorus"})
        definition.AddChild(YString("uninstall"))->Value().SetText(YString(product));
    definition.SaveFile(FromNative(definitionPath.string()), true);

    const fs::path programs = root.Path() / "programs/Corvanta";
    const auto plant = [&](const std::string& product) {
        const fs::path folder = programs / product;
        veltrane::test::WriteFile(folder / "setup.state", "");
        // The old setup notes its arguments and takes its installation away.
        veltrane::test::WriteFile(
            folder / "setup.exe",
            "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/ran\"\nrm -f \"$(dirname \"$0\")/setup.state\"\n");
        fs::permissions(folder / "setup.exe", fs::perms::owner_all);
        return folder;
    };
    const fs::path echo = plant("Corvanta OldEcho");
    const fs::path chorus = plant("Corvanta OldChorus");
    veltrane::test::WriteFile(root.Path() / "config/veltrane/registry.xml",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<registry><key name=\"HKEY_LOCAL_MACHINE\">"
                              "<key name=\"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\">"
                              "<key name=\"Corvanta OldEcho\"><value name=\"UninstallString\">" +
                                  (echo / "uninstall.exe").string() + "</value></key></key></key></registry>\n");

    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("install-again", root.Path()));
    const std::string stays = "Corvanta OldChorus stays installed: the uninstall registry does not name its folder " +
                              chorus.string() + ", so its setup is not run.";
    const std::vector<std::string> asked = ReportLines("question: ");
    ASSERT_EQ(asked.size(), 1u) << report;
    EXPECT_TRUE(Has(asked[0],
                    "YVeltrane needs to uninstall the following software from your computer. Corvanta "
                    "OldEcho " +
                        stays + " Do you want to proceed?"))
        << asked[0];
    EXPECT_FALSE(Has(asked[0], "Corvanta OldChorus Do you")) << asked[0];
    EXPECT_EQ(veltrane::test::ReadFile(echo / "ran"), "/uninstall\n");
    EXPECT_FALSE(fs::exists(chorus / "ran"));
    EXPECT_TRUE(fs::exists(chorus / "setup.state"));
    EXPECT_TRUE(Has(report, "second INSTALL / CHANGE ended")) << report;
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.0\n");
}

INSTANTIATE_TEST_SUITE_P(Shapes, DemoQuestions, ::testing::Values(Shape::kBinaries, Shape::kPerPlugin), ShapeParamName);

}  // namespace
