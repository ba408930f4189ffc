/*
 * Names the semitone nearest to a frequency, with its octave and the deviation in cents, on the
 * MIDI scale where 440 Hz is note 69.
 */
#include "core/text/note_name.h"

#include <cmath>

#include "core/base/format.h"

namespace veltrane::inline core {

YString FormatNoteName(double frequency) {
    static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const double note = frequency >= 1 && std::isfinite(frequency) ? 69 + 12 * std::log2(frequency / 440) : -1;
    // Adding 100 octaves keeps / and % on non-negative numbers: 440 Hz gives 1269, where 1269 % 12
    // = 9 is "A" and 1269 / 12 - 101 = 4.
    const double shifted = note + 1200;
    if (!(shifted >= 0) || shifted > 1e9) return YString();
    const long c = std::lround(shifted);
    const long cents = std::lround((shifted - c) * 100);
    YString text = YFormat("{0}{1} (").AddText(YString(kNames[c % 12])).AddInt(c / 12 - 101).text;
    // Negative cents bring their own sign.
    if (cents >= 0) text.AppendChar(u'+');
    text.Append(YFormat("{0} cents)").AddInt(cents).text);
    return text;
}

}  // namespace veltrane::inline core
