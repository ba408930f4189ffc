#pragma once
// The single-byte code pages: names and the characters of the byte values 128 to 255.
// The data is generated (tools/gen_code_pages.py); bytes 0 to 127 are ASCII in every code page.

#include <cstdint>

namespace veltrane::inline core {

inline constexpr int kCodePageCount = 28;

struct CodePageTable {
    const char* names[8];  // the codec's name, then its aliases, ending with nullptr
    char16_t table[128];   // table[k] is the character of byte 128 + k; U+FFFD when unassigned
};

/// In the order in which the codec name table is filled.
extern const CodePageTable kCodePageTables[kCodePageCount];

}  // namespace veltrane::inline core
