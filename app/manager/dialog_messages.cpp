#include "app/manager/dialog_messages.h"

#include "gui/dialogs/message_box.h"

void DialogMessages::ShowInformationOk(const YString& markup) { ::ShowInformationOk(parent_, markup); }
void DialogMessages::ShowInformation(const YString& markup) { ::ShowInformation(parent_, markup); }
void DialogMessages::ShowErrorMessage(const YString& markup) { ::ShowErrorMessage(parent_, markup); }
bool DialogMessages::AskQuestion(const YString& markup, bool yesIsDefault) {
    return ::AskQuestion(parent_, markup, yesIsDefault);
}
