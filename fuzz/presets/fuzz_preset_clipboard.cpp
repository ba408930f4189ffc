// Random clipboard texts pasted into an editor's settings: the first byte picks the text's form
// (as it is, behind a "$", as base64 of itself behind a "$", or wrapped in an XML element), the
// rest is the text. Paste must never fail other than by answering false, and it must hand the
// owner a document only when the text read as one; the clipboard must be closed afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/text/utf8_codec.h"
#include "gui/control/clipboard.h"
#include "fuzz/gui/headless_gui.h"
#include "io/streams/memory_stream.h"
#include "io/streams/stream.h"
#include "presets/preset_manager.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

class Owner final : public PresetOwner {
public:
    bool SupportsCompressedPresets() override { return true; }
    bool GetPresetName(YXmlNode*, YCaptionRef&) override { return false; }
    bool SavePreset(YXmlNode*, int32_t, YControl*, bool, const YString&) override { return true; }
    bool LoadPreset(YXmlNode* preset, YControl*) override {
        ++loads;
        return preset->ChildCount() >= 0;
    }
    void OnRandomized() override {}
    int32_t loads = 0;
};

std::string Base64(const std::string& bytes) {
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, 0);
    YString text;
    YStream::ReadAllBase64(stream, text, false, false);
    return ToNative(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 16384) return 0;
    static HeadlessGui* gui = [] {
        auto* made = new HeadlessGui();
        InstallClipboard();
        return made;
    }();
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string text;
    switch (data[0] & 3) {
        case 0: text = body; break;
        case 1: text = "$" + body; break;
        case 2: text = "$" + Base64(body); break;
        default: text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Echo " + body + "</Echo>"; break;
    }
    YClipboard::SetText(FromNative(text));

    Owner owner;
    YPresetManager manager;
    manager.owner = &owner;
    manager.presetSetName = YString("Echo");
    const bool pasted = manager.ClipboardPaste(nullptr);
    if (pasted != (owner.loads == 1) || owner.loads > 1) abort();
    if (gui->headless.ClipboardIsOpen()) abort();
    return 0;
}
