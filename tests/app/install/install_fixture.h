#pragma once
// A package on disk for the installation engine: a component document whose "file" elements
// carry the bytes, written as an archive and opened; a stand-in file installer that stages every
// file of the tree (the real one has its own tests); and a snapshot of a folder tree.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/catalogue/manager_model.h"
#include "app/install/installation_engine.h"
#include "app/install/staged_run.h"
#include "core/path.h"
#include "core/progress_port.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "io/text/variant.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"
#include "xml/archive/archive.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace enginetest {

inline YHashedName Name(const char* name) {
    YHashedName hashed;
    hashed.Set(YString(name));
    return hashed;
}

inline void SetText(YXmlNode& node, const char* name, const std::string& value) {
    YVariant v;
    v.SetText(FromNative(value));
    node.SetAttribute(Name(name), v);
}

inline void SetInt(YXmlNode& node, const char* name, int64_t value) {
    YVariant v;
    v.SetInt64(value);
    node.SetAttribute(Name(name), v);
}

/// Stages the component's "file" items below the destination by their "path"; uninstalling,
/// notes their deletion.
class StagingInstaller : public FileInstallerPort {
public:
    int calls = 0;
    std::vector<std::string> destinations;
    std::vector<InstallOptions> options;
    void InstallFiles(InstallationEngine& engine, const YString& destination, YXmlNode& component, bool,
                      const InstallOptions& options) override {
        ++calls;
        destinations.push_back(ToNative(destination));
        this->options.push_back(options);
        std::vector<YXmlNode*> files;
        component.CollectSubItems(YString("file"), files);
        for (YXmlNode* file : files) {
            YString relative;
            file->GetAttributeText(relative, Name("path"), YString());
            const YString target = JoinPathConfined(destination, relative, true);
            if (options.uninstall) {
                engine.staged->NoteDeletion(target);
                continue;
            }
            YString op;
            file->GetAttributeText(op, Name("op"), YString());
            if (CompareTextNoCase(op, YString("create")) != 0 && CompareTextNoCase(op, YString("update")) != 0) continue;
            engine.staged->CreateFolders(GetDirectoryPart(target));
            engine.doneBytes += engine.staged->WriteFilePart(*engine.archive, *file, target, engine.progress);
            ++engine.filesDone;
        }
    }
};

/// Files in and below a folder with their bytes (folders as "<dir>").
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    if (!std::filesystem::exists(root)) return tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        tree[relative] = entry.is_directory() ? std::string("<dir>") : veltrane::test::ReadFile(entry.path());
    }
    return tree;
}

inline bool HasPartFile(const std::filesystem::path& root) {
    if (!std::filesystem::exists(root)) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (StagedRun::IsPartFileName(FromNative(entry.path().string()))) return true;
    return false;
}

/// A temp root the model accepts as a plug-in folder, a package source folder and an engine.
struct InstallSite {
    veltrane::test::TempDir dir;
    std::filesystem::path root = dir.Path() / "plugins";
    std::filesystem::path source = dir.Path() / "src";
    std::filesystem::path package = dir.Path() / "package.arc";
    ManagerModel model;
    StagingInstaller installer;
    InstallationEngine engine;
    YXmlNode component{YString("Component")};
    YArchive archive;

    InstallSite() {
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(source);
        model.vst64PluginsPath = FromNative(root.string());
        engine.model = &model;
        engine.fileInstaller = &installer;
        engine.packagePath = FromNative(package.string());
        SetInt(component, "enabled", 1);
        SetText(component, "currentpath", (root / "Main").string());
    }

    YString Dest(const std::string& name) const { return FromNative((root / name).string()); }

    YXmlNode& AddFile(YXmlNode& parent, const std::string& path, const std::string& bytes, const char* op = "create") {
        veltrane::test::WriteFile(source / path, bytes);
        YXmlNode* file = parent.AddChild(YString("file"));
        SetText(*file, "path", path);
        SetText(*file, "name", std::filesystem::path(path).filename().string());
        SetText(*file, "op", op);
        return *file;
    }

    /// Writes the archive, opens it and gives each file its size back (the writer sets it).
    void Pack() {
        YFileStream out;
        out.Open(FromNative(package.string()), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(FromNative(source.string()), component, out, YArchive::SourceFiles(), 0);
        out.Close();
        archive.Open(FromNative(package.string()));
    }

    /// The packed definition is the document the engine carries out.
    void Run(bool uninstall = false, ProgressReporter* progress = nullptr) {
        engine.Run(archive, archive, nullptr, progress, uninstall, YArray<YString>());
    }
};

}  // namespace enginetest
