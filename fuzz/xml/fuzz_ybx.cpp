// The YBX reader and the load dispatch on arbitrary bytes. A tree that loads is saved as YBX and
// must load again, and so must what the text form writes of it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YMemoryStream input;
    input.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    YXmlNode root;
    bool loaded = true;
    try {
        // Odd first bytes go through the whole dispatch (text, "$" lines), the rest to YBX.
        if (size > 0 && (data[0] & 1)) {
            root.Load(input);
        } else {
            root.LoadYbx(input);
        }
    } catch (const YException&) {
        loaded = false;
    }
    if (!loaded) return 0;
    try {
        YMemoryStream saved;
        root.SaveYbx(saved, false);
        saved.Seek(0, 0);
        YXmlNode again;
        again.LoadYbx(saved);
    } catch (const YException&) {
        std::abort();  // what was loaded must save and load again
    }
    // The text form may refuse a tree (a name it cannot write); what it writes must load again.
    YMemoryStream text;
    try {
        root.Save(text, false, (size & 2) != 0);
    } catch (const YException&) {
        return 0;
    }
    try {
        text.Seek(0, 0);
        YXmlNode again;
        again.ParseText(text);
    } catch (const YException&) {
        std::abort();
    }
    return 0;
}
