/*
 * Installs a product library from one archive: its presets are merged into the user's presets
 * file, its device and sample files are unpacked into two folders, and the result is logged. The
 * identifier in the archive decides both the presets file and the device folder, so it is tested
 * before it becomes part of a path. The order in InstallTonalithLibrary matters: the sample root
 * is settled first because later steps read it from the global settings, the targets are checked
 * next, and the commit comes after the last step that may refuse the library.
 */
#include "app/content/sound_library.h"

#include <memory>

#include "app/catalogue/manager_model.h"
#include "app/content/pack_extraction.h"
#include "xml/dom/save_xml_file.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "gui/window/gpu_settings.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/text/variant.h"
#include "presets/preset_manager.h"
#include "presets/preset_merge.h"
#include "xml/archive/archive.h"
#include "xml/archive/install_log.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace veltrane::inline app {

namespace {

const char* const kSampleRootQuestion =
    "<l1><cgreen>Sample root folder hasn't been selected yet, please do that now.</cgreen></l1><p><p>Sample root "
    "defines the main path for samples and sample banks. By placing all factory content in a single folder the "
    "plugin always knows where the data is, since these may be referenced from various places. It is recommended "
    "to use a high-speed SSD drive for this data for optimal performance.";

bool SameLibraryText(const YString& a, const YString& b) { return CompareTextNoCase(a, b) == 0; }

void SetLibraryText(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

void ShowStep(ProgressReporter& reporter, const char* step) {
    reporter.SetText(YString(step), false);
    if (reporter.window) reporter.window->SetRowText(0, YString(step), false);
}

}  // namespace

// The identifier becomes part of folder and file names, so separators and dots are refused:
// "My-Synth 2" passes, "../x" fails at its first character. The empty text is refused as well,
// since it would leave just the bare suffix as a name.
bool IsPlainProductId(const YString& id) {
    if (id.IsEmpty()) return false;
    for (int32_t i = 0; i < id.Length(); ++i) {
        const char16_t c = id.CharAt(i);
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ' ||
                           c == u'-' || c == u'_';
        if (!plain) return false;
    }
    return true;
}

void EnsureSampleRoot(ManagerModel& window) {
    if (!GlobalGuiSettings().SampleRoot().IsEmpty()) return;
    if (window.messages) window.messages->ShowInformation(YString(kSampleRootQuestion));
    YString folder;
    if (window.messages &&
        window.messages->ChooseFolder(YString("SampleRoot"), YString("Select sample root path"), folder) &&
        !folder.IsEmpty()) {
        try {
            GlobalGuiSettings().SetSampleRoot(folder);
            SaveGpuSettings(GlobalGuiSettings(), GpuSettingsPath());
        } catch (const YException& error) {
            window.messages->ShowErrorMessage(error.Message());
        }
        // Also reached after an error was shown: a root that could not be stored does not stop the
        // installation.
        return;
    }
    throw YException(YString("Sample root folder needs to be specified first."), YException::kInvalidArgument);
}

YString GetTonalithPresetPaths(const YString& productId, bool create) {
    if (!IsPlainProductId(productId))
        throw YException(YFormat("Product identifier \"{0}\" is not a plain name.").AddText(productId).text,
                         YException::kInvalidArgument);
    YString name;
    if (SameLibraryText(productId, YString("Tonalith"))) name = YString("TonalithInstruments");
    else if (SameLibraryText(productId, YString("YXXX"))) name = YString("Corvanta YXXX/ActivePresets");
    else name = YFormat("{0}Devices").AddText(productId).text;

    // The user's own folder wins; the all-users folder is only a source to copy from. After the
    // copy, the next call finds the user's folder right here and copies nothing.
    const YString user = YFile::NormalizePath(JoinPath(GetSystemFolder(kSystemFolderUserData), name));
    if (YFile::IsDirectory(user)) return user;
    const YString global = YFile::NormalizePath(JoinPath(GetSystemFolder(kSystemFolderData), name));
    if (YFile::IsDirectory(global)) {
        YFile::CopyRecursive(global, user);
        return user;
    }
    if (!create) return YString();
    YFile::CreatePathRecursive(user);
    return user;
}

void InstallTonalithLibrary(ManagerModel& window, YPresetManager* presets, const YString& packPath,
                            ProgressReporter reporter, const YString& packName) {
    static const YHashedName kPluginId = YHashedName::FromLiteral("PluginID");
    EnsureSampleRoot(window);
    YArchive archive;
    archive.Open(packPath);
    YString productId;
    archive.GetAttributeText(productId, kPluginId, YString("Tonalith"));
    // Comes before the presets file name is built, because that name takes the identifier without
    // a test of its own.
    const YString devicesFolder = GetTonalithPresetPaths(productId, true);  // refuses an identifier that is not plain
    const YString presetsFile = YModule::GetDataPath_File_User(YFormat("{0}presets").AddText(productId).text, false);
    // Before anything is written: the presets file and the folders that receive files.
    ContentTargets targets(window);
    // Only sections the archive has are checked, so a pack without samples does not depend on
    // where the sample root lies. The presets file is a single file and gets the entry check, not
    // the one for install folders.
    if (archive.FindSubItem(YString("Presets"))) targets.CheckEntry(presetsFile);
    if (archive.FindSubItem(YString("Devices"))) targets.CheckFolder(devicesFolder);
    if (archive.FindSubItem(YString("Samples"))) targets.CheckFolder(GlobalGuiSettings().SampleRoot());

    std::unique_ptr<YProgressWindowControl> progressWindow;
    if (!reporter.HasAnyTarget() && window.messages) {
        progressWindow = window.messages->OpenProgressWindow(YString("Installing presets"));
        // The reporter only borrows the window; progressWindow owns it and keeps it alive to the
        // end of the function. The reporter came by value, so the caller's copy is unchanged.
        reporter.window = progressWindow.get();
    }

    if (YXmlNode* section = archive.FindSubItem(YString("Presets"))) {
        // A fresh system has no presets file yet: the pack's presets start it.
        YXmlNode user(YString("Presets"));
        if (YFile::Exists(presetsFile)) user.LoadOwnFile(presetsFile);  // the user's own presets
        NormalisePresetNames(user);
        NormalisePresetNames(*section);
        MergePresetTrees(user, *section, 0, 0, false, false);
        user.SaveFile(presetsFile, true);
        if (presets) presets->LoadPresets();
    }

    // Declared before the extraction, which keeps pointers to its sections and may read them when
    // it is destroyed.
    YXmlNode log(YString("Installation"));
    SetLibraryText(log, "type", productId);
    SetLibraryText(log, "name", packName);
    // One object covers both sections, so a failure while unpacking samples also removes the
    // device files already made. The presets merged above are not part of this undo.
    PackExtraction extraction(targets);
    if (YXmlNode* section = archive.FindSubItem(YString("Devices"))) {
        ShowStep(reporter, "Installing devices");
        // Tonalith's devices keep their old section; other products name theirs in the log, so
        // that removal finds their own folder.
        const bool tonalith = SameLibraryText(productId, YString("Tonalith"));
        if (!tonalith) SetLibraryText(log, "PluginID", productId);
        YXmlNode* logSection = log.AddChild(YString(tonalith ? "Tonalith" : "Devices"));
        extraction.Extract(archive, devicesFolder, reporter, section, *logSection, true);
    }
    if (YXmlNode* section = archive.FindSubItem(YString("Samples"))) {
        ShowStep(reporter, "Installing samples");
        YXmlNode* logSection = log.AddChild(YString("Samples"));
        extraction.Extract(archive, GlobalGuiSettings().SampleRoot(), reporter, section, *logSection, false);
    }
    // A library that brings no presets and puts no file in place (another kind of archive under
    // a library's name) installed nothing: it fails, with no record to remove.
    bool installsAFile = archive.FindSubItem(YString("Presets")) != nullptr;
    // Stops at the first section with a file: an empty device section followed by a sample section
    // with one file is enough.
    for (YXmlNode* section = log.FirstChild(); section && !installsAFile; section = section->NextSibling())
        installsAFile = RecordsAFile(*section);
    // Thrown before the commit, so folders the extraction made go again.
    if (!installsAFile) throw YException(YString("The library holds nothing to install."), YException::kInvalidArgument);
    extraction.Commit();
    // The name comes from the pack's file, so installing a file of the same name again uses the
    // same log path.
    const YString logPath = JoinPathConfined(GetInstalledProductsPath(),
                                             YFormat("{0}.xml").AddText(GetFileName(packPath)).text, true);
    ExceptionGuard("Save installation log", [&] { SaveXmlFile(log, logPath, false); });
}

}  // namespace veltrane::inline app
