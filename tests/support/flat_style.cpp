/*
 * Answers a control's style questions with constants and paints its background as one solid
 * colour. InstanceAt keeps one Instance per scale in a map guarded by the mutex, and
 * GetScaledInstance takes the scale from the window. An instance's PaintBackground gets its colour
 * from the static BackgroundColour and copies it out of a bitmap cached under that colour. The
 * mutex covers the map of instances, not the bitmaps inside one, so painting stays on one thread.
 */
#include "tests/support/flat_style.h"

#include <algorithm>
#include <cmath>

#include "core/base/exception.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/control/control.h"
#include "gui/style/plain_style.h"

using namespace veltrane;

// A style base with fixed answers: no definition is read, so the tables stay as constructed and
// every standard item comes from here.
class YFlatStyle::Instance final : public YPlainStyle {
public:
    explicit Instance(double scale) : scale_(scale) {}

    YAlphaMask& GetStdIcon(int32_t, const YDrawerOwner*, uint8_t) override { return icon_; }
    YBitmap& GetStdBitmap(int32_t, const YDrawerOwner*, uint8_t) override { return bitmap_; }
    YFont& GetStdFont(int32_t index, const YDrawerOwner*, uint8_t) override {
        // An index outside 0..7 falls back to font 0, so the reference is valid for whatever index
        // a control asks.
        return fonts_[index >= 0 && index < 8 ? index : 0];
    }
    uint32_t GetStdColor(int32_t index, const YDrawerOwner*, uint8_t) override {
        static const uint32_t kColours[] = {0xFFE0E0E0, 0xFFA0A0A0, 0xFFD04040, 0xFF40D040, 0xFF4040D0};
        // Indexes outside 0..4 give opaque white.
        return index >= 0 && index < 5 ? kColours[index] : 0xFFFFFFFF;
    }
    uint32_t AdjustColor(uint32_t colour, const YDrawerOwner*, uint8_t) override { return colour; }
    int32_t GetStdMetric(int32_t index) override {
        switch (index) {
            case 2: return ScaleSize(4);   // caption border
            case 4: return ScaleSize(4);   // DefLayoutSpace
            case 5: return ScaleSize(4);   // DefGridLayoutSpace
            case 6: return ScaleSize(16);  // scroll-bar thickness
            case 7: return ScaleSize(4);   // LabelSpace
            default: return 0;
        }
    }
    int32_t ScaleX(int32_t length) override {
        // Scales within 0.01 of 1 leave lengths untouched. Others round to the nearest whole,
        // halves away from zero: at 1.5 a length of 5 becomes 7.5 and then 8.
        if (std::fabs(scale_ - 1.0) < 0.01) return length;
        return static_cast<int32_t>(std::lround(length * scale_));
    }
    int32_t ScaleY(int32_t length) override { return ScaleX(length); }
    double GetScale() override { return scale_; }
    uint8_t TextShadowStrength() const override { return 0; }
    void ReadDefinition(YModule* module) override { owner = module; }

    void GetServiceInfo(YStyleServiceInfo& info) override { info.name = "YFlatStyle"; }
    bool PaintBackground(YControl& control, YDrawer& drawer) override {
        const int32_t type = control.ContentType();
        if (type <= YControl::kNoBackground) return true;
        const YPixelSize size = control.CurrentSize();
        if (size.width <= 0 || size.height <= 0) return true;
        const uint32_t colour = BackgroundColour(type);
        // A block of the colour at least as large as the control, copied row by row (straight
        // into the bitmap where the drawer paints one: its clip is the target's).
        YBitmap& solid = solids_[colour];
        // The cached bitmap grows and never shrinks, one dimension at a time: a 100x20 control
        // followed by a 50x40 one leaves it at 100x40, which then serves both without another
        // fill.
        if (solid.Width() < size.width || solid.Height() < size.height) {
            solid.SetSize({std::max(solid.Width(), size.width), std::max(solid.Height(), size.height)});
            solid.Fill(colour);
        }
        if (auto* bitmapDrawer = dynamic_cast<YDrawerToYBitmap*>(&drawer)) {
            if (YBitmap* target = bitmapDrawer->Target(); target != nullptr && target->Pixels() != nullptr) {
                // The last column and row are passed, not the size: a 10 by 4 control gives {0, 0,
                // 9, 3}.
                target->CopyRect({0, 0, size.width - 1, size.height - 1}, solid, {0, 0});
                return true;
            }
        }
        drawer.BitBlt({0, 0, size.width - 1, size.height - 1}, solid, {0, 0}, 255, BlendMode::Copy);
        return true;
    }

private:
    double scale_;
    YAlphaMask icon_;
    YBitmap bitmap_;
    std::map<uint32_t, YBitmap> solids_;
    YFont fonts_[8];
};

YFlatStyle::YFlatStyle() = default;
YFlatStyle::~YFlatStyle() = default;

uint32_t YFlatStyle::BackgroundColour(int32_t contentType) {
    if (contentType == YControl::kWindow) return 0xFF303030;
    if (contentType == YControl::kPanel) return 0xFF404040;
    return 0xFF505050;
}

YStyleInstance& YFlatStyle::InstanceAt(double scale) {
    std::lock_guard hold(mutex_);
    // A new scale gets an empty slot, filled under the same lock. Entries are never erased and the
    // map holds pointers, so a returned reference lasts as long as the style. The key is the exact
    // double: 1.0 and 1.001 get separate instances although ScaleX treats them alike.
    auto& slot = instances_[scale];
    if (!slot) slot = std::make_unique<Instance>(scale);
    return *slot;
}

YStyleInstance& YFlatStyle::GetScaledInstance(YControl* window) {
    // A null window gets the instance for scale 1.0.
    return InstanceAt(window != nullptr ? window->WindowScale() : 1.0);
}

YFlatStyle& DefaultFlatStyle() {
    static YFlatStyle style;
    return style;
}
