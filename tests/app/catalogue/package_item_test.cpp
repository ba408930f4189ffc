#include "app/catalogue/package_item.h"

#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/catalogue/record_fields.h"
#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/widget_xml.h"
#include "tests/app/catalogue/catalogue_fixture.h"
#include "tests/xml/xml_test_util.h"

using namespace veltrane;

namespace {

class PackageItemTest : public CatalogueTest {
protected:
    PackageItem Binaries(YXmlNode* state = nullptr) {
        YXmlNode& files = catalogue.AddPackage("VURAdozavu/binx64");
        return PackageItem(&model, &files, state, nullptr, "VURAdozavu_binx64", "PKG/VURAdozavu/binx64", "");
    }
};

TEST_F(PackageItemTest, ServerAndSideFilePaths) {
    YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.packageSettings, "VURAdozavu_binx64");
    widgetxml::SetText(state, "Version", "17.0.3");
    PackageItem package = Binaries(&state);
    EXPECT_EQ(package.selectedVersion, YString("17.0.3"));
    EXPECT_EQ(package.GetServerPath(), YString("/download/PKG/VURAdozavu/binx64/VURAdozavu_binx64_17.0.3.pkgy"));
    EXPECT_EQ(package.GetSecurityInfoPath(), YString("/download/PKG/VURAdozavu/binx64/VURAdozavu_binx64_17.0.3.pkgy.md5"));
    EXPECT_EQ(package.GetLocalFolder(false), YString("PKG/VURAdozavu/binx64"));
    EXPECT_EQ(package.GetLocalFolder(true), YString("Corvanta/PKG/VURAdozavu/binx64"));
    YString expected = model.state.DataFolder;
    expected.Append("/PKG/VURAdozavu/binx64/VURAdozavu_binx64_17.0.3.pkgy");
    EXPECT_EQ(package.LocalFilePath(), expected);
}

// The data folder is the model's: two models in one process keep their records in their own.
TEST_F(PackageItemTest, EachModelKeepsItsOwnDataFolder) {
    ManagerModel other;
    other.state.DataFolder = YString::FromLatin1(dir.File("other"));
    YXmlNode& files = catalogue.AddPackage("VURAdozavu/binx64");
    PackageItem mine(&model, &files, nullptr, nullptr, "VURAdozavu_binx64", "PKG/VURAdozavu/binx64", "");
    PackageItem theirs(&other, &files, nullptr, nullptr, "VURAdozavu_binx64", "PKG/VURAdozavu/binx64", "");
    const YString path = mine.LocalFilePath();
    YString prefix = model.state.DataFolder;
    prefix.Append("/PKG/VURAdozavu/binx64/");
    ASSERT_EQ(path.Substring(0, prefix.Length()), prefix);
    YString expected = other.state.DataFolder;
    expected.Append(path.Substring(model.state.DataFolder.Length(), path.Length()));
    EXPECT_EQ(theirs.LocalFilePath(), expected);
}

TEST_F(PackageItemTest, MapProgressStaysInsideTheShare) {
    struct Case {
        float done, total, start, end, expected;
    } cases[] = {
        {5, 10, 0.2f, 0.6f, 0.4f},
        {20, 10, 0.2f, 0.6f, 0.6f},
        {10, 10, 0.8f, 1.2f, 1.0f},
        {-5, 10, 0.2f, 0.6f, 0.2f},
    };
    PackageItem package = Binaries();
    for (const Case& c : cases) {
        package.progressStart = c.start;
        package.progressEnd = c.end;
        EXPECT_FLOAT_EQ(package.MapProgress(c.done, c.total), c.expected) << c.done << "/" << c.total;
    }
}

TEST_F(PackageItemTest, BinaryPackageNames) {
    struct Case {
        const char* name;
        bool binary;
    } cases[] = {{"VURAdozavu_binx64", true},
                 {"vuradozavu_BINX64", true},
                 {"VURAdozavuMac_bin", true},
                 {"VURAdozavu_binx64_old", false},
                 {"Presets_Standard", false}};
    YXmlNode& files = catalogue.AddPackage("x");
    for (const Case& c : cases) {
        PackageItem package(&model, &files, nullptr, nullptr, c.name, "x", "");
        EXPECT_EQ(package.IsBinaryPackage(), c.binary) << c.name;
    }
}

TEST_F(PackageItemTest, FlagsComeFromTheSettingsAndAreStoredBack) {
    YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.packageSettings, "VURAdozavu_binx64");
    widgetxml::SetInt8(state, "Download", 1);
    widgetxml::SetInt8(state, "Install", 1);
    widgetxml::SetInt8(state, "Uninstall", 1);
    PackageItem package = Binaries(&state);
    EXPECT_EQ(package.download, 1);
    EXPECT_EQ(package.install, 1);
    EXPECT_TRUE(package.IsUninstallRequested());
    EXPECT_EQ(package.progressEnd, 1.0f);
    EXPECT_TRUE(package.NeedsDownload());
    model.installationRunning = 1;
    EXPECT_FALSE(package.NeedsDownload());
    model.installationRunning = 0;

    package.MarkInstalled();
    EXPECT_EQ(widgetxml::Find(state, "Installed")->ToInt(), 1);
    EXPECT_EQ(widgetxml::Find(state, "Install")->ToInt(), 0);
    EXPECT_EQ(widgetxml::Find(state, "Uninstall")->ToInt(), 0);
    EXPECT_EQ(widgetxml::Find(state, "Version")->GetKind(), YVariant::kText);
    package.SetUninstall(true);
    EXPECT_EQ(widgetxml::Find(state, "Uninstall")->ToInt(), 1);
    EXPECT_EQ(package.installed, 1);
    package.SetUninstall(false);  // clears every flag
    EXPECT_EQ(widgetxml::Find(state, "Installed")->ToInt(), 0);
    package.BeginDownload();
    EXPECT_EQ(package.downloading, 1);
}

// The state is read in one walk: each field is what a search for its name gives, the first of
// names equal but for case, in whatever order the element holds them.
TEST_F(PackageItemTest, TheStateReadsTheFirstAttributeOfEachName) {
    YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.packageSettings, "VURAdozavu_binx64");
    const std::pair<const char*, const char*> attributes[] = {
        {"version", "17.0.3"}, {"Uninstall", "1"}, {"INSTALL", "1"}, {"Install", "0"},
        {"Other", "1"},        {"Installed", "1"}, {"Version", "2"}, {"Downloaded", "1"},
    };
    for (const auto& [name, value] : attributes)
        state.Attributes().Append(YXmlAttribute::CreateText(YString(name), YString(value)));
    PackageItem package = Binaries(&state);
    EXPECT_EQ(package.download, FlagAttribute(&state, "Download"));
    EXPECT_EQ(package.downloaded, 1);
    EXPECT_EQ(package.install, 1);
    EXPECT_EQ(package.installed, 1);
    EXPECT_EQ(package.uninstall, 1);
    EXPECT_EQ(package.selectedVersion, YString("17.0.3"));
    EXPECT_EQ(package.installedVersion, YString("17.0.3"));
    EXPECT_EQ(package.version, IntAttribute(&state, "Version", 1));
    PackageItem none = Binaries(nullptr);
    EXPECT_EQ(none.version, 1);
    EXPECT_TRUE(none.selectedVersion.IsEmpty());
}

TEST_F(PackageItemTest, DownloadedMeansTheFileAndItsSideFileArePresent) {
    PackageItem package = Binaries();
    package.selectedVersion = "17.0.3";
    const std::filesystem::path folder = dir.Path() / "data/PKG/VURAdozavu/binx64";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "VURAdozavu_binx64_17.0.3.pkgy") << "package";
    EXPECT_FALSE(package.IsDownloaded());
    std::ofstream(folder / "VURAdozavu_binx64_17.0.3.pkgy.md5") << "digest";
    EXPECT_TRUE(package.IsDownloaded());
    EXPECT_NE(Log().find("/PKG/VURAdozavu/binx64/VURAdozavu_binx64_17.0.3.pkgy | downloaded: 1\r\n"), std::string::npos);

    model.options.SilentMode = true;  // the stored flag, whatever is on disk
    package.downloaded = 0;
    EXPECT_FALSE(package.IsDownloaded());
}

TEST_F(PackageItemTest, APathCannotLeadOutOfThePackageStore) {
    PackageItem package = Binaries();
    package.path = "PKG/../..";
    EXPECT_THROW(package.LocalFilePath(), YException);
    EXPECT_THROW(package.IsDownloaded(), YException);
}

// The package file is named by what follows the last separator of the server path (a backslash
// before a slash), also when the name, the version or the folder holds one.
TEST_F(PackageItemTest, TheLocalFileIsNamedAfterTheServerPath) {
    struct Case {
        const char* path;
        const char* name;
        const char* version;
        const char* relative;  // below the data folder
    } cases[] = {
        {"PKG/VURAdozavu/binx64", "VURAdozavu_binx64", "17.0.3", "PKG/VURAdozavu/binx64/VURAdozavu_binx64_17.0.3.pkgy"},
        {"PKG", "Sub/Name", "1.0", "PKG/Name_1.0.pkgy"},
        {"PKG", "Name", "1/2", "PKG/2.pkgy"},
        {"PKG", "Na\\me", "1.0", "PKG/me_1.0.pkgy"},
        {"PKG", "Name", "1\\0", "PKG/0.pkgy"},
        {"P\\KG/Sub", "Name", "1.0", "P/KG/Sub/KG/Sub/Name_1.0.pkgy"},  // joined with a slash
        {"", "Name", "1.0", "Name_1.0.pkgy"},
    };
    for (const Case& c : cases) {
        PackageItem package = Binaries();
        package.path = c.path;
        package.name = c.name;
        package.selectedVersion = c.version;
        YString expected = model.state.DataFolder;
        expected.AppendChar(u'/');
        expected.Append(c.relative);
        YString actual;
        try {
            actual = package.LocalFilePath();
        } catch (const YException&) {
            actual = "refused";
        }
        EXPECT_EQ(actual, expected) << c.path << " " << c.name << " " << c.version;
    }
}

// The catalogue reader's check refuses exactly the records whose local file path is refused,
// whatever the folder, the name and the version hold.
TEST_F(PackageItemTest, TheReadersCheckRefusesWhatThePathRefuses) {
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* version;
    } cases[] = {
        {u"PKG/VURAdozavu/binx64", u"VURAdozavu_binx64", u"17.0.3"},
        {u"", u"c:x", u"1.0"},           // a drive
        {u"", u"c", u"1.0"},             // not one
        {u"PKG", u"c:x", u"1.0"},        // inside a folder
        {u"", u".", u"."},               // "._..pkgy" is a name
        {u"", u"..", u""},               // and so is ".._.pkgy"
        {u"", u"", u""},                 // and "_.pkgy"
        {u"PKG", u"Name", u""},          // "Name_.pkgy"
        {u"", u"c:x", u""},              // a drive without a version
        {u"PKG", u"N\u00e4me", u"1.0"},  // beyond ASCII: judged whole
        {u"PKG", u"Na\x01me", u"1.0"},
        {u"PKG", u"Sub/..", u"1.0"},
        {u"PKG", u"../../x", u"1.0"},
        {u"PKG", u"Name", u"../../1"},
        {u"PKG", u"Na\\..\\..\\me", u"1.0"},
        {u"PKG\\..\\..", u"Name", u"1.0"},
        {u"PKG/..", u"Name", u"1.0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        PackageItem package = Binaries();
        package.path = YString::FromUtf16(c.path);
        package.name = YString::FromUtf16(c.name);
        package.selectedVersion = YString::FromUtf16(c.version);
        bool pathRefused = false, checkRefused = false;
        try {
            package.LocalFilePath();
        } catch (const YException&) {
            pathRefused = true;
        }
        try {
            package.CheckLocalFilePath();
        } catch (const YException&) {
            checkRefused = true;
        }
        EXPECT_EQ(checkRefused, pathRefused) << "case " << i;
    }
    // The same for texts that borrow their bytes.
    PackageItem package = Binaries();
    package.path = "";
    package.name = "c:x";
    EXPECT_THROW(package.LocalFilePath(), YException);
    EXPECT_THROW(package.CheckLocalFilePath(), YException);
    package.name = "cx";
    EXPECT_NO_THROW(package.CheckLocalFilePath());
}

// The state is written in one walk over the settings element: the same element as the state
// set attribute by attribute, whatever the element held and in whatever order.
TEST_F(PackageItemTest, StoringTheStateSetsWhatSettingEachAttributeSets) {
    // The binary form, which tells a number from its text too.
    const auto text = [](const YXmlNode& node) {
        YMemoryStream stream;
        node.SaveYbx(stream, false);
        return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
    };
    const std::vector<std::vector<std::pair<const char*, const char*>>> starts = {
        {},
        {{"name", "p"}},
        {{"name", "p"},
         {"Download", "1"},
         {"Downloaded", "1"},
         {"Install", "1"},
         {"Installed", "1"},
         {"Uninstall", "1"},
         {"Version", "2.0"}},
        {{"version", "2.0"}, {"INSTALLED", "0"}, {"extra", "e"}, {"download", "x"}, {"Download", "7"}},
        {{"Uninstall", "0"}, {"Install", "1"}, {"name", "p"}},
    };
    for (const auto& start : starts) {
        YXmlNode stored(YString("item")), set(YString("item"));
        xmltest::AppendTexts(stored, start);
        xmltest::AppendTexts(set, start);
        PackageItem package = Binaries(&stored);
        package.download = 1;
        package.downloaded = 0;
        package.install = 1;
        package.installed = 1;
        package.uninstall = 0;
        package.selectedVersion = YString("3.1");
        package.installedVersion = YString();
        package.StoreState();
        const RecordStateNames& names = StateNames();
        widgetxml::SetInt8(set, names.download, 1);
        widgetxml::SetInt8(set, names.downloaded, 0);
        widgetxml::SetInt8(set, names.install, 1);
        widgetxml::SetInt8(set, names.installed, 1);
        widgetxml::SetInt8(set, names.uninstall, 0);
        widgetxml::SetText(set, names.version, YString("3.1"));
        EXPECT_EQ(text(stored), text(set)) << start.size();
        // Stored again unchanged, and with the version the files keep.
        package.StoreState();
        EXPECT_EQ(text(stored), text(set)) << start.size();
        package.installedVersion = YString("2.5");
        package.StoreState();
        widgetxml::SetText(set, names.version, YString("2.5"));
        EXPECT_EQ(text(stored), text(set)) << start.size();
    }
}

}  // namespace
