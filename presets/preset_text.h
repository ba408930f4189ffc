#pragma once
// Text services of the presets: random two-word preset names drawn from the word lists
// "WORDLIST1.txt" (first words) and "WORDLIST2.txt" (second words) in the user data folder, the
// author counts of the presets window's report, and mark-up names turned into plain text.
// GUI thread only: the draws advance the process-wide random generator.

#include <cstdint>

#include "core/containers/string_map.h"
#include "core/base/ystring.h"

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline presets {

/// The longest word-list line a draw reads; a line without its end within this many bytes
/// fails the draw like a missing line.
inline constexpr int64_t kMaxWordListLine = 4096;

/// One entry of a word list whose bytes the stream holds: seeks to byte `position` (taken modulo
/// the size when not below it), discards the rest of the line there and returns the next line,
/// trimmed of codes 32 or less. So the first line is never drawn, and a position in the last
/// line finds no entry. No entry, an empty stream or an over-long line throws
/// "Could not load a line from stream." (code 256).
YString DrawWordFromStream(YStream& stream, uint64_t position);

/// One entry of word list n, at a position from one step of the shared random generator.
/// Throws the file layer's YException when the list cannot be opened or read.
YString DrawRandomWord(int32_t listNumber);

/// "First second" from the two lists (list 2 drawn first), lower-cased A to Z with its first
/// letter upper-cased: 'WARM' and 'Pad Thing' give "Warm pad thing". When a draw fails, the
/// local date and time as YDateTime::ToString writes it. Never throws a YException.
YString RandomPresetName();

/// Author name to preset count.
using AuthorCountMap = YStringMap<int64_t>;

/// The author of a preset: the text after "Author: " in its "info" text, up to the first line
/// break; empty when there is none.
YString PresetAuthor(const YString& info);

/// Counts one preset of the author: the stored count rises, or the author enters with 1.
void CountAuthor(AuthorCountMap& counts, const YString& author);

/// Turns a preset name carrying mark-up into plain text, in place: line-break tags become line
/// feeds, other tags and stray '>' go, the XML entities are decoded and "&nbsp;" becomes a blank.
/// An unclosed '<' and the text after it stay.
void HtmlToPlainText(YString& text);

}  // namespace veltrane::inline presets
