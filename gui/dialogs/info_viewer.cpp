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
constexpr int32_t kTextInset = 10;  // the text's border inside the viewer's content, unscaled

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
    AppendLayout<YOccupyBorderLayout>(*content, kTextInset, kTextInset, kTextInset, kTextInset);
    YCaptionRef caption = text;
    caption.Detach().textLayout &= static_cast<uint8_t>(~kSingleLine);
    text_ = new YStatic(content, YString("static"), caption);
    // The viewer's panel is the text's box, which stays while the text scrolls inside it: the
    // text itself paints no box of its own (one that scrolled away with it left the text
    // running up to the window's caption).
    text_->SetContentType(kNoBackground);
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
    text_->minClientSizeX = width;
    text_->minClientSizeY = sizedHeight_ = height;
    // The viewer holds the text inside the content's borders: sized to the text alone, it showed
    // all but the last lines and needed scrolling for a text that fits the screen.
    minClientSizeX = width + 2 * kTextInset;
    minClientSizeY = height + 2 * kTextInset;
}

void YTextViewer::Arrange() {
    YScrollerContainer::Arrange();
    // Laid out before its window has its size, the text is narrower than it can be: nothing
    // to learn from it then.
    if (text_ == nullptr || !text_->IsVisible() || text_->Width() < text_->MinWidth() || text_->Width() <= 0) return;
    // The text's minimal height is what it was sized to, not what it takes wrapped at the width
    // the viewer gives it (narrower by the scroll bar, or a wider window): without this the
    // content fitted on paper and its last lines lay below the view, out of the scroll range.
    const YPixelRect client = text_->ClientRect();
    const int32_t inner = client.right - client.left + 1;
    const int32_t frame = text_->Height() - (client.bottom - client.top + 1);
    const double scale = StyleInstance().Scale();
    const int32_t wrapped = static_cast<int32_t>(
        std::ceil((text_->ComputePlasticSize(0, inner) + frame) / (scale > 0 ? scale : 1.0)));
    const int32_t wanted = std::max(sizedHeight_, wrapped);
    if (wanted == text_->minClientSizeY) return;
    text_->minClientSizeY = wanted;
    text_->InvalidateMinimalSize();
    YScrollerContainer::Arrange();
}

YInformationViewer::YInformationViewer(YControl* parent, const YString& name, const YCaptionRef& text,
                                       const YString& title, bool okAndCancel, const YString& firstCaption,
                                       const YString& secondCaption)
    : YPlainControl(GuiContext().rootContainer, name) {
    CreateWindow(parent, title.IsEmpty() ? YString("Information") : title, 0, 0, 0, 0);
    viewer_ = new YTextViewer(this, YString("viewer"), text, true);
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
