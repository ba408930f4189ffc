/*
 * Passes one progress step on to whichever of the text, window and bar controls are set,
 * throttling only the text's repaint itself.
 */
#include "core/progress_port.h"

#include <chrono>

#include "core/base/exception.h"

namespace veltrane::inline core {

void ProgressReporter::SetText(const YString& caption, bool force) {
    // Returns before the clock is read, so lastTextRepaint stays as it was.
    if (!text) return;
    text->SetCaption(caption);
    const int64_t now = tick ? tick()
                             : std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
    // The distance either way: a clock that went back repaints at once.
    const int64_t distance = now >= lastTextRepaint ? now - lastTextRepaint : lastTextRepaint - now;
    // With the last repaint at 1000, a call at 1099 only changes the caption and one at 1100
    // repaints. A forced repaint restarts the interval too.
    if (force || distance >= 100) {
        text->Repaint();
        lastTextRepaint = now;
    }
}

void ProgressReporter::SetProgress(const YString& caption, double minimum, double maximum, double value, bool force) {
    SetText(caption, force);
    if (window) window->SetRange(0, minimum, maximum, value, caption, force);
    if (bar) bar->SetRangeAndValue(minimum, maximum, value, force);
}

YProgressControl& ProgressReporter::GetProgressControl() const {
    if (window) return *window;
    if (bar) return *bar;
    throw YException("Error retrieving progress control.", YException::kGeneral);
}

}  // namespace veltrane::inline core
