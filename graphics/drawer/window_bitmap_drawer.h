#pragma once
// The software drawer kept in a window's record: it draws as YDrawerToYBitmap does, but its ten
// style operations (GetStdIcon to SetStateFlags) go to its delegate drawer, which the window
// system sets. Without a delegate they throw YException ("The drawer has no style.").

#include "graphics/drawer/drawer_to_bitmap.h"

class YWindowBitmapDrawer : public YDrawerToYBitmap {
public:
    YWindowBitmapDrawer() = default;

    YAlphaMask& GetStdIcon(int32_t index) override;
    YBitmap& GetStdBitmap(int32_t index) override;
    YFont& GetStdFont(int32_t index) override;
    uint32_t GetStdColor(int32_t index) override;
    uint32_t AdjustColor(uint32_t colour) override;
    int32_t GetStdMetric(int32_t index) override;
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    uint8_t GetStateFlags() override;
    void SetStateFlags(uint8_t flags) override;

private:
    YDrawer& Forward() const;
};
