// Window-state nodes built from the input (window-state files are user-writable): every byte pair
// adds a "Value" or "MaxValue" child, steps back to the root or sets one of the state attributes
// the widgets read to a telling value. Each widget loads the node, saves it again and reports its
// state image. Only YException may come out, and a check box's state must stay within 0..2.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/values/choice_values.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/values/value_control.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const char* const kAttributes[] = {"check", "switched", "selected", "value", "gain", "Value", "MaxValue", "x"};
const char* const kValues[] = {"0",     "1",   "2",   "3", "7",   "255",    "-1",   "-2147483648",
                               "1e308", "nan", "inf", "",  "yes", "large1", "0x7f", "4294967296"};

template <class T, size_t N>
const T& Pick(const T (&list)[N], uint8_t byte) {
    return list[byte % N];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    YXmlNode state{YString("state")};
    YXmlNode* current = &state;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        if (op < 32) {
            current = state.AddChild(YString(arg & 1 ? "MaxValue" : "Value"));
        } else if (op < 48) {
            current = &state;
        } else {
            YVariant value;
            value.SetText(YString(Pick(kValues, static_cast<uint8_t>(op + arg))));
            current->SetAttribute(YHashedName::FromLiteral(Pick(kAttributes, arg)), value);
        }
    }
    YPlainControl root(nullptr, YString("root"));
    int32_t group = 0;
    auto* box = new YCheckBox(&root, YString("box"), YCaptionRef());
    auto* button = new YButton(&root, YString("button"), YCaptionRef());
    button->buttonFlags |= YButton::kSwitchable;
    auto* radio = new YButton(&root, YString("radio"), YCaptionRef());
    radio->SetGroup(&group);
    auto* gain = new YValueDouble(-10, 10, 0);
    gain->name = YTinyString("gain");
    auto* range = new YValueControl(&root, YString("range"), gain, true, new YValueInt32(0, 100, 5), true);
    auto* choice = new YValueControl(&root, YString("font"), new YValueStdFont, true);
    YControl* widgets[] = {box, button, radio, range, choice};
    for (YControl* widget : widgets) {
        try {
            widget->LoadState(state);
            YXmlNode saved{YString("saved")};
            widget->SaveState(saved);
        } catch (const YException&) {
        }
    }
    if (box->State() > 2) std::abort();
    box->GetStateImage(box->State());
    return 0;
}
