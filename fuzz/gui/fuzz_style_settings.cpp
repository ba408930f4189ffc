// "StyleSettingsV13.cfg" from the user's folder (a file anyone may edit): read as the settings
// node, applied to a style, its definition read again, and the settings saved and compared.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/exception.h"
#include "fuzz/gui/fuzz_style.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

namespace {

// A package with the seven required fonts and nothing else.
std::unique_ptr<YResourceLibrary> Package() {
    auto library = std::make_unique<YResourceLibrary>();
    YXmlNode* fonts = library->AddChild("fonts");
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) fonts->AddChild(name);
    return library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    StartFuzzFonts();
    YXmlNode settings;
    YMemoryStream stream;
    stream.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    try {
        settings.Load(stream);
    } catch (const YException&) {
        return 0;
    }
    FuzzStyle style;
    style.SetResources(Package());
    try {
        style.ApplySettings(&settings);
        style.ReadDefinition(nullptr);
    } catch (const YException&) {
        return 0;
    }
    if (!(style.Resize() >= 0.1 && style.Resize() <= 10)) std::abort();
    YXmlNode saved(YString("StyleConfiguration"));
    style.SaveSettings(saved);
    if (!style.HasSameSettings(&saved)) std::abort();  // what a style saves describes it
    return 0;
}
