#pragma once
// YCell: a one-byte value holder with which a control keeps a value itself or shows and changes
// a byte of another object (check-box states, button switch states). Value type; the linked
// byte is borrowed and must outlive the cell's use of it.

#include <cstdint>

class YCell {
public:
    YCell() = default;
    /// A cell that is given a value.
    static YCell Given(uint8_t value) {
        YCell cell;
        cell.value = value;
        cell.given = true;
        return cell;
    }
    /// A cell linked to another object's byte.
    static YCell Linked(uint8_t* byte) {
        YCell cell;
        cell.linked = byte;
        cell.given = true;
        return cell;
    }

    bool IsLinked() const { return linked != nullptr; }
    uint8_t* Target() { return linked != nullptr ? linked : &value; }
    uint8_t Get() const { return linked != nullptr ? *linked : value; }
    /// Stores into the byte in use and marks the cell given.
    void Set(uint8_t v) {
        *Target() = v;
        given = true;
    }

    uint8_t value = 0;
    uint8_t* linked = nullptr;  // null: the own value is in use
    bool given = false;
};
