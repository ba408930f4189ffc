// Removing content packs through install logs that anyone could have written: logs generated from
// the input (sections, "file" and "dir" entries whose paths are built from pieces that once led
// out of a base, a "PluginID", the log's own file name), or the input read as a document. Whatever
// the logs say, the removal ends normally and nothing outside the bases is deleted or changed.
//
// Input: the first byte chooses a read document (odd) or generated logs; generated: per log a
// flag byte, a product identifier, a file name, then per entry a section byte, a kind byte and a
// path.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/content/content_pack.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "fuzz/app/content_site.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

void SetText(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

void GenerateLogs(ManagerModel& model, fuzzcontent::Input& input) {
    static const char* const kSections[] = {"Samples", "Rhythmora", "Tonalith", "Devices", "YXXX", "Other"};
    static const char* const kKinds[] = {"file", "dir", "other"};
    for (int logs = 0; logs < 3 && !input.Empty(); ++logs) {
        auto log = std::make_unique<YXmlNode>(YString("Installation"));
        SetText(*log, "name", YString("Pack"));
        if (input.Byte() & 1) SetText(*log, "uninstallflag", YString("1"));
        if (input.Byte() & 1) SetText(*log, "PluginID", input.ProductId());
        model.installLogFiles.Append_String(input.Path());
        for (int entries = input.Byte() % 12; entries > 0 && !input.Empty(); --entries) {
            YXmlNode* section = log->GetOrAddSubItem(YString(kSections[input.Byte() % 6]));
            YXmlNode* entry = section->AddChild(YString(kKinds[input.Byte() % 3]));
            entry->Value().SetText(input.Path());
        }
        model.installLogs.push_back(std::move(log));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ManagerModel model;
    const fuzzcontent::Site& site = fuzzcontent::ResetSite(model);
    if (data[0] & 1) {
        auto log = std::make_unique<YXmlNode>();
        try {
            YMemoryStream stream;
            stream.Write(data + 1, static_cast<int64_t>(size - 1));
            stream.Seek(0, 0);
            log->Load(stream);
        } catch (const YException&) {
            return 0;
        }
        SetText(*log, "uninstallflag", YString("1"));
        model.installLogs.push_back(std::move(log));
        model.installLogFiles.Append_String(YString("log.xml"));
    } else {
        fuzzcontent::Input input(data + 1, size - 1);
        GenerateLogs(model, input);
    }
    UninstallAddons(model);  // reports its failures, never throws
    if (!site.OutsideUntouched()) __builtin_trap();
    return 0;
}
