#include "app/manager/dialog_messages.h"

#include <memory>

#include "core/base/exception.h"
#include "gui/markup/stml_document.h"

#include "gui/dialogs/directory_selection_window.h"
#include "gui/dialogs/info_viewer.h"
#include "gui/dialogs/message_box.h"
#include "gui/dialogs/progress_window.h"

namespace veltrane::inline app {

namespace {

// The text as a parsed mark-up document; a text that is no valid mark-up (reported under
// `context`) as the plain text.
YCaptionRef MarkupCaption(const YString& markup, const char* context) {
    auto document = std::make_shared<StmlDocument>();
    try {
        document->Parse(markup);
    } catch (const YException& e) {
        ReportSwallowed(context, e);
        return YCaptionRef(markup, 24);
    }
    return YCaptionRef::FromDocument(std::move(document));
}

}  // namespace

void DialogMessages::ShowInformationOk(const YString& markup) {
    if (!closing.load()) gui::ShowInformationOk(parent_, markup);
}
void DialogMessages::ShowMarkupInformationOk(const YString& markup) {
    if (!closing.load()) gui::ShowInformationOk(parent_, MarkupCaption(markup, "DialogMessages::ShowMarkupInformationOk"));
}
void DialogMessages::ShowInformation(const YString& markup) {
    if (!closing.load()) gui::ShowInformation(parent_, markup);
}
void DialogMessages::ShowMarkupInformation(const YString& markup) {
    if (!closing.load()) gui::ShowInformation(parent_, MarkupCaption(markup, "DialogMessages::ShowMarkupInformation"));
}
void DialogMessages::ShowErrorMessage(const YString& markup) {
    if (!closing.load()) gui::ShowErrorMessage(parent_, markup);
}
bool DialogMessages::AskQuestion(const YString& markup, bool yesIsDefault) {
    return !closing.load() && gui::AskQuestion(parent_, markup, yesIsDefault);
}

int32_t DialogMessages::AskYesNoCancel(const YString& markup, int32_t defaultAnswer) {
    return closing.load() ? 2 : gui::AskYesNoCancel(parent_, markup, defaultAnswer);
}

void DialogMessages::ShowReport(const YString& markup, const YString& title) {
    if (closing.load()) return;
    ShowInformationViewer(parent_, YCaptionRef(markup, 24), title, false, YString(), YString());
}

bool DialogMessages::ChooseFolder(const YString& stateName, const YString& title, YString& folder) {
    if (closing.load()) return false;
    DirectorySelectionWindow window(parent_, stateName, title, YString());
    if (window.RunModal() != 1) return false;
    folder = window.GetSelectedPath();
    return true;
}

std::unique_ptr<YProgressWindowControl> DialogMessages::OpenProgressWindow(const YString& caption) {
    if (closing.load()) return nullptr;
    auto window = std::make_unique<YProgressWindow>(parent_, YCaptionRef(caption, 24), 0.0, 1.0, 0.0, true, 1, YString());
    window->Show();
    return window;
}

}  // namespace veltrane::inline app
