#pragma once
// YCell: value holders with which a control keeps a value itself or shows and
// changes a value of another object (check-box states, button switch states). Value
// type; the linked value is borrowed and must outlive the cell's use of it.

#include <cstdint>

namespace veltrane::inline gui {

template <class T, T kDefault>
class YValueCell {
public:
    YValueCell() = default;
    /// A cell that is given a value.
    static YValueCell Given(T v) {
        YValueCell cell;
        cell.value = v;
        cell.given = true;
        return cell;
    }
    /// A cell linked to another object's value.
    static YValueCell Linked(T* target) {
        YValueCell cell;
        cell.linked = target;
        cell.given = true;
        return cell;
    }

    bool IsLinked() const { return linked != nullptr; }
    T* Target() { return linked != nullptr ? linked : &value; }
    T Get() const { return linked != nullptr ? *linked : value; }
    /// Stores into the value in use and marks the cell given.
    void Set(T v) {
        *Target() = v;
        given = true;
    }

    T value = kDefault;
    T* linked = nullptr;  // null: the own value is in use
    bool given = false;
};

/// A one-byte cell (check-box states, button switch states).
using YCell = YValueCell<uint8_t, 0>;

}  // namespace veltrane::inline gui
