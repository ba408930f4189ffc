#include "presets/preset_manager.h"

#include <utility>

#include "core/exception.h"
#include "io/files/file.h"
#include "presets/preset_file.h"
#include "xml/module/module.h"

namespace {

YString Joined(const YString& a, const char* b) {
    YString out(a);
    out.Append(YString(b));
    return out;
}

// Moves the loaded tree into the manager's root without copying the presets.
void TakeOver(YXmlNode& tree, YXmlNode& loaded) {
    tree.Clear();
    tree.SetName(loaded.Name());
    tree.Value() = std::move(loaded.Value());
    tree.Attributes().AppendAll(loaded.Attributes());
    while (YXmlNode* child = loaded.FirstChild()) {
        loaded.RemoveChild(child, true);
        tree.AppendChild(child);
    }
}

}  // namespace

void YPresetManager::GetUserFileName(YString& out) const {
    if (explicitFile.IsEmpty()) {
        out = Joined(settingsName, ".presets");
        return;
    }
    int32_t cut = -1;
    for (char16_t separator : {u'\\', u'/'}) {
        for (int32_t i = explicitFile.Length() - 1; i >= 0 && cut < 0; --i)
            if (explicitFile[i] == separator) cut = i;
        if (cut >= 0) break;
    }
    out = explicitFile.Substring(cut + 1, explicitFile.Length());
}

void YPresetManager::GetFactoryFileName(YString& out) const { out = Joined(settingsName, "presets.xml"); }

void YPresetManager::GetUserFilePath(YString& out, bool allUsers) const {
    if (!explicitFile.IsEmpty()) {
        out = explicitFile;
        return;
    }
    YString name;
    GetUserFileName(name);
    out = allUsers ? YModule::GetDataPath_File_Global(name) : YModule::GetDataPath_File_User(name, false);
}

void YPresetManager::GetFactoryFilePath(YString& out) const {
    if (!explicitFile.IsEmpty()) {
        out = YString();
        return;
    }
    YString name;
    GetFactoryFileName(name);
    out = YModule::GetDataPath_File_User(name, false);
}

void YPresetManager::StampFile() {
    if (!IsBound()) return;
    ExceptionGuard("LoadXML test cache", [&] {
        stampedSize = YFile::GetFileSize(currentFilePath);
        YDateTime written = stampedTime;
        YFile::GetFileTime(currentFilePath, nullptr, &written, nullptr);
        stampedTime = written;
    });
}

bool YPresetManager::StampMatchesFile() const {
    if (YFile::GetFileSize(currentFilePath) != stampedSize) return false;
    YDateTime written;
    if (!ExceptionGuard("LoadXML test cache", [&] { YFile::GetFileTime(currentFilePath, nullptr, &written, nullptr); }))
        return false;
    return YDateTime::Compare(written, stampedTime) == 0;
}

void YPresetManager::ReloadPresets() {
    if (!IsBound()) return;
    GetUserFilePath(currentFilePath, false);
    // A fresh tree, so that a file that cannot be read leaves the presets as they were.
    YXmlNode fresh(Joined(settingsName, "presets"));
    bool loaded = false;
    try {
        fresh.LoadFile(currentFilePath);
        loaded = true;
    } catch (const YException&) {
    }
    if (loaded) {
        TakeOver(presetTree, fresh);
        if (CompactPresetTree(presetTree) > 0)
            ExceptionGuard("YPresetManager::ReloadPresets", [&] { presetTree.SaveFile(currentFilePath, false); });
    }
    presetTree.SetMarks(static_cast<uint8_t>(presetTree.Marks() | 1));
    StampFile();
}
