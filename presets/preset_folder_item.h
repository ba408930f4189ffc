#pragma once
// An item of the presets window's folder tree: one "Directory" element of the preset tree (the
// root item stands for the tree's root), named after the folder's "Name". GUI thread.

#include "core/text/ystring.h"
#include "gui/widgets/lists/tree_control.h"

class YXmlNode;

class PresetFolderItem : public YTreeItem {
public:
    /// Enabled, open, with a check box (0x34); an empty caption of its own.
    PresetFolderItem() { flags = kDefaultFlags; }

    /// Makes the folder this item's and builds an item for every "Directory" child, at any depth,
    /// children sorted by name (case ignored, stable). Unless "SecretFeatures" is on, folders
    /// named "Randomizer" or "Randomizer Multi" are left out at every depth. A folder without
    /// "Name" throws the XML node's YException (the items built so far stay).
    void Build(YXmlNode& element);

    YString name;               // the folder's "Name"; the key of saved states
    YXmlNode* folder = nullptr; // the element shown; not owned
};
