#pragma once
// The rows of list boxes and where they come from: YListItemSource, the interface through which
// a list box reads its rows; YListItemArray, the source over an array of row pointers that may
// own them; YListItem, the plain row with a shared caption. GUI thread.

#include <cstdint>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/text/ystring.h"
#include "gui/widgets/list_item_base.h"

/// Where a list box reads its rows. Indices passed in must lie inside the rows unless said.
class YListItemSource {
public:
    virtual ~YListItemSource() = default;
    /// Brings the rows up to date; called before every layout and paint.
    virtual void Refresh() {}
    virtual int32_t GetCount() const = 0;
    virtual YListItemBase* GetItem(int32_t index) const = 0;
    /// The first index holding the item, -1 when absent.
    virtual int32_t IndexOf(const YListItemBase* item) const = 0;
    virtual bool IsItemMovable(int32_t index) const { return GetItem(index)->IsMovable(); }
    virtual bool IsItemDraggable(int32_t index) const { return GetItem(index)->IsDraggable(); }
    /// Moves a row; returns `to` as passed.
    virtual int32_t MoveItem(int32_t from, int32_t to) = 0;

protected:
    YListItemSource() = default;
    YListItemSource(const YListItemSource&) = delete;
    YListItemSource& operator=(const YListItemSource&) = delete;
};

/// The rows as an array of pointers; with `ownsItems` it deletes them when destroyed.
class YListItemArray : public YListItemSource {
public:
    explicit YListItemArray(bool ownsItems = true) : ownsItems_(ownsItems) {}
    ~YListItemArray() override;

    int32_t GetCount() const override { return static_cast<int32_t>(items_.size()); }
    YListItemBase* GetItem(int32_t index) const override { return items_[static_cast<size_t>(index)]; }
    int32_t IndexOf(const YListItemBase* item) const override;
    /// Clamps both indices to the rows, moves the row from `from` to `to` and shifts the rows
    /// between by one place. Returns `to` unclamped; nothing moves when the two are equal.
    int32_t MoveItem(int32_t from, int32_t to) override;

    /// Appends a row (taken over when the array owns its rows).
    void Add(YListItemBase* item) { items_.push_back(item); }
    bool OwnsItems() const { return ownsItems_; }

private:
    std::vector<YListItemBase*> items_;
    bool ownsItems_;
};

/// The caption's height measured with the list's measuring drawer: single-line below a width
/// of 1, else the height needed at the width; 0 without a style or a mark-up caption.
int32_t MeasureCaptionHeight(YControl& list, const YCaptionRef& caption, int32_t width);

/// The plain row: a shared caption and the state bytes; its text is the caption's text.
class YListItem : public YListItemBase {
public:
    YListItem() = default;
    /// A row showing the text.
    explicit YListItem(const YString& text);

    /// Single-line height below a width of 1, else the height needed at the width, measured
    /// with the list's measuring drawer; 0 without a style or caption.
    int32_t Measure(YControl& list, int32_t width, bool isCurrent) override;
    void GetCaption(YCaptionRef& out, YControl& list, uint8_t state) override { (void)list, (void)state, out = caption; }
    bool HasName() const override { return true; }
    void GetText(YString& out) const override;
    /// Texts compared without regard to ASCII case and accents.
    int32_t Compare(const YListItemBase& other) const override;
    int32_t CompareText(const YString& text) const override;

    YCaptionRef caption;
    YString extraText;
};
