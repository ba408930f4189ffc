/*
 * Adapts a preset manager to the store interface of the styles. Setup binds the manager to a set
 * and then writes the shipped schemes if the set has no file yet; loading, copying and the preset
 * bar go through the same manager. Its load and randomize events both come out as the store's own
 * PresetLoaded.
 */
#include "presets/style_preset_store.h"

#include "core/base/exception.h"
#include "gui/control/control.h"
#include "io/files/file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

PresetManagerStyleStore::PresetManagerStyleStore() {
    manager_.PresetLoaded.Connect(this, &PresetManagerStyleStore::OnManagerLoaded);
    manager_.SettingsRandomized.Connect(this, &PresetManagerStyleStore::OnManagerLoaded);
}

// Disconnects while manager_ still exists, as members are destroyed after this body.
PresetManagerStyleStore::~PresetManagerStyleStore() { DisconnectAll(); }

void PresetManagerStyleStore::Setup(YPresetOwner* owner, const YString& presetSet) {
    manager_.Setup(owner, presetSet, editor_, YString());
    // Must follow the manager's Setup, since the function returns at once for an unbound manager.
    ExceptionGuard("Style colour schemes", [this] { WriteStyleFactoryPresets(manager_); });
}

void PresetManagerStyleStore::LoadPresets() { manager_.LoadPresets(); }

void PresetManagerStyleStore::CopyPresetByIndex(int32_t index, YXmlNode& node) {
    manager_.LoadPresets();
    // The preset passes through a node of its own, so removing its "name" cannot remove one the
    // caller's node already had.
    YXmlNode preset;
    manager_.CopyRootPreset(index, preset);
    preset.RemoveAttribute(YHashedName::FromLiteral("name"));
    node.Merge(preset);
}

void PresetManagerStyleStore::CreatePresetBar(YControl& parent, int32_t showName, int32_t alternativeClick, int32_t random,
                                              int32_t browse) {
    // Kept twice: manager_.editor serves a manager already set up, editor_ is what a later Setup
    // passes on.
    editor_ = &parent;
    manager_.editor = &parent;
    manager_.CreatePresetBar(&parent, showName, alternativeClick != 0, random != 0, browse != 0);
}

YControl* PresetManagerStyleStore::PresetWindow() { return manager_.presetWindow.get(); }

void PresetManagerStyleStore::OnManagerLoaded(YEventArgs24&) {
    YEventArgs24 record;
    // Listeners get the store as the sender, not the manager inside it.
    record.sender = static_cast<YStylePresetStore*>(this);
    PresetLoaded.ExecuteImmediately(record);
}

void WriteStyleFactoryPresets(const YPresetManager& manager) {
    if (!manager.IsBound() || !manager.presetFile.IsEmpty()) return;
    YString factory, user, twin;
    manager.GetFactoryFilePath(factory);
    manager.GetUserFilePath(user, false);
    manager.GetUserFilePath(twin, true);
    if (YFile::Exists(factory) || YFile::Exists(user) || YFile::Exists(twin)) return;
    YString rootName(manager.presetSetName);
    rootName.Append(YString("presets"));
    YXmlNode tree(rootName);
    // A set without shipped schemes leaves here, so no empty factory file is created.
    if (!StyleFactoryPresets(manager.presetSetName, tree)) return;
    tree.SaveFile(factory, false);
}

void InstallStylePresetStore() {
    SetStylePresetStoreFactory([] { return std::make_unique<PresetManagerStyleStore>(); });
}

}  // namespace veltrane::inline presets
