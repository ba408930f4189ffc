#pragma once
// The software drawer kept in a window's record: it draws as YDrawerToYBitmap does, but its ten
// style operations (GetStdIcon to SetStateFlags) go to its delegate drawer, which the window
// system sets. Without a delegate they throw YException ("The drawer has no style.").

#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/drawer/style_forwarding.h"

namespace veltrane::inline graphics {

class YWindowBitmapDrawer : public YStyleForwarding<YDrawerToYBitmap> {
public:
    YWindowBitmapDrawer() = default;

protected:
    YDrawer* StyleSource() const override { return Delegate(); }
};

}  // namespace veltrane::inline graphics
