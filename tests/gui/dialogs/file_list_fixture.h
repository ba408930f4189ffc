#pragma once
// For the file list and file selector tests: the dialog tests' headless GUI with the path icons,
// a temporary folder, and a user who answers each modal window in turn (a question, an error box,
// an edit dialog) and remembers what the boxes said.

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "graphics/image/path_icons.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/basic/static_texts.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace filelisttest {

namespace fs = std::filesystem;

/// What the user does in the next modal window: press Yes (or the only button), No, or type a
/// text into an edit dialog and press Ok (Cancel when `cancel`).
struct Reply {
    enum Kind { kYes, kNo, kEdit } kind;
    std::u16string text;
    bool cancel = false;
};
inline Reply Yes() { return {Reply::kYes, {}}; }
inline Reply No() { return {Reply::kNo, {}}; }
inline Reply Edit(std::u16string text, bool cancel = false) { return {Reply::kEdit, std::move(text), cancel}; }

class FileListTest : public dialogtest::DialogTest {
protected:
    FileListTest() {
        InstallPathIconProvider();
        folder = FromNative(dir.Path().string());
    }

    void Touch(const std::string& name) { std::ofstream(dir.Path() / name) << "x"; }
    bool Exists(const std::string& name) const { return fs::exists(dir.Path() / name); }

    /// The replies, one per modal window from now on; a window without a reply is closed. Each
    /// box's title, and each box's text, each edit dialog's title and starting text, are kept in `seen`.
    void Answer(std::vector<Reply> replies) {
        pending.assign(replies.begin(), replies.end());
        system->SetModalRunHook([this](dialogtest::WindowId id) {
            auto record = system->Find(id);
            auto* window = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (window == nullptr) return;
            ++runs;
            if (auto* box = dynamic_cast<MessageBoxWindow*>(window)) {
                seen.push_back(veltrane::test::Ascii(box->GetCaption()));
                seen.push_back(veltrane::test::Ascii(widgettest::CaptionText(*box->info->GetCaptionRef())));
            }
            auto* edit = dynamic_cast<YEditDialog*>(window);
            if (edit != nullptr) {
                seen.push_back(veltrane::test::Ascii(edit->GetCaption()));
                if (auto* field = dynamic_cast<YEdit*>(dialogtest::Named(*edit, "Editor"))) {
                    seen.push_back(veltrane::test::Ascii(field->GetText()));
                }
            }
            if (pending.empty()) {
                Inject(*window, id, dialogtest::CloseRequest());
                return;
            }
            const Reply reply = pending.front();
            pending.pop_front();
            if (reply.kind == Reply::kEdit && edit != nullptr) {
                if (auto* field = dynamic_cast<YEdit*>(dialogtest::Named(*edit, "Editor")))
                    field->SetText(YString(reply.text.data(), static_cast<int32_t>(reply.text.size())));
                YButton* button = reply.cancel ? edit->CancelButton() : edit->OkButton();
                Inject(*window, id, dialogtest::Click([button](YControl&) { return button; }));
            } else if (auto* box = dynamic_cast<MessageBoxWindow*>(window)) {
                YButton* button = box->buttons[reply.kind == Reply::kNo ? 1 : 0];
                Inject(*window, id, dialogtest::Click([button](YControl&) { return button; }));
            } else {
                Inject(*window, id, dialogtest::CloseRequest());
            }
        });
    }

    veltrane::test::TempDir dir;
    YString folder;
    std::deque<Reply> pending;
    std::vector<std::string> seen;
};

inline std::string Text(const YString& text) { return veltrane::test::Ascii(text); }

}  // namespace filelisttest
