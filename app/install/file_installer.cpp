#include "app/install/file_installer.h"

#include "app/install/file_items.h"
#include "app/install/installation_engine.h"
#include "app/install/link_guard.h"
#include "app/install/staged_run.h"
#include "app/run/manager_log.h"
#include "core/base/array.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

const YHashedName& Key(int which) {
    static const YHashedName keys[] = {
        YHashedName::FromLiteral("rewritable"), YHashedName::FromLiteral("uninstall"), YHashedName::FromLiteral("path"),
        YHashedName::FromLiteral("name"),       YHashedName::FromLiteral("op"),
    };
    return keys[which];
}
enum { kRewritable, kUninstall, kPath, kName, kOp };

// A flag attribute: set when its integer value is not 0; the default when it is missing.
bool Flag(YXmlNode& element, int key, bool byDefault) {
    if (!element.HasAttribute(Key(key))) return byDefault;
    return element.GetAttribute().ToInt() != 0;
}

// The names the alias table maps, for detection without the "MB" postfix.
struct Alias {
    const char* enabled;
    const char* sought;
};
constexpr Alias kAliases[] = {{"YBalvenLX", "YBalven"}, {"YCordisZ", "YCordis"}, {"YTarvoQ", "YTarvo"}};

// Whether the item at `target` belongs to the enabled items. Only the part of the target below
// the run's destination is searched, so a user or folder name above it enables nothing.
bool DetectItem(InstallationEngine& engine, const InstallOptions& options, const YString& root, const YString& target) {
    if (!options.detectItems) return true;
    const int32_t below = root.Length() + 1;  // past the destination and its separator
    for (const YString& name : engine.enabledItems) {
        if (target.Find(SoughtName(name, options.detectPostfix, options.noMBPostfix), below) >= below) return true;
    }
    return false;
}

// `makerFolder`: the user data folder, whose preset files of old versions move into it.
void Walk(InstallationEngine& engine, const YString& destination, YXmlNode& element, bool inheritRewritable,
          InstallOptions& options, const YString& root, const YString& makerFolder);

// A "dir" item: created, walked and removed, or flattened into its parent with ignoreSubDirs.
void WalkDirectory(InstallationEngine& engine, const YString& destination, YXmlNode& item, const YString& target,
                   const YString& name, const YString& op, bool enabled, bool rewritable, InstallOptions& options,
                   const YString& root, const YString& makerFolder) {
    const uint8_t saved = options.ignoreSubDirs;
    if (saved) {
        WriteToLog("    IgnoreSubDirs active");
        if (name.Find(".", 0) < 0) {
            Walk(engine, destination, item, rewritable, options, root, makerFolder);
            return;
        }
        options.ignoreSubDirs = 0;  // a bundle-like folder keeps its level and its whole tree
    }
    try {
        bool remove = false;
        if (!options.uninstall && SameNoCase(op, "create")) {
            LogCat("    Creating directory ", target);
            if (enabled) {
                CreateFolderWithRetries(engine, target);
            } else {
                WriteToLog("    Omitting because disabled");
            }
        }
        LogCat("    processing subobjects of ", target);
        Walk(engine, target, item, rewritable, options, root, makerFolder);
        if (options.uninstall) {
            if (engine.SilentRun()) {
                if (LogIsOpen())
                    WriteToLog(YFormat("deleting directory {0} ({1} of {2})")
                                   .AddText(target)
                                   .AddInt(engine.filesDone)
                                   .AddInt(engine.totalFiles)
                                   .text);
            } else {
                ShowItemProgress(engine, "Uninstalling ", target);
            }
            remove = true;
        } else {
            remove = SameNoCase(op, "delete");
        }
        if (remove) {
            LogCat("    Deleting directory ", target);
            // After the files inside are gone; a folder that still holds anything stays.
            engine.staged->NoteDeletion(target, StagedRun::Removal::kEmptyFolder);
        }
    } catch (...) {
        options.ignoreSubDirs = saved;
        throw;
    }
    options.ignoreSubDirs = saved;
}

void Walk(InstallationEngine& engine, const YString& destination, YXmlNode& element, bool inheritRewritable,
          InstallOptions& options, const YString& root, const YString& makerFolder) {
    const bool rewritable = inheritRewritable && Flag(element, kRewritable, true);
    if (options.uninstall && (!Flag(element, kUninstall, true) || !rewritable)) return;

    for (YXmlNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        const YString kind = child->Name();
        const bool isFile = SameNoCase(kind, "file");
        if (!isFile && !SameNoCase(kind, "dir")) continue;

        YString name = child->GetRequiredAttribute(Key(kName)).ToString();
        if (name.IsEmpty()) name = GetFileName(element.GetRequiredAttribute(Key(kPath)).ToString());
        if (options.extensionSources.Count() > 0) {
            const YString extension = GetFileExtension(name);
            for (int32_t i = 0; i < options.extensionSources.Count(); ++i) {
                if (!SameNoCase(extension, options.extensionSources[i])) continue;
                name = ChangeFileExtension(name, options.extensionTargets[i]);
                break;
            }
        }
        const YString target = JoinPathConfined(destination, name, true);
        const bool enabled = DetectItem(engine, options, root, target);
        const bool legacy = !makerFolder.IsEmpty() && SameNoCase(destination, makerFolder);
        if (legacy) MoveLegacyPresetFiles(destination);
        // In a folder this run made, only the run's own part files stand: nothing to look at.
        const bool fresh = !legacy && engine.staged->MadeFolder(destination) && !engine.staged->MadeFolder(target);
        // Uninstalling, nothing changes on disk before the commit: each folder is listed once.
        LinkGuard& links = engine.staged->Links();
        bool usersOwn = false;
        const bool exists = !fresh && (options.uninstall && !legacy ? links.CheckListed(root, target, &usersOwn)
                                                                    : links.Check(root, target, &usersOwn));
        engine.fileBytes = 0;
        engine.fileDoneBytes = 0;
        const YString op = child->GetRequiredAttribute(Key(kOp)).ToString();
        LogCat(isFile ? "FILE \"" : "DIRECTORY \"", target, "\" operation ", op);

        if (!isFile) {
            WalkDirectory(engine, destination, *child, target, name, op, enabled, rewritable, options, root, makerFolder);
            continue;
        }
        FileItem item{child, target, name, enabled, rewritable, &root, exists, usersOwn};
        if (options.uninstall || SameNoCase(op, "delete")) {
            DeleteFileItem(engine, options, item);
        } else if (SameNoCase(op, "create") || SameNoCase(op, "update")) {
            InstallFileItem(engine, options, std::move(item));
        }
    }
}

}  // namespace

YString SoughtName(const YString& name, const YString& postfix, bool noMBPostfix) {
    YString candidate = name;
    candidate.Append(postfix);
    if (!noMBPostfix) return candidate;
    YString sought = candidate;
    const int32_t n = candidate.Length();
    if (n >= 2 && candidate[n - 2] == u'M' && candidate[n - 1] == u'B') sought = candidate.Substring(0, n - 2);
    for (const Alias& alias : kAliases)
        if (SameNoCase(candidate, YString(alias.enabled))) sought = YString(alias.sought);
    return sought;
}

void FileInstaller(InstallationEngine& engine, YString destination, YXmlNode& element, bool inheritRewritable,
                   InstallOptions& options) {
    Walk(engine, destination, element, inheritRewritable, options, destination, GetSystemFolder(kSystemFolderUserData));
}

void FileInstallerService::InstallFiles(InstallationEngine& engine, const YString& destination, YXmlNode& component,
                                        bool rewritable, const InstallOptions& options) {
    InstallOptions own = options;  // the walk switches ignoreSubDirs for bundle folders
    FileInstaller(engine, destination, component, rewritable, own);
}

void MoveLegacyPresetFiles(const YString& destination) {
    const YString parent = GetDirectoryPart(destination);
    YArray<YString> names;
    QuietGuard("Move preset files", [&] { YFile::AddToFileList(false, true, parent, parent, false, names, nullptr); });
    // A file moves only where nothing stands yet, so an installed file is never overwritten; a
    // link neither moves nor is followed out of the destination.
    LinkGuard links;
    const auto movable = [&](const YString& from, const YString& to) {
        if (YFile::Exists(to)) return false;
        if (!YFile::IsLink(from) && links.IsInside(destination, to)) return true;
        LogCat("    Not moving ", from, " because of a link");
        return false;
    };
    const auto move = [&](const YString& from, const YString& to) {
        if (movable(from, to)) YFile::Move(from, to);
    };
    for (int32_t i = 0; i < names.Count(); ++i) {
        const YString& f = names[i];
        if (f.IsEmpty()) continue;
        const bool brand = f[0] == u'y' || f[0] == u'Y';
        if (brand && (f.FindNoCase("presets.xml", 1) >= 1 || f.FindNoCase("presets.active", 1) >= 1))
            QuietGuard("Move preset files", [&] { move(JoinPath(parent, f), JoinPath(destination, f)); });
        if (SameNoCase(f, "StepSequencepresets.xml"))
            QuietGuard("Move preset files", [&] { move(JoinPath(parent, f), JoinPath(destination, Cat("Y", f))); });
    }
    for (const char* folder : {"YTexturedStyles", "Corvanta IR"}) {
        const YString from = JoinPath(parent, folder);
        const YString to = JoinPath(destination, folder);
        QuietGuard("Move standard folder", [&] {
            if (!YFile::Exists(from) || !movable(from, to)) return;
            YFile::CopyRecursive(from, to);
            YFile::RemoveTree(from);
        });
    }
}

}  // namespace veltrane::inline app
