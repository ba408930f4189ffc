#pragma once
// Comparisons of names: without regard to case (A to Z only) and accents, accents only, natural
// order (numbers by value) and versions. In the names A is a zero-terminated 8-bit Latin-1
// operand, W a zero-terminated UTF-16 one; the first letter is the first operand. Results are
// negative, 0 or positive; where they are a difference, it is of the first unequal folded
// characters. `limit` caps the characters compared (0x7fffffff for whole texts).
// Pure functions; any thread.
#include "core/base/ystring.h"

#include <cstdint>
#include <string>

namespace veltrane::inline core {

inline constexpr int32_t kWholeText = 0x7fffffff;

int32_t CompareTextNoCase_AA(const char* a, const char* b, int32_t limit);
int32_t CompareTextNoCase_AW(const char* a, const char16_t* b, int32_t limit);
int32_t CompareTextNoCase_WA(const char16_t* a, const char* b, int32_t limit);
int32_t CompareTextNoCase_WW(const char16_t* a, const char16_t* b, int32_t limit);

int32_t CompareTextNoAccent_AA(const char* a, const char* b, int32_t limit);
int32_t CompareTextNoAccent_AW(const char* a, const char16_t* b, int32_t limit);
int32_t CompareTextNoAccent_WA(const char16_t* a, const char* b, int32_t limit);
int32_t CompareTextNoAccent_WW(const char16_t* a, const char16_t* b, int32_t limit);

/// Natural order: runs of digits (and '+', '-') at the start, after a blank or control
/// character and right after another run compare by value; everything else as CompareTextNoCase.
int32_t CompareNatural_AA(const char* a, const char* b, int32_t limit);
int32_t CompareNatural_AW(const char* a, const char16_t* b, int32_t limit);
int32_t CompareNatural_WA(const char16_t* a, const char* b, int32_t limit);
int32_t CompareNatural_WW(const char16_t* a, const char16_t* b, int32_t limit);

/// The same comparisons on two YString values, whatever their storage.
int32_t CompareTextNoCase(const YString& a, const YString& b);
int32_t CompareTextNoAccent(const YString& a, const YString& b);
int32_t CompareNatural(const YString& a, const YString& b);

/// The text as CompareTextNoAccent sees it: accents folded to their base letters, ending at the
/// first zero character. Two texts compare equal exactly when their keys are equal, so the key
/// can stand for the text in a hash table.
std::u16string TextNoAccentKey(const YString& text);
/// Appends TextNoAccentKey(text) to `out`, for a reader that keys many texts in one buffer.
void AppendTextNoAccentKey(const YString& text, std::u16string& out);
void AppendTextNoAccentKey(const YShortString& text, std::u16string& out);
/// The same for CompareTextNoCase: accents folded and A to Z made lower case.
std::u16string TextNoCaseKey(const YString& text);

/// One component of a version: -1, 0 or 1. The number is the value of the leading '-' and digit
/// run ("100" > "99"); a third character outside that run is a letter that sorts after no letter
/// ("00a" > "00"), letters comparing by value.
int32_t CompareVersionPart(const YString& own, const YString& other);

/// True when `own` is a newer version than `other`, comparing the '.'-separated numbers as far
/// as the shorter version goes.
bool CompareVersionsNewer(const YString& own, const YString& other);

}  // namespace veltrane::inline core
