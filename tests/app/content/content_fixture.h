#pragma once
// For the content-pack tests: the catalogue state with the manager's boxes recorded, packs
// written as archives from a definition, and the data folders the installers use cleaned after
// each test (the folder table is the process's, below the app tests' root).

#include <filesystem>
#include <string>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/content/drum_pack.h"
#include "app/run/manager_download.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_settings.h"
#include "io/files/system_folders.h"
#include "io/streams/file_stream.h"
#include "io/streams/hash_stream.h"
#include "io/text/variant.h"
#include "tests/app/catalogue/catalogue_fixture.h"
#include "tests/support/text_helpers.h"
#include "xml/archive/archive.h"
#include "xml/archive/install_log.h"

using namespace veltrane;

namespace contenttest {

namespace fs = std::filesystem;
using veltrane::test::Ascii;
using veltrane::test::ReadFile;
using veltrane::test::WriteFile;

inline YString Text(const char* text) { return FromNative(std::string(text)); }
inline YString Text(const std::string& text) { return FromNative(text); }
inline YString Text(const fs::path& path) { return FromNative(path.string()); }

inline void SetText(YXmlNode& node, const char* name, const std::string& value) {
    YVariant v;
    v.SetText(FromNative(value));
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}
inline std::string Attribute(const YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, YHashedName::FromLiteral(name), YString("<none>"));
    return Ascii(out);
}
/// The "file" or "dir" texts of a log section, in order.
inline std::vector<std::string> Entries(const YXmlNode& section, const char* kind) {
    std::vector<std::string> out;
    for (YXmlNode* child = section.FirstChild(); child; child = child->NextSibling())
        if (Ascii(child->Name()) == kind) out.push_back(Ascii(child->Value().ToString()));
    return out;
}

/// Boxes recorded instead of shown; the folder pick answers `folder` when `pickFolder` is set.
class RecordingMessages : public ManagerMessages {
public:
    void ShowInformationOk(const YString& text) override { infos.push_back(Ascii(text)); }
    void ShowInformation(const YString& text) override { infos.push_back(Ascii(text)); }
    void ShowErrorMessage(const YString& text) override { errors.push_back(Ascii(text)); }
    bool AskQuestion(const YString&, bool yesIsDefault) override { return yesIsDefault; }
    void ShowReport(const YString& text, const YString& title) override {
        reports.push_back(Ascii(text));
        reportTitle = Ascii(title);
    }
    bool ChooseFolder(const YString& stateName, const YString& title, YString& chosen) override {
        ++folderPicks;
        pickState = Ascii(stateName);
        pickTitle = Ascii(title);
        if (!pickFolder) return false;
        chosen = Text(folder);
        return true;
    }

    std::vector<std::string> infos, errors, reports;
    std::string reportTitle, pickState, pickTitle;
    int folderPicks = 0;
    bool pickFolder = false;
    std::string folder;
};

/// A pack's definition: "file" elements carry their bytes from source files of their own.
class PackBuilder {
public:
    explicit PackBuilder(fs::path source) : source_(std::move(source)) {}

    YXmlNode& Section(const char* name) { return *root.GetOrAddSubItem(YString(name)); }
    YXmlNode& AddFile(YXmlNode& parent, const std::string& path, const std::string& bytes) {
        const fs::path src = source_ / std::to_string(next_++);
        WriteFile(src, bytes);
        YXmlNode& file = *parent.AddChild(YString("file"));
        SetText(file, "path", path);
        SetText(file, "srcpath", src.string());
        return file;
    }
    void AddDir(YXmlNode& parent, const std::string& path) { SetText(*parent.AddChild(YString("dir")), "path", path); }
    void Write(const fs::path& pack) {
        YFileStream out;
        out.Open(Text(pack), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(YString(), root, out, YArchive::SourceFiles(), 0);
    }

    YXmlNode root{YString("Definition")};

private:
    fs::path source_;
    int next_ = 0;
};

/// The MD5 of a file as lower-case hexadecimal text.
inline std::string FileMd5(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    YMd5Stream md5;
    md5.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    md5.Finish();
    uint8_t digest[16];
    md5.GetDigest(digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

/// Writes the ".md5" side file of a pack as the downloader does (digest, size, its own line).
inline void WriteSideFile(const fs::path& pack) {
    WriteFile(pack.string() + ".md5", FileMd5(pack) + "\n" + std::to_string(fs::file_size(pack)) + "\nserver\n");
}

class ContentTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Clean();
        model.messages = &messages;
        model.settingsPath = Text(dir.File("Settings.xml"));
        model.settings.SetName(YString("Settings"));
        drums = dir.Path() / "Drums";
        samples = dir.Path() / "Samples";
        SaveRhythmoraConfig(Text(drums));
        model.rhythmoraFactoryPath = Text(drums);
        GlobalGuiSettings().SetSampleRoot(Text(samples));
        // The content room keeps the sample root in the GUI settings; the model reads it there,
        // as the manager window's model does.
        model.sampleRootSource = [] { return GlobalGuiSettings().SampleRoot(); };
    }
    void TearDown() override {
        Clean();
        GlobalGuiSettings().SetSampleRoot(DefaultSampleRoot());
        ScopedLock hold(g_managerDownload.lock);
        g_managerDownload.statusText = YString();
        g_managerDownload.progress = 0;
        CatalogueTest::TearDown();
    }

    static fs::path UserData() { return fs::path(Ascii(GetSystemFolder(kSystemFolderUserData))); }
    static fs::path GlobalData() { return fs::path(Ascii(GetSystemFolder(kSystemFolderData))); }
    static fs::path LogFolder() { return fs::path(Ascii(GetInstalledProductsPath())); }

    /// What the installers leave in the data folders.
    static void Clean() {
        std::error_code ignored;
        for (const fs::path& base : {UserData(), GlobalData()}) {
            if (!fs::exists(base)) continue;
            for (const auto& entry : fs::directory_iterator(base)) {
                const std::string name = entry.path().filename().string();
                auto endsWith = [&name](const std::string& end) {
                    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
                };
                if (name == "InstalledProducts" || name == "RhythmoraConfig.xml" || name == "TonalithInstruments" ||
                    name == "Corvanta YXXX" || endsWith("Devices") || endsWith("presets") || endsWith("presetsbackup"))
                    fs::remove_all(entry.path(), ignored);
            }
        }
    }

    /// A content-pack record over a new "item" of the catalogue and its settings item.
    AddonItem& AddRecord(const char* name, const char* url) {
        YXmlNode& item = catalogue.AddContentPack(YString(name), YString(url));
        YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.settings, YString(name));
        auto* record = new AddonItem(&model, &item, &state);
        model.addons.Append_String(record);
        return *record;
    }

    /// A drum pack in the download folder with files "Kits/kick.wav" and "snare.wav".
    fs::path MakeDrumPack(const std::string& fileName, bool sideFile) {
        PackBuilder pack(dir.Path() / "src" / fileName);
        pack.AddFile(pack.root, "Kits/kick.wav", "kick");
        pack.AddFile(pack.root, "snare.wav", "snare");
        const fs::path path = dir.Path() / "packs" / fileName;
        fs::create_directories(path.parent_path());
        pack.Write(path);
        if (sideFile) WriteSideFile(path);
        return path;
    }

    /// The install log saved for a pack file name, loaded.
    bool LoadLog(const std::string& packFileName, YXmlNode& log) {
        const fs::path path = LogFolder() / (packFileName + ".xml");
        if (!fs::exists(path)) return false;
        log.LoadFile(Text(path));
        return true;
    }

    RecordingMessages messages;
    fs::path drums;
    fs::path samples;
};

}  // namespace contenttest
