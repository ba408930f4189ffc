#pragma once
// YCheckBox ("checkbox"): a caption with a box that is unchecked, checked or, for a three-state
// box, in a third state. The state lives in a YCell, so the box can show and change a byte of
// another object. Boxes may form a YRadioGroup, in which the last changed member is checked.
// GUI thread.

#include <cstdint>
#include <vector>

#include "gui/widgets/basic/cell.h"
#include "gui/widgets/basic/static.h"

namespace veltrane::inline gui {

class YCheckBox;

class YRadioGroup {
public:
    /// Appends the box; a box added to a group with a checked member is unchecked, a checked box
    /// added to a group without one becomes its checked member.
    void Add(YCheckBox& box);
    void FreeStorage() { members.clear(), members.shrink_to_fit(); }

    std::vector<YCheckBox*> members;  // borrowed
    YCheckBox* checked = nullptr;
};

class YCheckBox : public YStatic {
public:
    enum Options : uint8_t { kRadioButton = 0x01, kThreeState = 0x02 };

    /// Binds the state to the cell; a state above 2 is normalised (0x80 and above to 1, else
    /// 2) and becomes the default state.
    YCheckBox(YControl* parent, const YString& name, const YCaptionRef& caption, YCell state = YCell());

    /// "threestate", "default", "check", "radiobutton".
    void ReadXml(YXmlNode& element) override;
    bool OnEvent(InputEvent& event) override;
    int32_t HitTestFrame(YPixelPoint point) override {
        (void)point;
        return 4;
    }
    bool SaveState(YXmlNode& node) override;
    void LoadState(YXmlNode& node) override;
    void OnStateLoaded() override;

    /// Binds or stores by the cell (see YCell); repaints and applies radio exclusivity after a
    /// change. A state above 2 is normalised. No change event.
    void SetChecked(YCell cell);
    uint8_t State() const { return state.Get(); }
    /// The next state (three-state: 0, 1, 2, 0), then the change event.
    void Toggle();
    void OnRightClick(const InputEvent& event);
    void OpenMenu();
    void OnMenuItem(int32_t command);
    /// The custom caption of the state when set, else an empty handle; throws YException
    /// ("Invalid checkbox state to get image to.") for other states.
    const YCaptionRef* GetStateImage(int32_t stateIndex) const;

    YCell state;
    YRadioGroup* group = nullptr;
    YCaptionRef stateCaptions[3];  // for states 1, 0 and 2
    bool captionSet[3] = {false, false, false};
    uint8_t options = 0;
    int32_t defaultState = 0;
    bool circularHitArea = false;

private:
    friend class YRadioGroup;
    /// Radio exclusivity after this box changed.
    void ApplyRadio();
    void NormaliseState();
    void ResetToDefaultState();
};

}  // namespace veltrane::inline gui
