// The manager's start-up settings from the input: the same bytes read as SettingsPackage.xml, as
// DefaultPaths.xml and as "!DownloaderOverride.xml" (any form the XML loader reads). Only
// YException may come out of the loader; a loaded document always gives a download path ending
// in the maker's folder, a VST folder, an offline folder and an installed version.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/manager/manager_window.h"
#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

bool EndsWithMaker(const YString& path) {
    const YString maker("Corvanta");
    return path.Length() >= maker.Length() && path.Substring(path.Length() - maker.Length(), maker.Length()) == maker;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    YMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, 0);
    YXmlNode document;
    try {
        document.Load(stream);
    } catch (const YException&) {
        return 0;
    }
    const YString defaultVst = DefaultVstFolder(document);
    (void)OverrideFolderOf(document);
    for (bool cloud : {false, true}) {
        const StartupSettings keys = ReadStartupSettings(document, YString("/home/u/Downloads"), defaultVst,
                                                         YString("/home/u/.vst/Corvanta"), cloud);
        if (!EndsWithMaker(keys.downloadPath)) std::abort();
        if (keys.offlineFolderPath.IsEmpty() || keys.installedVersion.IsEmpty()) std::abort();
        if (cloud != keys.vst64PluginsPath.IsEmpty()) std::abort();
    }
    return 0;
}
