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
    if (presetFile.IsEmpty()) {
        out = Joined(presetSetName, ".presets");
        return;
    }
    int32_t cut = -1;
    for (char16_t separator : {u'\\', u'/'}) {
        for (int32_t i = presetFile.Length() - 1; i >= 0 && cut < 0; --i)
            if (presetFile[i] == separator) cut = i;
        if (cut >= 0) break;
    }
    out = presetFile.Substring(cut + 1, presetFile.Length());
}

void YPresetManager::GetFactoryFileName(YString& out) const { out = Joined(presetSetName, "presets.xml"); }

void YPresetManager::GetUserFilePath(YString& out, bool allUsers) const {
    if (!presetFile.IsEmpty()) {
        out = presetFile;
        return;
    }
    YString name;
    GetUserFileName(name);
    out = allUsers ? YModule::GetDataPath_File_Global(name) : YModule::GetDataPath_File_User(name, false);
}

void YPresetManager::GetFactoryFilePath(YString& out) const {
    if (!presetFile.IsEmpty()) {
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
        presetFileSize = YFile::GetFileSize(presetFilePath);
        YDateTime written = presetFileTime;
        YFile::GetFileTime(presetFilePath, nullptr, &written, nullptr);
        presetFileTime = written;
    });
}

bool YPresetManager::StampMatchesFile() const {
    if (YFile::GetFileSize(presetFilePath) != presetFileSize) return false;
    YDateTime written;
    if (!ExceptionGuard("LoadXML test cache", [&] { YFile::GetFileTime(presetFilePath, nullptr, &written, nullptr); }))
        return false;
    return YDateTime::Compare(written, presetFileTime) == 0;
}

void YPresetManager::ReloadPresets() {
    if (!IsBound()) return;
    GetUserFilePath(presetFilePath, false);
    // A fresh tree, so that a file that cannot be read leaves the presets as they were.
    YXmlNode fresh(Joined(presetSetName, "presets"));
    bool loaded = false;
    try {
        fresh.LoadFile(presetFilePath);
        loaded = true;
    } catch (const YException&) {
    }
    if (loaded) {
        TakeOver(presetTree, fresh);
        if (CompactPresetTree(presetTree) > 0)
            ExceptionGuard("YPresetManager::ReloadPresets", [&] { presetTree.SaveFile(presetFilePath, false); });
    }
    presetTree.SetMarks(static_cast<uint8_t>(presetTree.Marks() | 1));
    StampFile();
}

// ---- Not yet built ----
YPresetManager::YPresetManager() : title(YString("Presets")) {}
YPresetManager::~YPresetManager() = default;
void YPresetManager::DeleteWindow(YControl*) {}
void YPresetManager::Setup(PresetOwner*, const YString&, YControl*, const YString&) { YException::NotImplemented("YPresetManager::Setup"); }
void YPresetManager::Setup(YControl*, const YString&, YControl*, const YString&) { YException::NotImplemented("YPresetManager::Setup"); }
void YPresetManager::LoadPresets() { YException::NotImplemented("YPresetManager::LoadPresets"); }
void YPresetManager::WritePresetFile() { YException::NotImplemented("YPresetManager::WritePresetFile"); }
void YPresetManager::CollectPresets(const YXmlNode&, std::vector<YXmlNode*>&, bool) const { YException::NotImplemented("YPresetManager::CollectPresets"); }
int32_t YPresetManager::FindPresetIndex(const YXmlNode&, const std::vector<YXmlNode*>&, const YString&) const { YException::NotImplemented("YPresetManager::FindPresetIndex"); }
YString YPresetManager::GetPresetPath(const YXmlNode&, const std::vector<YXmlNode*>&) const { YException::NotImplemented("YPresetManager::GetPresetPath"); }
bool YPresetManager::ApplyPreset(YXmlNode&, YControl*) { YException::NotImplemented("YPresetManager::ApplyPreset"); }
void YPresetManager::GetPresetSettings(const YXmlNode&, YXmlNode&) const { YException::NotImplemented("YPresetManager::GetPresetSettings"); }
void YPresetManager::CopySharedAttributes(const YXmlNode&, YXmlNode&) { YException::NotImplemented("YPresetManager::CopySharedAttributes"); }
bool YPresetManager::StepPreset(YControl*, int32_t) { YException::NotImplemented("YPresetManager::StepPreset"); }
bool YPresetManager::LoadRandomPreset(YControl*) { YException::NotImplemented("YPresetManager::LoadRandomPreset"); }
bool YPresetManager::SaveCurrentPreset(YControl*) { YException::NotImplemented("YPresetManager::SaveCurrentPreset"); }
YString YPresetManager::CreatePreset(YControl*, const YString&) { YException::NotImplemented("YPresetManager::CreatePreset"); }
bool YPresetManager::AddPreset(YControl*, const YString&) { YException::NotImplemented("YPresetManager::AddPreset"); }
YMenu* YPresetManager::ShowPresetMenu(YControl*, bool) { YException::NotImplemented("YPresetManager::ShowPresetMenu"); }
void YPresetManager::OnPresetMenuChoice(YEventArgs24&) { YException::NotImplemented("YPresetManager::OnPresetMenuChoice"); }
YXmlNode* YPresetManager::FindRootPreset(int32_t) { YException::NotImplemented("YPresetManager::FindRootPreset"); }
void YPresetManager::CopyRootPreset(int32_t, YXmlNode&) { YException::NotImplemented("YPresetManager::CopyRootPreset"); }
void YPresetManager::ShowPresetsWindow(YControl*, bool) { YException::NotImplemented("YPresetManager::ShowPresetsWindow"); }
void YPresetManager::ClosePresetsWindow() {}
void YPresetManager::UpdatePresetButton() {}
bool YPresetManager::OnPresetsClick(YControl*) { YException::NotImplemented("YPresetManager::OnPresetsClick"); }
void YPresetManager::RandomizeSettings(YControl*) { YException::NotImplemented("YPresetManager::RandomizeSettings"); }
