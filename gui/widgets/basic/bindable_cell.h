#pragma once
// YBindableCell: a value a control keeps itself or shares with a variable of its owner (a zoomer's
// position, a piano's note, an edited colour or vector). It holds its own storage, the storage in
// use (the own one until bound) and a changed flag that every write sets. YValueRecord carries a
// value or a binding to a control: {value, cell, set}. Value types; a bound variable is borrowed
// and must outlive the cell's use of it.

namespace veltrane::inline gui {

template <class T>
class YBindableCell;

/// What a control is given for a bindable value: a variable to bind to (cell), else a value to
/// store (set), else neither (the control returns to its own storage).
template <class T>
struct YValueRecord {
    T value{};
    T* cell = nullptr;
    bool set = false;

    /// A record that stores the value.
    static YValueRecord Of(T v) { return YValueRecord{v, nullptr, true}; }
    /// A record that binds to the variable.
    static YValueRecord Bound(T* target) { return YValueRecord{T{}, target, false}; }
    /// The value the record refers to: the bound variable's, else its own.
    T Referred() const { return cell != nullptr ? *cell : value; }
};

template <class T>
class YBindableCell {
public:
    YBindableCell() = default;
    explicit YBindableCell(T initial) : own_(initial) {}
    T Get() const { return *Target(); }
    void Set(T v) {
        *Target() = v;
        changed = true;
    }
    /// The value in use: the borrowed one, else the own one.
    T* Target() { return linked_ != nullptr ? linked_ : &own_; }
    const T* Target() const { return linked_ != nullptr ? linked_ : &own_; }
    bool IsLinked() const { return linked_ != nullptr; }
    /// Borrows the variable (null: the own value again).
    void Link(T* target) {
        linked_ = target;
        changed = true;
    }
    /// Writes the value only when it differs from the one in use; true when it did.
    bool Assign(T v) {
        if (*Target() == v) return false;
        Set(v);
        return true;
    }
    /// Borrows the variable (null: the own value again); true when the binding changed.
    bool Rebind(T* target) {
        if (linked_ == target) return false;
        Link(target);
        return true;
    }
    /// Takes a record: one with a variable binds to it, one with the set flag stores its value,
    /// any other returns to the own storage. True when the binding or the value changed.
    bool Apply(const YValueRecord<T>& record) {
        if (record.cell != nullptr) return Rebind(record.cell == &own_ ? nullptr : record.cell);
        if (record.set) return Assign(record.value);
        return Rebind(nullptr);
    }
    /// This cell as a record that binds another control to the storage in use.
    YValueRecord<T> Binding() { return YValueRecord<T>::Bound(Target()); }

    bool changed = false;

private:
    T own_{};
    T* linked_ = nullptr;
};

}  // namespace veltrane::inline gui
