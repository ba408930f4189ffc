// The program's versions database as the self-update reads it: any text either yields a version
// with a plain setup file name or fails with the system's error, never anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/download/self_update.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YMemoryStream stream;
    if (size > 0) stream.Write(data, int64_t(size));
    stream.Seek(0, 0);
    YXmlNode document;
    try {
        document.ParseText(stream);
    } catch (const YException&) {
        return 0;
    }
    YString setup;
    try {
        ParseAvailableVersions(document, setup);
    } catch (const YException&) {
        return 0;
    }
    if (setup.IsEmpty() || GetFileName(setup) != setup) std::abort();
    JoinPathConfined(YString("/base"), setup, true);  // a plain name passes the strict check
    return 0;
}
