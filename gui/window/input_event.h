#pragma once
// The input record that the window procedure hands to a window's client and that controls
// receive: kinds, window coordinates, the modifier byte and the key, character and wheel data.

#include <cstdint>

#include "platform/display/input_kinds.h"

namespace veltrane::inline gui {

class YControl;

/// The key codes of InputEvent::key: the virtual-key numbering that definitions and shortcuts use.
namespace VKey {
inline constexpr int32_t kBackspace = 8;
inline constexpr int32_t kTab = 9;
inline constexpr int32_t kEnter = 13;
inline constexpr int32_t kEscape = 27;
inline constexpr int32_t kSpace = 32;
inline constexpr int32_t kPageUp = 33;
inline constexpr int32_t kPageDown = 34;
inline constexpr int32_t kEnd = 35;
inline constexpr int32_t kHome = 36;
inline constexpr int32_t kLeft = 37;
inline constexpr int32_t kUp = 38;
inline constexpr int32_t kRight = 39;
inline constexpr int32_t kDown = 40;
inline constexpr int32_t kDelete = 46;
inline constexpr int32_t kA = 65;
inline constexpr int32_t kC = 67;
inline constexpr int32_t kV = 86;
inline constexpr int32_t kF1 = 112;
}  // namespace VKey

struct InputEvent {
    // The kinds and modifier bits are the window server's (platform/display/input_kinds.h).
    using Kind = veltrane::platform::display::InputKind;
    using enum veltrane::platform::display::InputKind;
    static constexpr uint8_t kLeftButton = veltrane::platform::display::kModLeftButton;
    static constexpr uint8_t kMiddleButton = veltrane::platform::display::kModMiddleButton;
    static constexpr uint8_t kRightButton = veltrane::platform::display::kModRightButton;
    static constexpr uint8_t kCtrl = veltrane::platform::display::kModCtrl;
    static constexpr uint8_t kAlt = veltrane::platform::display::kModAlt;
    static constexpr uint8_t kShift = veltrane::platform::display::kModShift;

    YControl* target = nullptr;  // borrowed; set by the control dispatch
    int32_t kind = 0;
    int32_t x = 0;  // window coordinates
    int32_t y = 0;
    uint8_t modifiers = 0;
    int32_t key = 0;         // Windows virtual-key code of key events
    uint32_t character = 0;  // code point of character events
    int32_t wheelDelta = 0;  // 120 per notch
    int32_t pointer = 0;     // touch pointer index + 1; 0 for the mouse
    int64_t extra[2] = {};   // a press that repeats an unhandled double click carries extra[0] = 1
};

using YControlEvent = InputEvent;

}  // namespace veltrane::inline gui
