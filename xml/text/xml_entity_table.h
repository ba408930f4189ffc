#pragma once
// The six XML entities of the framework: decoding on input, escaping on output.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/ystring.h"

namespace veltrane::inline xml {

/// One entity: the character and the name written between '&' and ';'.
struct YXmlEntity {
    char16_t character;
    const char* name;
};

/// A table object over the process-wide entity array (amp, lt, gt, apos, quot, #10; the order
/// decides which entry wins when decoding and the order of the replacement passes). Each user
/// owns its own object; the shared array is read-only, so any thread may decode or escape.
class YXmlEntityTable {
public:
    YXmlEntityTable() noexcept;
    ~YXmlEntityTable();
    YXmlEntityTable(const YXmlEntityTable&) = delete;
    YXmlEntityTable& operator=(const YXmlEntityTable&) = delete;

    /// Builds the one-lookup-per-character escape map that the writer uses.
    void BuildEscapeMap();
    bool HasEscapeMap() const noexcept { return map_ != nullptr; }

    /// Every character with an entry becomes '&', its name and ';'. With the map this is one
    /// pass; without it one replacement pass per entry. Both give the same text.
    YString Escape(const YString& text) const;
    /// Replaces "&name;" (name matched ignoring case and accents) by its character; anything
    /// else, numeric references other than #10 included, stays as written.
    YString Decode(const YString& text) const;

    /// Appends the escaped text to `out` (the writer's form of Escape; uses the map when built).
    void EscapeAppend(const YString& text, std::u16string& out) const;
    /// Decodes `text` in place (the parser's form of Decode).
    void DecodeInPlace(std::u16string& text) const;

    const YXmlEntity* Entries() const noexcept { return entries_; }
    int32_t Count() const noexcept { return count_; }

private:
    struct EscapeMap;
    YString EscapeWithMap(const YString& text) const;

    const YXmlEntity* entries_;
    int32_t count_;
    std::unique_ptr<EscapeMap> map_;
};

/// Escapes a text through the process-wide table object, with its map.
YString EscapeXmlText(const YString& text);

}  // namespace veltrane::inline xml
