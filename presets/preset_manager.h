#pragma once
// The preset manager that every editor with presets owns: its presets as one XML tree in memory
// and in a presets file in the user data folder. This holds the file names and paths, the cache
// stamp that lets a load skip an unchanged file, and the reload after the file was rewritten.
//
// Files (settings name Echo): the user file "Echo.presets" in the user data folder, its
// all-users twin of the same name in the all-users data folder, and the factory file
// "Echopresets.xml" in the user data folder. An explicit file replaces the user file and its
// twin and has no factory file. The tree's root element is named "Echopresets" in both cases.

#include <cstdint>

#include "core/text/ystring.h"
#include "core/time/date_time.h"
#include "xml/dom/xml_node.h"

class YPresetManager {
public:
    YPresetManager() = default;
    YPresetManager(const YPresetManager&) = delete;
    YPresetManager& operator=(const YPresetManager&) = delete;

    /// The explicit file's name part (after its last backslash, else its last slash), else the
    /// settings name followed by ".presets".
    void GetUserFileName(YString& out) const;
    /// The settings name followed by "presets.xml", explicit file or not.
    void GetFactoryFileName(YString& out) const;
    /// The explicit file for both flag values; else the user file name in the user data folder
    /// (flag off) or the all-users data folder (flag on). Nothing is copied or created.
    void GetUserFilePath(YString& out, bool allUsers) const;
    /// Empty with an explicit file, else the factory file name in the user data folder.
    void GetFactoryFilePath(YString& out) const;

    /// Records the current file's size (-1 when it cannot be opened) and last-write time (kept
    /// when it cannot be read). Does nothing while the manager is unbound.
    void StampFile();
    /// Reads the tree again from the user file into a fresh tree, compacts it (saving it when
    /// that changed something), marks the topmost element and stamps the file. When the file
    /// cannot be read, the tree keeps what it held. Does nothing while the manager is unbound.
    void ReloadPresets();

    /// True while an explicit file or a settings name is set.
    bool IsBound() const { return !explicitFile.IsEmpty() || !settingsName.IsEmpty(); }
    /// True when the stamp equals the current file's size and last-write time.
    bool StampMatchesFile() const;

    YString explicitFile;      // full path chosen by the owner; empty: the settings name rules
    YString settingsName;      // the name under which the owner keeps its presets
    YString currentFilePath;   // the file the tree was last loaded from
    YXmlNode presetTree;       // root element of the presets
    int64_t stampedSize = 0;   // -1 when the file could not be read at the last stamp
    YDateTime stampedTime;     // 1980-01-01 00:00:00 until the first stamp
};
