#include "presets/window/preset_exchange_files.h"

#include "core/exception.h"

void ExportPresetFolder(const YXmlNode&, const YString&) { YException::NotImplemented("ExportPresetFolder"); }
void LoadPresetFolderFile(const YString&, YXmlNode&) { YException::NotImplemented("LoadPresetFolderFile"); }
void AddTextToPresetInfo(YXmlNode&, const YString&) { YException::NotImplemented("AddTextToPresetInfo"); }
int32_t ReplaceFolderContents(YXmlNode&, const YXmlNode&) { YException::NotImplemented("ReplaceFolderContents"); }
int32_t AddImportedPresets(YXmlNode&, YXmlNode&) { YException::NotImplemented("AddImportedPresets"); }
int32_t ImportAllPresetFiles(YXmlNode&, const YString&, const std::function<void(const YException&)>&) {
    YException::NotImplemented("ImportAllPresetFiles");
}
void RunExportFolder(PresetWindow&) { YException::NotImplemented("RunExportFolder"); }
void RunImportFolder(PresetWindow&) { YException::NotImplemented("RunImportFolder"); }
void RunImportAllFiles(PresetWindow&) { YException::NotImplemented("RunImportAllFiles"); }
