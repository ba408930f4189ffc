#include "gui/dialogs/label_array.h"

#include <algorithm>
#include <new>

namespace veltrane::inline gui {

namespace {

/// Whether a lies below b by more than the tolerance.
bool ClearlyBelow(double a, double b) { return b - a > AxisLabelList::kTolerance; }

}  // namespace

void AxisLabelList::Grow() {
    // The smallest power of two above the count: the count with all lower bits set, plus one.
    uint32_t bits = static_cast<uint32_t>(count_);
    for (int shift = 1; shift < 32; shift <<= 1) bits |= bits >> shift;
    if (bits >= 0x7fffffffu) throw std::bad_alloc();
    const auto capacity = static_cast<int32_t>(bits + 1);
    auto grown = std::make_unique<AxisLabel*[]>(static_cast<size_t>(capacity));
    std::copy(entries_.get(), entries_.get() + count_, grown.get());
    entries_ = std::move(grown);
    capacity_ = capacity;
}

int32_t AxisLabelList::InsertSorted(std::unique_ptr<AxisLabel> label) {
    if (count_ >= capacity_) Grow();
    AxisLabel** first = entries_.get();
    AxisLabel** last = first + count_;
    const double key = label->position;
    const auto notBelow = [key](const AxisLabel* entry) { return !ClearlyBelow(entry->position, key); };
    int32_t index = count_;
    if (count_ <= 7) {
        index = static_cast<int32_t>(std::find_if(first, last, notBelow) - first);
    } else if (!ClearlyBelow(key, last[-1]->position)) {
        index = count_;  // at or beyond the last position: appended
    } else if (!ClearlyBelow(first[0]->position, key)) {
        index = 0;
    } else {
        index = static_cast<int32_t>(std::partition_point(first, last, [&](const AxisLabel* e) { return !notBelow(e); }) -
                                     first);
    }
    std::move_backward(first + index, last, last + 1);
    first[index] = label.release();
    ++count_;
    return index;
}

void AxisLabelList::Clear(bool detachOnly, bool freeStorage) {
    for (int32_t i = 0; i < count_; ++i) {
        if (!detachOnly) delete entries_[i];
        entries_[i] = nullptr;
    }
    count_ = 0;
    if (freeStorage) {
        entries_.reset();
        capacity_ = 0;
    }
}

}  // namespace veltrane::inline gui
