#pragma once
// The axis labels of a graph display, kept in ascending order of position. The list owns its
// records (raw pointers, so that Clear can hand them back to another owner); GUI thread.

#include <cstdint>
#include <memory>

#include "core/events/caption_ref.h"

namespace veltrane::inline gui {

/// One axis label: its caption and its position on the axis (the sort key). Displays derive
/// their own labels from it to add fields.
struct AxisLabel {
    virtual ~AxisLabel() = default;
    YCaptionRef caption;
    double position = 0.0;
};

class AxisLabelList {
public:
    /// Positions closer than this count as equal.
    static constexpr double kTolerance = 1e-10;

    AxisLabelList() = default;
    /// Deletes the records it still holds.
    ~AxisLabelList() { Clear(false, true); }
    AxisLabelList(const AxisLabelList&) = delete;
    AxisLabelList& operator=(const AxisLabelList&) = delete;

    /// Takes the record and inserts it where the positions stay ascending; returns its index.
    /// With up to 7 entries an equal position goes before the equal entry; with more, a position
    /// equal to the last entry's goes after it, any other before the first equal entry.
    int32_t InsertSorted(std::unique_ptr<AxisLabel> label);
    /// Empties the list. With `detachOnly` the records are only let go (their other owner keeps
    /// them), else deleted; with `freeStorage` the storage is freed and the capacity becomes 0.
    void Clear(bool detachOnly, bool freeStorage);

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    AxisLabel* operator[](int32_t index) const { return entries_[index]; }

private:
    void Grow();

    std::unique_ptr<AxisLabel*[]> entries_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace veltrane::inline gui
