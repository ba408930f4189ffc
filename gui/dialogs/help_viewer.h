#pragma once
// The F1 help window: the information viewer "help" with "Display in web browser" and "Close".
// Threads: runs modally on the calling thread's own loop.

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"

namespace veltrane::inline gui {

class YControl;

/// The help text in the viewer "help" (at least 400 wide, no saved state) titled `title`, owned
/// by `parent`'s window; with `fullCaptionBar` the caption bar offers close, maximize, minimize
/// and collapse but no help. True only when "Display in web browser" ended the run (3); Close,
/// Escape and the close button answer false. The forced cursor is suspended meanwhile. Throws
/// what building or running the window throws.
bool RunHelpViewer(YControl* parent, const YCaptionRef& text, const YString& title, bool fullCaptionBar);

}  // namespace veltrane::inline gui
