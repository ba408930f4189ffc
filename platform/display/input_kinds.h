#pragma once
// The input vocabulary shared by the window server and the GUI's input record: the kinds of an
// input event and the modifier bits it carries. The numbers are those the records have always
// used; both sides name them from here.

#include <cstdint>

namespace veltrane::platform::display {

/// The kind of an input event (ServerEvent::kind, InputEvent::kind).
enum InputKind : int32_t {
    kLeftDown = 0,  // presses: left, right, middle
    kRightDown = 1,
    kMiddleDown = 2,
    kLeftUp = 3,  // releases, in the order of the presses
    kRightUp = 4,
    kMiddleUp = 5,
    kLeftDoubleClick = 6,  // double clicks, in the order of the presses
    kRightDoubleClick = 7,
    kMiddleDoubleClick = 8,
    kMove = 9,
    kWheel = 10,
    kLeave = 12,  // the pointer left the window
    kKeyDown = 13,
    kKeyUp = 14,
    kCharacter = 15,
    kFocusGained = 16,
    kFocusLost = 17,
    kActivation = 18,  // raised by the GUI itself, never by a server
    kPopupChainEnded = 21,
};

/// Modifier bits as the input records carry them.
constexpr uint8_t kModLeftButton = 0x01;
constexpr uint8_t kModMiddleButton = 0x02;
constexpr uint8_t kModRightButton = 0x04;
constexpr uint8_t kModCtrl = 0x10;
constexpr uint8_t kModAlt = 0x20;
constexpr uint8_t kModShift = 0x40;

}  // namespace veltrane::platform::display
