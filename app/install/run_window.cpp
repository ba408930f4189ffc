#include "app/install/run_window.h"

#include "app/run/manager_download.h"
#include "gui/widgets/basic/static_texts.h"

namespace veltrane::inline app {

void RunWindow::SetDownloadStatus(const YString& text, bool setProgress, double progress) {
    app::SetDownloadStatus(text, setProgress, progress);
}

YStaticText& FileInfoText::Control() {
    // One control for the window's life: every package after the first reuses it.
    if (control_ == nullptr) {
        control_ = new YStaticText(window_, YString("FileInfo"), YCaptionRef(), false);
        control_->SetText(YString(" "));
        control_->styleFlags.upperCase = false;  // a file's path keeps its case
    }
    return *control_;
}

void FileInfoText::SetCaption(const YString& text) { Control().SetText(text); }

void FileInfoText::Repaint() { Control().Invalidate(); }

}  // namespace veltrane::inline app
