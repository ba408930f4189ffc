#pragma once
// Named choices: a value that holds one entry of a list of names as its index, shows the name,
// reads names (ignoring case) from definitions and settings, and offers the list to value
// controls as items, steps and positions. A name that is empty or not in the list selects the
// type's fallback entry. The fourteen standard types differ only in list, count and fallback;
// YValueList and YValueStringList take their names from code.

#include <vector>

#include "gui/values/keyword_lists.h"
#include "gui/values/standard_name_lists.h"
#include "gui/values/value.h"

namespace veltrane::inline gui {

class YValueEnum : public YValue {
public:
    int32_t Index() const { return *storage_; }
    /// Points the value at an owner's index (null: back to its own storage).
    void Bind(int32_t* storage) { storage_ = storage ? storage : &own_.i32; }

    bool ResetToDefault() override;
    bool IsDefault() const override { return *storage_ == defaultIndex; }
    /// "id", then "default" (default and index) and "value" (index; also the default when
    /// "default" is missing), then Clamp.
    void ReadXml(YXmlNode& element) override;
    /// The name of the current entry; "" for an entry without a name.
    YString ToText() const override { return EntryText(*storage_); }
    bool SetFromText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t n, int32_t shift) override;
    bool StepWheel(int32_t n) override;
    double GetNormalised() const override;
    /// count equal bins over 0..1.
    bool SetNormalised(double x) override;
    YString NormalisedToText(double x) const override { return EntryText(IndexAt(x)); }
    double TextToNormalised(const YString& text) const override;
    int32_t GetItemCount() const override { return Count(); }
    YCaptionRef GetItemCaption(int32_t index) const override { return YCaptionRef(EntryText(index), kValueCaptionLayout); }
    /// Stores the index, pulled into the list.
    bool SetItemIndex(int32_t index) override;

    int32_t defaultIndex;

protected:
    explicit YValueEnum(int32_t fallback);

    virtual int32_t Count() const = 0;
    /// The name of an entry, "" outside the list.
    virtual YString EntryText(int32_t index) const = 0;
    /// The entry of a non-empty name, or -1.
    virtual int32_t LookUp(const YString& name) const = 0;

    /// The entry a text selects: the fallback for an empty or unknown name.
    int32_t IndexOfName(const YString& text) const;
    int32_t IndexAt(double position) const;
    /// The last entry; 0 also for an empty list.
    int32_t LastIndex() const { return Count() > 1 ? Count() - 1 : 0; }
    bool StoreIndex(int64_t index);

    int32_t fallback_;
    int32_t* storage_;
};

/// A choice over one of the standard keyword lists.
template <int32_t N, const KeywordTable<N>& (*List)(), int32_t Fallback>
class YValueNamedChoice final : public YValueEnum {
public:
    YValueNamedChoice() : YValueEnum(Fallback) {}

protected:
    int32_t Count() const override { return N; }
    YString EntryText(int32_t index) const override { return List().Text(index); }
    int32_t LookUp(const YString& name) const override { return List().Find(name); }
};

using YValueStdIcon = YValueNamedChoice<138, &StdIconNames, 0>;
using YValueStdBitmap = YValueNamedChoice<5, &StdBitmapNames, 0>;
using YValueStdCursor = YValueNamedChoice<16, &StdCursorNames, 0>;
using YValueStdFont = YValueNamedChoice<8, &FontNames, 0>;
using YValueStdColor = YValueNamedChoice<5, &StdColorNames, 1>;
using YValueHorizontalObjectLayout = YValueNamedChoice<3, &HorizontalAlignNames, 1>;
using YValueVerticalObjectLayout = YValueNamedChoice<3, &VerticalAlignNames, 1>;
using YValueLanguage = YValueNamedChoice<142, &LanguageNames, 31>;
using YValueCountry = YValueNamedChoice<241, &CountryNames, 0>;
using YValueThreadPriority = YValueNamedChoice<7, &ThreadPriorityNames, 3>;
using YValueControlType = YValueNamedChoice<25, &ControlTypeNames, 2>;
using YValueCaptionType = YValueNamedChoice<4, &CaptionTypeNames, 0>;
using YValueModalValue = YValueNamedChoice<5, &ModalValueNames, 0>;
using YValueCheckBoxState = YValueNamedChoice<3, &CheckBoxStateNames, 0>;

/// A choice over static names supplied by code (borrowed; they must outlive the value), bound
/// to the owner's index cell (null: its own). An unknown name selects the default entry. The
/// index is clamped into the list on creation.
class YValueList : public YValueEnum {
public:
    YValueList(const YString& valueName, const char* const* names, int32_t count, int32_t defaultEntry, int32_t* cell);

protected:
    int32_t Count() const override { return count_; }
    YString EntryText(int32_t index) const override;
    int32_t LookUp(const YString& name) const override;

private:
    const char* const* names_;
    int32_t count_;
};

/// A choice over a list of texts (copied), bound to the owner's int (null: its own), which is
/// clamped into the list on creation (0 for fewer than two entries). Unknown names select 0.
class YValueStringList : public YValueEnum {
public:
    YValueStringList(const YString& valueName, int32_t* bound, std::vector<YString> texts);

protected:
    int32_t Count() const override { return static_cast<int32_t>(texts_.size()); }
    YString EntryText(int32_t index) const override;
    int32_t LookUp(const YString& name) const override;

private:
    std::vector<YString> texts_;
};

}  // namespace veltrane::inline gui
