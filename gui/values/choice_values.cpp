/*
 * Keeps the index of a chosen entry in a storage cell and converts it to and from names, XML
 * attributes and normalised positions. StoreIndex limits a new index, marks the value as written
 * and reports whether the cell changed; ReadXml and ResetToDefault write the cell directly and
 * then call Clamp. The base leaves the search for names to LookUp, which the two list classes
 * answer from a name array or a vector of strings.
 */
#include "gui/values/choice_values.h"

#include <cmath>

#include "core/containers/hashed_name.h"
#include "core/text/text_compare.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

YValueEnum::YValueEnum(int32_t fallback)
    : YValue(true), defaultIndex(fallback), fallback_(fallback), storage_(&own_.i32) {}

int32_t YValueEnum::IndexOfName(const YString& text) const {
    // Empty and unknown names give the constructor's fallback, even after ReadXml has changed
    // defaultIndex.
    if (text.IsEmpty()) return fallback_;
    const int32_t found = LookUp(text);
    return found < 0 ? fallback_ : found;
}

int32_t YValueEnum::IndexAt(double position) const {
    // Gives every entry an equal share of the range: with 4 entries, 0.6 gives round(1.9) = 2, and
    // 1.0 gives 4, which is then limited to 3.
    const double bin = std::round(position * Count() - 0.5);  // halves away from zero
    if (!(bin > 0)) return 0;                                 // also a position that is not a number
    return bin >= LastIndex() ? LastIndex() : static_cast<int32_t>(bin);
}

// Takes 64 bits so that the sums in Step and StepWheel cannot overflow before they are limited.
bool YValueEnum::StoreIndex(int64_t index) {
    const int32_t before = *storage_;
    const int32_t last = LastIndex();
    *storage_ = static_cast<int32_t>(index < 0 ? 0 : index >= last ? last : index);
    written_ = 1;
    Clamp();
    return *storage_ != before;
}

bool YValueEnum::ResetToDefault() {
    const int32_t before = *storage_;
    *storage_ = defaultIndex;
    written_ = 1;
    Clamp();
    return *storage_ != before;
}

void YValueEnum::ReadXml(YXmlNode& element) {
    ValueBase::ReadName(*this, element);
    const bool hasDefault = element.HasAttribute(YHashedName::FromLiteral("default"));
    if (hasDefault) {
        defaultIndex = IndexOfName(element.GetAttribute().ToString());
        *storage_ = defaultIndex;
        written_ = 1;
    }
    if (element.HasAttribute(YHashedName::FromLiteral("value"))) {
        *storage_ = IndexOfName(element.GetAttribute().ToString());
        written_ = 1;
        // A "value" without a "default" also becomes the default, so ResetToDefault returns to it.
        if (!hasDefault) defaultIndex = *storage_;
    }
    Clamp();
}

bool YValueEnum::SetFromText(const YString& text) { return StoreIndex(IndexOfName(text)); }

void YValueEnum::Clamp() {
    if (*storage_ < 0) {
        *storage_ = 0;
        written_ = 1;
    } else if (*storage_ > LastIndex()) {
        *storage_ = LastIndex();
        written_ = 1;
    }
}

bool YValueEnum::Step(int32_t n, int32_t shift) {
    (void)shift;  // choices step one entry at a time
    return StoreIndex(static_cast<int64_t>(*storage_) + n);
}

bool YValueEnum::StepWheel(int32_t n) {
    const int64_t magnitude = n < 0 ? -static_cast<int64_t>(n) : n;
    // Four wheel units make one entry, but a smaller turn still moves one: 3 gives 1, and -9 gives
    // -2.
    const int64_t entries = n == 0 ? 0 : magnitude >= 4 ? magnitude / 4 : 1;
    return StoreIndex(static_cast<int64_t>(*storage_) + (n < 0 ? -entries : entries));
}

double YValueEnum::GetNormalised() const {
    const int32_t count = Count();
    if (count < 2) return 0;
    // Limits a copy only; a cell that is out of range is not repaired by reading.
    const int32_t index = *storage_ < 0 ? 0 : *storage_ >= count ? count - 1 : *storage_;
    return static_cast<double>(index) / (count - 1);
}

bool YValueEnum::SetNormalised(double x) { return StoreIndex(IndexAt(x)); }

double YValueEnum::TextToNormalised(const YString& text) const {
    const int32_t count = Count();
    return count < 2 ? 0 : static_cast<double>(IndexOfName(text)) / (count - 1);
}

bool YValueEnum::SetItemIndex(int32_t index) { return StoreIndex(index); }

YValueList::YValueList(const YString& valueName, const char* const* names, int32_t count, int32_t defaultEntry,
                       int32_t* cell)
    : YValueEnum(defaultEntry), names_(names), count_(count > 0 ? count : 1) {
    name = valueName;
    // Bind goes before Clamp, so that the limits apply to the bound cell.
    Bind(cell);
    Clamp();
}

YString YValueList::EntryText(int32_t index) const {
    return index >= 0 && index < count_ && names_ && names_[index] ? YString(names_[index]) : YString();
}

int32_t YValueList::LookUp(const YString& text) const {
    // The first match wins, so a later duplicate name cannot be reached by text.
    for (int32_t i = 0; i < count_; ++i)
        if (CompareTextNoCase(EntryText(i), text) == 0) return i;
    return -1;
}

YValueStringList::YValueStringList(const YString& valueName, int32_t* bound, std::vector<YString> texts)
    : YValueEnum(0), texts_(std::move(texts)) {
    name = valueName;
    Bind(bound);
    // With fewer than two texts the index is 0, whatever the bound cell held.
    if (texts_.size() < 2) *storage_ = 0;
    Clamp();
}

YString YValueStringList::EntryText(int32_t index) const {
    return index >= 0 && index < Count() ? texts_[static_cast<size_t>(index)] : YString();
}

int32_t YValueStringList::LookUp(const YString& text) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (CompareTextNoCase(texts_[static_cast<size_t>(i)], text) == 0) return i;
    return -1;
}

}  // namespace veltrane::inline gui
