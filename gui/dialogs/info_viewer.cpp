#include "gui/dialogs/info_viewer.h"

#include <algorithm>
#include <cmath>

#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/control/repaint_strategy.h"
#include "gui/control/style_services.h"
#include "gui/definitions/layouts.h"
#include "gui/dialogs/cursor_override_scope.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/basic/static.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

namespace {

constexpr uint8_t kSingleLine = 0x10;
constexpr int32_t kPanelContent = 3;

}  // namespace

YPixelSize TextViewerSize(int32_t workWidth, int32_t workHeight, int32_t naturalWidth, int32_t naturalHeight,
                          const std::function<int32_t(int32_t)>& heightAt) {
    const int32_t halfW = static_cast<int32_t>((int64_t{workWidth} + 1) / 2);
    const int32_t halfH = static_cast<int32_t>((int64_t{workHeight} + 1) / 2);
    int32_t w = naturalWidth;
    int32_t h = naturalHeight;
    if (w > halfW) {
        w = halfW;
        h = heightAt(halfW);
        if (h > halfH) return {halfW, halfH};
    }
    if (halfH <= 0) return {w, h};
    const double reshaped = std::sqrt(static_cast<double>(halfW) * h * w / halfH);
    const int32_t width = static_cast<int32_t>(std::min<double>(halfW, std::trunc(reshaped)));
    return {width, heightAt(width)};
}

YTextViewer::YTextViewer(YControl* parent, const YString& name, const YCaptionRef& text, bool sizeToText)
    : YScrollerContainer(parent, name, kVertical, kPanelContent) {
    YContainer* content = Content();
    AppendLayout<YOccupyBorderLayout>(*content, 10, 10, 10, 10);
    YCaptionRef caption = text;
    caption.Detach().textLayout &= static_cast<uint8_t>(~kSingleLine);
    text_ = new YStatic(content, YString("static"), caption);
    text_->layoutRatioX = text_->layoutRatioY = 100;
    text_->minClientSizeX = 200;
    text_->plasticX = text_->plasticY = true;
    content->SetClientControl(text_);
    flags |= kWheelWithoutModifier;
    if (!sizeToText) return;

    YWindowSystem* system = GuiContext().windowSystem;
    YControl* window = TopWindow();
    if (system == nullptr) return;
    const auto area = system->GetWorkAreaOfWindow(
        window != nullptr && window->Native() != nullptr ? window->Native()->handle : 0);
    MeasureDrawerScope measure(*text_);
    const YCaptionRef shown = text_->GetCaption(nullptr, 0, 0);
    const YCaption* measured = AsCaption(shown);
    if (measure.Drawer() == nullptr || measured == nullptr) return;
    YDrawer& drawer = *measure.Drawer();
    const YPixelSize natural = measured->GetNaturalSize(drawer);
    const YPixelSize size = TextViewerSize(area.right - area.left + 1, area.bottom - area.top + 1, natural.width,
                                           natural.height, [&](int32_t width) {
                                               return measured->GetHeightForWidth(drawer, width, nullptr);
                                           });
    const double scale = StyleInstance().Scale();
    const int32_t width = static_cast<int32_t>(std::lround(size.width / (scale > 0 ? scale : 1.0)));
    const int32_t height = static_cast<int32_t>(std::lround(size.height / (scale > 0 ? scale : 1.0)));
    text_->minClientSizeX = minClientSizeX = width;
    text_->minClientSizeY = minClientSizeY = height;
}

YInformationViewer::YInformationViewer(YControl* parent, const YString& name, const YCaptionRef& text,
                                       const YString& title, bool okAndCancel, const YString& firstCaption,
                                       const YString& secondCaption)
    : YPlainControl(GuiContext().rootContainer, name) {
    CreateWindow(parent, title.IsEmpty() ? YString("Information") : title, 0, 0, 0, 0);
    viewer_ = new YTextViewer(this, YString("viewer"), text, true);
    viewer_->SetContentType(kNoBackground);
    SetClientControl(viewer_);
    if (okAndCancel) AddOkCancelButtons(false, nullptr, firstCaption, secondCaption);
    else AddCloseButton(firstCaption);
}

bool ShowInformationViewer(YControl* parent, const YCaptionRef& text, const YString& title, bool okAndCancel,
                           const YString& firstCaption, const YString& secondCaption) {
    YInformationViewer viewer(parent, YString("help"), text, title, okAndCancel, firstCaption, secondCaption);
    viewer.minClientSizeX = 500;
    viewer.minClientSizeY = 250;
    viewer.autoSaveState = false;
    CursorOverrideScope cursor;
    return viewer.RunModal() == 1;
}

}  // namespace veltrane::inline gui
