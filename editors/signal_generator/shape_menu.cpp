// The shape menu of the signal-generator editor: 16 pictures of the oscillator shapes in four
// columns; a choice sets the shape. With Ctrl the same gestures reset the phase instead.
#include "editors/signal_generator/shape_menu.h"

#include <algorithm>
#include <cmath>

#include "audio/generator/shape_tables.h"
#include "audio/generator/signal_generator.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/point_arrays.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/control/style_services.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/menus/menu_item.h"
#include "gui/widgets/values/knob.h"
#include "gui/window/input_event.h"
#include "gui/control/windows.h"

namespace veltrane::editors {

YCaptionRef MakeIconCaption(const char* text, const YBitmap* bitmap, int32_t side) {
    YCaptionRef caption = YCaptionRef::FromCString(text, 24);
    YCaptionContent& content = caption.Detach();
    content.SetBitmap(bitmap);
    content.imageSide = static_cast<uint8_t>(side);
    return caption;
}

namespace {

class CaptionValueMenuItem final : public YMenuItem {
public:
    CaptionValueMenuItem(YCaptionRef rowCaption, int64_t rowValue) : YMenuItem(std::move(rowCaption), rowValue) {}
};

}  // namespace

std::unique_ptr<YMenuItem> YMenuItem_CaptionValue(YCaptionRef& caption, int64_t value) {
    // The handle is moved out and then assigned a fresh empty one, so the caller's caption is
    // empty whatever the move itself leaves behind.
    YCaptionRef taken = std::move(caption);
    caption = YCaptionRef();
    return std::make_unique<CaptionValueMenuItem>(std::move(taken), value);
}

// The drawer must already target the icon: the background is filled straight into the bitmap,
// while the area and the curve go through the drawer.
void DrawShapeIcon(YBitmap& icon, const float* table, uint32_t colour, YDrawer& drawer) {
    const int32_t width = icon.Width();
    const int32_t height = icon.Height();
    const int32_t half = (height & ~1) / 2;
    const int32_t mid = height / 2;
    // For a height of 41, half and mid are both 20, so a sample of 1 lands on row 0, a sample of 0
    // on row 20 and a sample of -1 on row 40.
    const auto y = [&](float sample) { return mid - half * static_cast<double>(sample); };
    icon.Fill(colour & 0x00FFFFFFu);
    // About a quarter of the colour's opacity: 0xFF gives 256 / 4 = 64, 0x80 gives 129 / 4 = 32,
    // and 0 stays 0.
    const uint32_t alpha = (((colour >> 24) & 0xFFu) + 1u) / 4u;
    const uint32_t fill = (colour & 0x00FFFFFFu) | (alpha << 24);
    SmallArray16 points;
    points.Grow(width + 2);
    // The curve starts at the cycle's last sample and takes sample 0 at the same x, so a jump
    // across the end of the cycle shows as a vertical stroke on the left edge.
    points.Append(YPointF{0.0, y(table[audio::kCycleLength - 1])});
    for (int32_t n = 0; n < width; ++n) {
        // On a bitmap at least twice as wide as the cycle is long, the last column rounds up to
        // the cycle length itself; the remainder wraps it to sample 0 instead of reading past the
        // table.
        const long index = std::lround(static_cast<double>(audio::kCycleLength) / width * n) % audio::kCycleLength;
        const double py = y(table[index]);
        points.Append(YPointF{static_cast<double>(n), py});
        const int32_t row = static_cast<int32_t>(std::lround(py));
        // Ordering the two rows keeps the top above the bottom for either sign: at height 41 a
        // sample of 0.5 spans rows 10 to 20, and -0.5 spans rows 20 to 30.
        YPixelRect column{n, std::min(mid, row), n, std::max(mid, row)};
        drawer.FillRectangle(column, fill, BlendMode::Overlay);
    }
    points.Append(YPointF{static_cast<double>(width), y(table[0])});
    drawer.PolyLineF(points, LinePaint{colour | 0xFF000000u, 1, BlendMode::Overlay}, YPixelPoint{0, 0});
}

void SignalGeneratorEditor::DrawShapeIcon(int32_t j) {
    YStyleInstance& style = StyleInstance();
    const int32_t s1 = style.ScaleSize(60);
    const int32_t s2 = style.ScaleSize(40);
    // Setting the lowest bit makes both sizes odd, 60 by 40 becoming 61 by 41, which gives the
    // picture a true centre row.
    auto icon = std::make_unique<YBitmap>(YPixelSize{s1 | 1, s2 | 1});
    YDrawerToYBitmap drawer(*this);
    drawer.SetTarget(icon.get());
    editors::DrawShapeIcon(*icon, audio::OscillatorTable(j), drawer.GetStdColor(1), drawer);
    shapeIcons[j] = std::move(icon);
    shapeIconScale[j] = style.Scale();
}

void SignalGeneratorEditor::ShowShapeMenu(YEventArgs24&) {
    if ((GetKeyModifiers() & InputEvent::kCtrl) != 0) {
        generator->PendingShape.Phase = 0.0;
        YEventArgs24 record;
        generator->GroupEvents[kPhaseEvent].ExecuteImmediately(record);
        YEventArgs24 change;
        change.sender = this;
        OnValueChange(change);
        return;
    }
    auto* menu = new YPopupMenu(this, YString("Menu"));
    if (YWindows* gui = Gui()) gui->SetCurrentPopup(menu);
    const double scale = StyleInstance().Scale();
    for (int32_t j = 0; j < kShapeCount; ++j) {
        // Icons drawn for another GUI scale are drawn again.
        if (!shapeIcons[j] || std::fabs(shapeIconScale[j] - scale) > 1e-9) DrawShapeIcon(j);
        YCaptionRef caption = MakeIconCaption(audio::OscillatorShapeName(j), shapeIcons[j].get(), 3);
        YCaptionContent& content = caption.Detach();
        if (auto* own = dynamic_cast<YCaption*>(&content)) own->SetBorders(8, 8);
        content.textLayout = 25;
        // The row's value is the shape index, which OnShapeChosen reads back from args.value.
        menu->AddItem(YMenuItem_CaptionValue(caption, j).release());
    }
    menu->OnItemChosen.ConnectRecord(YEvent::MakeListener(this, &SignalGeneratorEditor::OnShapeChosen));
    menu->ShowAt(this);
    menu->ShowModalAsync();
    menu->UpdateWindow();
}

void SignalGeneratorEditor::OnShapeChosen(YEventArgs24& args) {
    // As an unsigned number a negative value becomes huge, so the single comparison below rejects
    // it too.
    const auto v = static_cast<uint64_t>(args.value);
    // Only the 16 shapes exist; anything above would set a shape the generator does not have.
    if (v >= static_cast<uint64_t>(kShapeCount)) return;
    const double shape = static_cast<double>(v);
    shapeValue.Bind(&generator->PendingShape.Shape);
    generator->PendingShape.Shape = shape;
    if (shapeKnob != nullptr) static_cast<YControl*>(shapeKnob)->Actualise();
    YEventArgs24 record;
    record.sender = this;
    generator->GroupEvents[kShapeEvent].ExecuteImmediately(record);
    OnValueChange(record);
}

}  // namespace veltrane::editors
