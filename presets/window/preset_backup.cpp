#include "presets/window/preset_backup.h"

#include "core/exception.h"

YArray<YString> ListPresetFiles(const YString&) { YException::NotImplemented("ListPresetFiles"); }
PresetBackupResult WritePresetBackup(const YString&, const YString&) { YException::NotImplemented("WritePresetBackup"); }
PresetRestoreResult RestorePresetBackup(const YString&, const YString&) { YException::NotImplemented("RestorePresetBackup"); }
YString AdjustFactoryPresetName(const YString&) { YException::NotImplemented("AdjustFactoryPresetName"); }
void RunPresetBackup(PresetWindow&) { YException::NotImplemented("RunPresetBackup"); }
void RunPresetRestore(PresetWindow&) { YException::NotImplemented("RunPresetRestore"); }
