#pragma once
// YStateCell: a value a control keeps itself or shares with an outside variable (a list box's
// current row). It holds an own value, the storage in use (the own value or the outside one)
// and a set flag. Value type; a linked variable is borrowed and must outlive the cell's use of it.

namespace veltrane::inline gui {

template <class T>
class YStateCell {
public:
    YStateCell() = default;
    /// A self-contained cell holding the value.
    explicit YStateCell(T value, bool isSet = true) : own_(value), set(isSet) {}
    YStateCell(const YStateCell& other) : own_(other.own_), linked_(other.linked_), set(other.set) {}
    YStateCell& operator=(const YStateCell& other) {
        own_ = other.own_;
        linked_ = other.linked_;
        set = other.set;
        return *this;
    }
    /// A cell linked to an outside variable.
    static YStateCell Linked(T* target) {
        YStateCell cell;
        cell.linked_ = target;
        cell.set = true;
        return cell;
    }

    T Get() const { return linked_ != nullptr ? *linked_ : own_; }
    /// Stores into the storage in use and marks the cell set.
    void Set(T value) {
        *Target() = value;
        set = true;
    }
    T* Target() { return linked_ != nullptr ? linked_ : &own_; }
    bool IsLinked() const { return linked_ != nullptr; }
    const T* LinkedTarget() const { return linked_; }

    /// Takes another cell's meaning: a linked cell links this one to the same variable; a set
    /// self-contained cell copies its value into the storage in use; an unset self-contained
    /// cell returns this one to its own storage. Whether the storage or the value in use changed.
    bool Assign(const YStateCell& other) {
        const T* before = linked_;
        const T old = Get();
        if (other.linked_ != nullptr) {
            linked_ = other.linked_;
            set = true;
        } else if (other.set) {
            Set(other.own_);
        } else {
            linked_ = nullptr;
        }
        return before != linked_ || old != Get();
    }

private:
    T own_{};
    T* linked_ = nullptr;

public:
    bool set = false;
};

}  // namespace veltrane::inline gui
