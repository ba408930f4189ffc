#pragma once
// The information viewer: YTextViewer, a vertically scrolling panel showing one long mark-up text
// wrapped, which can size itself to the text; YInformationViewer, a top-level window around one
// with Ok and Cancel or a single Close button; and ShowInformationViewer, its modal run.
// Threads: the viewers belong to the thread that builds them; the modal function runs on the
// calling thread's own loop (the GUI thread, or the download worker for its report).

#include <cstdint>
#include <functional>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"
#include "gui/control/control.h"
#include "gui/dialogs/scroller_container.h"

namespace veltrane::inline gui {

class YStatic;

/// The size-to-text rule (pixels): half the work area (W, H) at most; a wider text wraps at W and,
/// taller than H then, takes W by H; otherwise the text is reshaped to the work area's proportions:
/// width min(W, truncate(sqrt(W h w / H))) and the height the text needs at that width.
/// `heightAt` answers the text's height at a width.
YPixelSize TextViewerSize(int32_t workWidth, int32_t workHeight, int32_t naturalWidth, int32_t naturalHeight,
                          const std::function<int32_t(int32_t)>& heightAt);

class YTextViewer : public YScrollerContainer {
public:
    /// A vertical scroller (content type 3, the wheel scrolls without modifiers) whose content
    /// holds the wrapping static text "static" inside 10-pixel insets. With `sizeToText` the
    /// static text and the viewer take the minimal client size TextViewerSize gives for the work
    /// area of the viewer's window (unscaled).
    YTextViewer(YControl* parent, const YString& name, const YCaptionRef& text, bool sizeToText);

    YStatic* Text() const { return text_; }

    /// The scroller's arrangement, with the text at least as tall as it wraps at the width it
    /// gets: the content's minimal height (the scroll range) then reaches the text's last line.
    void Arrange() override;

private:
    YStatic* text_ = nullptr;
    int32_t sizedHeight_ = 0;  // the text's minimal client height from its sizing, unscaled
};

class YInformationViewer : public YPlainControl {
public:
    /// A top-level window under the root container titled `title` ("Information" when empty),
    /// owned by `parent`'s window, with the text viewer "viewer" sized to the text as client. With
    /// `okAndCancel` "Ok" (1, default) and "Cancel" (2), else one default "Close" (1); non-empty
    /// captions replace the buttons' texts. Throws what the window's creation throws.
    YInformationViewer(YControl* parent, const YString& name, const YCaptionRef& text, const YString& title,
                       bool okAndCancel, const YString& firstCaption, const YString& secondCaption);

    YTextViewer* Viewer() const { return viewer_; }

private:
    YTextViewer* viewer_ = nullptr;
};

/// The viewer "help" at least 500 by 250, without saved state, run modally with the forced cursor
/// suspended. True when the run ended with 1 (Ok or Close). Throws what building or running the
/// window throws.
bool ShowInformationViewer(YControl* parent, const YCaptionRef& text, const YString& title, bool okAndCancel,
                           const YString& firstCaption, const YString& secondCaption);

}  // namespace veltrane::inline gui
