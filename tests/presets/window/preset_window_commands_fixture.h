#pragma once
// The presets window on headless windows with its boxes and text dialogs answered by the test:
// each box is recorded ("<title>: <text>") and answered with its default (or No); each text
// dialog is recorded ("<title>: <text>[ | <info>]") and answered with the next queued entry
// (Ok with its texts), or cancelled when none is queued.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gui/dialogs/edit_dialog.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/gpu_settings.h"
#include "presets/window/preset_commands.h"
#include "presets/window/preset_list.h"
#include "presets/window/preset_window.h"
#include "tests/presets/box_recorder.h"
#include "tests/presets/preset_doubles.h"
#include "tests/presets/window/preset_window_fixture.h"

using namespace veltrane;

namespace presettest {

class PresetCommandsFixture : public PresetWindowFixture<boxtest::MessageBoxTest> {
protected:
    struct Entry {
        std::string text;
        std::string info;
    };

    PresetCommandsFixture() {
        InstallClipboard();
        system->SetModalRunHook([this](boxtest::WindowId id) {
            auto record = system->Find(id);
            YControl* client = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (auto* box = dynamic_cast<MessageBoxWindow*>(client)) {
                boxes.push_back(ToNative(box->GetCaption()) + ": " +
                                CaptionPlainText(box->info->GetCaption(nullptr, 0, 0)));
                if (answerNo) system->EndModalLoop(id, 4);
                else AnswerSilently(*box, id);
            } else if (auto* dialog = dynamic_cast<YEditDialog*>(client)) {
                std::string seen = ToNative(dialog->GetCaption()) + ": " + ToNative(dialog->Editor()->GetText());
                if (dialog->InfoEditor() != nullptr) seen += " | " + ToNative(dialog->InfoEditor()->GetText());
                dialogs.push_back(seen);
                if (entries.empty()) {
                    system->EndModalLoop(id, 2);
                    return;
                }
                dialog->Editor()->SetText(YString::FromLatin1(entries.front().text));
                if (dialog->InfoEditor() != nullptr)
                    dialog->InfoEditor()->SetText(YString::FromLatin1(entries.front().info));
                entries.pop_front();
                system->EndModalLoop(id, 1);
            }
        });
    }
    /// The presets file as written (read again by every call).
    const YXmlNode& Saved() {
        saved_ = std::make_unique<YXmlNode>();
        saved_->LoadFile(YString::FromLatin1(UserPath()));
        return *saved_;
    }
    void Select(int32_t row) { window->presetList->currentIndex.Set(row); }

    std::vector<std::string> boxes;
    std::vector<std::string> dialogs;
    std::deque<Entry> entries;
    bool answerNo = false;

private:
    std::unique_ptr<YXmlNode> saved_;
};

}  // namespace presettest
