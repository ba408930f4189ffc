#pragma once
// Where a detached control stood, so that it can be docked back (YControl::Detach and
// YControl::RestoreDocked). The former parent must outlive the detach. GUI thread.

#include <cstdint>

namespace veltrane::inline gui {

class YControl;
class YLayout;

struct DockRecord {
    YControl* parent = nullptr;  // the former parent
    YLayout* layout = nullptr;   // the layout that held the control, null when none
    int32_t index = -1;          // its position in that layout
    bool wasClient = false;      // it was its parent's client control
    int32_t contentType = 0;
    int32_t captionType = 0;
    YControl* window = nullptr;  // the control while it is detached, else null
    // The window's rectangle when it was last docked back (screen); width 0 until then.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace veltrane::inline gui
