#include "app/manager/previous_installation.h"

#include <string>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/path_variables.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "platform/file_system.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

bool SameNameNoCase(const YString& a, const char* b) { return CompareTextNoCase(a, YString(b)) == 0; }

// A product name must name one folder: no separators, no steps.
bool IsPlainName(const YString& name) {
    if (name.IsEmpty() || name == YString(".") || name == YString("..")) return false;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name.CharAt(i);
        if (c == u'/' || c == u'\\' || c == 0) return false;
    }
    return true;
}

void LogException(const YException& error) {
    YString line("  Exception ");
    line.Append(error.Message());
    WriteToLog(line);
}

void DeleteFontCache(const char* fileName) {
    const YString cache = JoinPath(GetSystemFolder(kSystemFolderUserData), YString(fileName));
    if (!YFile::Exists(cache)) return;
    try {
        YFile::RemoveTree(cache);
    } catch (const YException& error) {
        LogException(error);
    }
}

// The path with its links and steps resolved when it exists, else as normalised.
YString Resolved(const YString& path) {
    const std::string native = ToNative(YFile::NormalizePath(path));
    std::string resolved;
    if (veltrane::platform::ResolvePath(native, resolved) == 0) return FromNative(resolved);
    return FromNative(native);
}

bool HasStep(const YString& path) {
    YArray<YString> parts;
    YString normal = YFile::NormalizePath(path);
    normal.SplitText("/", parts);
    for (const YString& part : parts)
        if (part == YString(".") || part == YString("..")) return true;
    return false;
}

bool IsSharedDataFolder(const YString& name) {
    static const char* const kFolders[] = {"DATA", "FONTS", "SYSTEM", "Corvanta YXXX", "TonalithInstruments",
                                           "tmp",  "Menu"};
    const YString suffix("Devices");
    if (name.Length() >= suffix.Length() &&
        CompareTextNoCase(name.Substring(name.Length() - suffix.Length(), suffix.Length()), suffix) == 0)
        return true;
    for (const char* folder : kFolders)
        if (SameNameNoCase(name, folder)) return true;
    return false;
}

bool IsSharedDataFile(const YString& name) {
    const YString extension = GetFileExtension(name);
    return SameNameNoCase(extension, "presets") || SameNameNoCase(extension, "devices") ||
           SameNameNoCase(extension, "YTemplate");
}

void RemoveQuietly(const YString& path) {
    try {
        YFile::RemoveTree(path);
    } catch (const YException&) {
        // quiet: what cannot be removed stays, and the caller goes on
    }
}

}  // namespace

bool MayRemoveInstallationFolder(const ManagerModel& window, const YString& folder) {
    if (folder.IsEmpty() || HasStep(folder)) return false;
    if (SameNameNoCase(GetFileName(YFile::NormalizePath(folder)), "Audio Plugins")) return false;
    YArray<YString> kept = window.InstallRoots();  // home, program-files, plug-in and data folders among them
    kept.Append_String(window.state.DataFolder);
    const YString target = Resolved(folder);
    for (const YString& path : kept) {
        if (path.IsEmpty()) continue;
        if (LiesInFolder(Resolved(path), target)) return false;
    }
    return true;
}

void RemovePreviousSharedData() {
    const YString base = GetSystemFolder(kSystemFolderData);
    YArray<YString> entries;
    YFile::AddToFileList(true, true, YString(), base, false, entries, nullptr);
    for (const YString& entry : entries) {
        const YString name = GetFileName(entry);
        if (YFile::IsDirectory(entry)) {
            if (IsSharedDataFolder(name)) {
                RemoveQuietly(entry);
            } else if (SameNameNoCase(name, "LIB") && !YFile::IsLink(entry)) {
                // A linked LIB is someone else's folder: its files are not ours to clear.
                YArray<YString> inside;
                YFile::AddToFileList(true, true, YString(), entry, false, inside, nullptr);
                for (const YString& item : inside)
                    if (!SameNameNoCase(GetFileName(item), "YVeltrane.exe")) RemoveQuietly(item);
            }
        } else if (IsSharedDataFile(name)) {
            RemoveQuietly(entry);
        }
    }
}

void FindPreviousInstallations(const ManagerModel& window, YArray<YString>& names, YArray<YString>& folders) {
    YXmlChildIterator elements;
    elements.InitNamed(window.definition, YString("uninstall"));
    while (elements.Next()) {
        const YString name = elements.Current()->Value().ToString();
        if (!IsPlainName(name)) {
            WriteToLog(YFormat("Previous installation \"{0}\" skipped: not a product name.").AddText(name).text);
            continue;
        }
        try {
            folders.Append_String(YFile::GetSoftwareInstallationPath(name));
        } catch (const YException&) {
            continue;  // not installed
        }
        names.Append_String(name);
    }
}

bool RemovePreviousInstallation(ManagerModel& window, uint8_t& repair) {
    YArray<YString> names;
    YArray<YString> folders;
    FindPreviousInstallations(window, names, folders);

    if (repair) {
        DeleteFontCache("SystemFonts11.cache");
        DeleteFontCache("SystemFonts11all.cache");
    }
    if (names.Count() == 0) {
        WriteToLog("\nNo previous version <v17 of installation found.\n");
        return false;
    }
    WriteToLog("\nPrevious <v17 installation have been found, uninstalling ...\n");

    if (window.options.SilentMode) {
        repair = 1;
        RemovePreviousSharedData();
        for (const YString& folder : folders) {
            if (folder.FindNoCase(YString("Audio Plugins"), 0) < 0) continue;
            if (!MayRemoveInstallationFolder(window, folder)) {
                WriteToLog(
                    YFormat("Folder {0} is not deleted: it is or holds a folder the manager keeps.").AddText(folder).text);
                continue;
            }
            YString trying("Trying to delete folder ");
            trying.Append(folder);
            trying.Append(" ... ");
            WriteToLog(trying);
            try {
                YFile::RemoveTree(folder);
            } catch (const YException&) {
                continue;
            }
            YString done(folder);
            done.Append(" folder deleted successfully.");
            WriteToLog(done);
        }
        WriteToLog(YString());
        return false;
    }

    // Only the setup in the folder the registry names for the product is run: the question names
    // those products alone, and says which stay and why.
    YArray<YString> removed;
    YArray<YString> setups;
    YString staying;
    for (int32_t i = 0; i < names.Count(); ++i) {
        YString registered;
        try {
            registered = YFile::GetRegisteredInstallationFolder(names[i]);
        } catch (const YException&) {
            // quiet: no entry is the usual answer, and the refusal below is logged
        }
        if (registered.IsEmpty() || registered != YFile::NormalizePath(folders[i])) {
            const YString reason = YFormat(
                                       "{0} stays installed: the uninstall registry does not name its folder {1}, "
                                       "so its setup is not run.")
                                       .AddText(names[i])
                                       .AddText(folders[i])
                                       .text;
            WriteToLog(reason);
            staying.Append("\n");
            staying.Append(reason);
            continue;
        }
        removed.Append_String(names[i]);
        setups.Append_String(JoinPath(folders[i], YString("setup.exe")));
    }
    if (removed.Count() == 0) return false;  // nothing Yes would remove: no question

    YString question(ProductName);
    question.Append(" needs to uninstall the following software from your computer.\n\n");
    question.Append(removed.Join_Strings(YString("\n")));
    if (!staying.IsEmpty()) {
        question.Append("\n");
        question.Append(staying);
    }
    question.Append("\n\nDo you want to proceed?");
    const bool proceed = window.messages ? window.messages->AskQuestion(question, true) : true;
    if (!proceed) return true;
    repair = 1;
    YArray<YString> arguments;
    arguments.Append_String(YString("/uninstall"));
    for (const YString& setup : setups) {
        try {
            YFile::Execute(setup, &arguments, YString(), true, false);
        } catch (const YException& e) {
            ReportSwallowed("Run previous setup", e);
        }
    }
    return false;
}

}  // namespace veltrane::inline app
