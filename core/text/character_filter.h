#pragma once
// The character filters of text input. Four process-wide objects, shared by all threads and
// never changed.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline core {

class CharacterFilter {
public:
    virtual ~CharacterFilter() = default;
    virtual bool Accept(char16_t c) const = 0;
    /// The key groups the on-screen keyboard offers: bit 0 letters, bit 1 the number pad,
    /// bits 1, 2 and 4 together the symbol keys.
    virtual void GetKeyGroups(uint8_t& groups) const = 0;
};

class AnyTextFilter final : public CharacterFilter {
public:
    bool Accept(char16_t c) const override;
    void GetKeyGroups(uint8_t& groups) const override;
};

/// '0' to '9', 'A' to 'Z', 'a' to 'z'.
class AlphanumericFilter final : public CharacterFilter {
public:
    bool Accept(char16_t c) const override;
    void GetKeyGroups(uint8_t& groups) const override;
};

/// '-' and '0' to '9'.
class IntegerFilter final : public CharacterFilter {
public:
    bool Accept(char16_t c) const override;
    void GetKeyGroups(uint8_t& groups) const override;
};

/// ',', '-', '.' and '0' to '9'.
class NumberFilter final : public CharacterFilter {
public:
    bool Accept(char16_t c) const override;
    void GetKeyGroups(uint8_t& groups) const override;
};

const AnyTextFilter& TheAnyTextFilter();
const AlphanumericFilter& TheAlphanumericFilter();
const IntegerFilter& TheIntegerFilter();
const NumberFilter& TheNumberFilter();

/// The filter an edit field's "filter" attribute names: "int" the integer filter, "float" the
/// number filter (both without regard to case), anything else the any-text filter.
const CharacterFilter& CharacterFilterForAttribute(const YString& value);

}  // namespace veltrane::inline core
