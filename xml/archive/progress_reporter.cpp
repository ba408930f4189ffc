/*
 * Throttles caption repaints and picks the control that can own a merge's questions.
 */
#include "xml/archive/progress_reporter.h"

#include <chrono>

#include "core/exception.h"

void ProgressReporter::SetText(const YString& caption, bool force) {
    if (!text) return;
    text->SetCaption(caption);
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    // Only the repaint is throttled, not the caption: after one at 5000 ms, an unforced call at
    // 5099 skips it, at 5100 repaints.
    if (force || now - lastTextRepaint >= 100) {
        text->Repaint();
        lastTextRepaint = now;
    }
}

YProgressControl& ProgressReporter::GetProgressControl() const {
    if (window) return *window;
    if (bar) return *bar;
    throw YException("Error retrieving progress control.", YException::kGeneral);
}
