#pragma once
// The manager's boxes as the standard dialogs: what the manager window installs as its
// ManagerMessages. Silent runs answer through the window system's modal-run hook.

#include <atomic>

#include "app/catalogue/manager_model.h"

namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::inline app {

class DialogMessages : public ManagerMessages {
public:
    /// `parent` is the control the boxes are shown for (null: none); not owned.
    explicit DialogMessages(YControl* parent = nullptr) : parent_(parent) {}

    void ShowInformationOk(const YString& markup) override;
    /// A text that is no valid mark-up is shown as plain text (and reported).
    void ShowMarkupInformationOk(const YString& markup) override;
    void ShowInformation(const YString& markup) override;
    /// A text that is no valid mark-up is shown as plain text (and reported).
    void ShowMarkupInformation(const YString& markup) override;
    void ShowErrorMessage(const YString& markup) override;
    bool AskQuestion(const YString& markup, bool yesIsDefault) override;
    int32_t AskYesNoCancel(const YString& markup, int32_t defaultAnswer) override;
    void ShowReport(const YString& markup, const YString& title) override;
    bool ChooseFolder(const YString& stateName, const YString& title, YString& folder) override;
    std::unique_ptr<YProgressWindowControl> OpenProgressWindow(const YString& caption) override;
    bool Closing() const override { return closing.load(); }

    /// Set when the owner begins to close: boxes asked for from then on take their cancel answer
    /// (no box, No, Cancel, no folder, no progress window) without being shown. Any thread.
    std::atomic<bool> closing{false};

private:
    YControl* parent_;
};

}  // namespace veltrane::inline app
