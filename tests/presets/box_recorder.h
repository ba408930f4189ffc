#pragma once
// For preset tests that show boxes: the message-box fixture's GUI with the clipboard, and a
// record of every box shown ("<title>: <text>", mark-up reduced to its text with paragraphs
// joined by '|'). Each box is answered as a silent run would (its default button), or with No.

#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "gui/caption/caption.h"
#include "gui/markup/stml_document.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/control/clipboard.h"
#include "tests/gui/dialogs/message_box_fixture.h"

using namespace veltrane;

namespace presettest {

inline void CollectText(const StmlBlock& block, std::string& out) {
    if (const auto* paragraph = dynamic_cast<const StmlParagraph*>(&block)) {
        if (!out.empty()) out += "|";
        for (const auto& run : paragraph->runs) out += ToNative(run->text);
    } else if (const auto* container = dynamic_cast<const StmlContainer*>(&block)) {
        for (const auto& child : container->children) CollectText(*child, out);
    }
}

/// The caption's text: a plain text as it is, a mark-up document as described above.
inline std::string CaptionPlainText(const YCaptionRef& ref) {
    const auto* caption = dynamic_cast<const YCaption*>(ref.Get());
    if (caption != nullptr && caption->Document() != nullptr) {
        std::string out;
        CollectText(*caption->Document(), out);
        return out;
    }
    return ToNative(ItemText::Get(ref.Get()));
}

class BoxRecorderTest : public boxtest::MessageBoxTest {
protected:
    BoxRecorderTest() {
        InstallClipboard();
        OnEachBox([this](MessageBoxWindow* box, boxtest::WindowId window) {
            if (box == nullptr) return;
            boxes.push_back(ToNative(box->GetCaption()) + ": " + CaptionPlainText(box->info->GetCaption(nullptr, 0, 0)));
            if (answerNo) system->EndModalLoop(window, 4);
            else AnswerSilently(*box, window);
        });
    }

    std::vector<std::string> boxes;
    bool answerNo = false;
};

}  // namespace presettest
