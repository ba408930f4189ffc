#pragma once
// The dialog step with which a control's SavePreset asks for a new preset's name and information.
// The preset library installs the real dialog; until one is installed a preset that must ask is
// not saved.

#include <atomic>
#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YControl;

class YPresetNameEditor {
public:
    virtual ~YPresetNameEditor() = default;
    /// Asks for the name and information of the new preset (proposing `suggestedName`) and writes
    /// "name" and "info" into the element; false when the user cancelled. GUI thread.
    virtual bool EditPresetNameAndInfo(YXmlNode& element, int32_t presetCount, YControl* window,
                                       const YString& suggestedName) = 0;
};

namespace presetnameeditor {
inline std::atomic<YPresetNameEditor*>& Slot() {
    static std::atomic<YPresetNameEditor*> editor{nullptr};
    return editor;
}
}  // namespace presetnameeditor

/// Installs the editor (borrowed; null removes it). Any thread.
inline void SetPresetNameEditor(YPresetNameEditor* editor) { presetnameeditor::Slot().store(editor); }
inline YPresetNameEditor* GetPresetNameEditor() { return presetnameeditor::Slot().load(); }

}  // namespace veltrane::inline gui
