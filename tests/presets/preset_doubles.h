#pragma once
// Doubles of the preset tests: an owner that records what the manager hands it, a manager
// fixture on a preset set of its own in the test root, and services that record their calls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/base/exception.h"
#include "gui/widgets/menus/menu_item.h"
#include "io/files/system_folders.h"
#include "presets/preset_manager.h"
#include "presets/preset_services.h"
#include "tests/presets/preset_test_util.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace presettest {

/// Loads record the preset's "name" (and keep a copy of the node); saves write "v" = settings.
class RecordingOwner : public PresetOwner {
public:
    bool SupportsCompressedPresets() override { return expand; }
    bool GetPresetName(YXmlNode* preset, YCaptionRef& caption) override {
        YString name;
        preset->GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
        caption = YCaptionRef(name, 24);
        return true;
    }
    bool SavePreset(YXmlNode* preset, int32_t count, YControl*, bool quiet, const YString& name) override {
        saveCounts.push_back(count);
        saveQuiet.push_back(quiet);
        saveNames.push_back(veltrane::test::Ascii(name));
        savedElementHadCompressed = preset->HasAttribute(YHashedName::FromLiteral("compressed"));
        savedElementChildren = preset->ChildCount();
        if (throwOnSave) throw YException(YString("owner failed"), 0);
        if (!acceptSave) return false;
        preset->SetAttribute(YHashedName::FromLiteral("v"), Text(settings.c_str()));
        return true;
    }
    bool LoadPreset(YXmlNode* preset, YControl*) override {
        YXmlNode* top = preset;
        while (top->Parent() != nullptr) top = top->Parent();
        marked.push_back((top->Marks() & 1) != 0);
        loads.push_back(Attr(*preset, "name"));
        last.Assign(*preset);
        if (throwOnLoad) throw YException(YString("bad settings"), 0);
        return acceptLoad;
    }
    void OnRandomized() override {}

    bool expand = false;
    bool acceptSave = true;
    bool acceptLoad = true;
    bool throwOnSave = false;
    bool throwOnLoad = false;
    std::string settings = "new";
    std::vector<int32_t> saveCounts;
    std::vector<bool> saveQuiet;
    std::vector<std::string> saveNames;
    bool savedElementHadCompressed = false;
    int32_t savedElementChildren = -1;
    std::vector<bool> marked;
    std::vector<std::string> loads;
    YXmlNode last;
};

/// A preset with a name (nullptr: none) and settings "v".
inline YXmlNode* AddPreset(YXmlNode& folder, const char* name, const char* v = "x") {
    YXmlNode* preset = folder.AddChild(YString("preset"));
    if (name != nullptr) preset->SetAttribute(YHashedName::FromLiteral("name"), Text(name));
    preset->SetAttribute(YHashedName::FromLiteral("v"), Text(v));
    return preset;
}

inline YXmlNode* AddFolder(YXmlNode& folder, const char* name) {
    YXmlNode* sub = folder.AddChild(YString("Directory"));
    sub->SetAttribute(YHashedName::FromLiteral("Name"), Text(name));
    return sub;
}

/// A manager bound to a preset set of its own (removed again at the end) with a recording owner.
class ManagerFixture {
public:
    ManagerFixture() {
        const char* root = std::getenv("VELTRANE_ROOT");
        bound = root != nullptr && *root != 0;
        name = "Set" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (bound) manager.Setup(&owner, YString(name.c_str()), nullptr, YString());
    }
    ~ManagerFixture() {
        std::error_code ignored;
        for (int folder : {0, 1})
            for (const char* suffix : {".presets", "presets.xml", ".presets.unreadable"})
                std::filesystem::remove(veltrane::test::Ascii(GetSystemFolder(folder)) + "/" + name + suffix, ignored);
    }
    std::string UserPath() const {
        YString path;
        manager.GetUserFilePath(path, false);
        return veltrane::test::Ascii(path);
    }
    /// Writes the tree as the user file (or the factory file).
    void WriteFile(const YXmlNode& tree, bool factory = false) {
        YString path;
        if (factory) manager.GetFactoryFilePath(path);
        else manager.GetUserFilePath(path, false);
        tree.SaveFile(path, false);
    }
    void SetCurrent(const char* path) { manager.currentPreset->path = YString(path); }

    bool bound = false;
    std::string name;
    RecordingOwner owner;
    YPresetManager manager;
};

/// Records the editor services the manager calls; caption rows are real menu rows.
class RecordingServices : public PresetManagerServices {
public:
    RecordingServices() { SetPresetManagerServices(this); }
    ~RecordingServices() override { SetPresetManagerServices(nullptr); }
    void UpdatePresetButton(YPresetManager&) override { ++buttonUpdates; }
    bool OnPresetsClick(YPresetManager&, YControl*) override { return ++clicks, true; }
    std::unique_ptr<YMenuItem> MenuItemCaptionValue(const YCaptionRef& caption, int64_t value) override {
        (void)caption;
        rowValues.push_back(value);
        return std::make_unique<YMenuItem>(YString("row"), -1, value);
    }
    int32_t buttonUpdates = 0;
    int32_t clicks = 0;
    std::vector<int64_t> rowValues;
};

}  // namespace presettest
