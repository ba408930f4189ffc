#include "gui/dialogs/directory_settings.h"

#include <algorithm>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "gui/values/keyword_lists.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

void ReadDirectorySettings(YStream& stream, DirectorySettings& settings) {
    YXmlNode node;
    node.Load(stream);
    DirectorySettings read = settings;
    if (node.HasAttribute(YHashedName::FromLiteral("font"))) {
        const YString name = node.GetAttribute().ToString();
        read.font = name.IsEmpty() ? 0 : std::max(FontNames().Find(name), 0);
    }
    if (node.HasAttribute(YHashedName::FromLiteral("priority"))) read.priority = node.GetAttribute().ToBool() ? 1 : 0;
    settings = read;
}

bool LoadDirectorySettings(const YString& directory, DirectorySettings& settings) noexcept {
    bool read = false;
    QuietGuard("Load directory settings", [&] {
        // Most folders have no settings file: it is looked for first, and only a folder that has
        // one is asked whether it is a reachable folder (two more calls per listed folder).
        const YString path = JoinPath(directory, YString(".dirsettings"));
        if (!YFile::Exists(path) || !YFile::IsAccessibleDirectory(directory)) return;
        if (YFile::GetFileSize(path) > kMaxDirectorySettingsSize) return;
        YFileStream stream(path, YFileStream::kRead);
        if (stream.GetSize() > kMaxDirectorySettingsSize) return;
        ReadDirectorySettings(stream, settings);
        read = true;
    });
    return read;
}

}  // namespace veltrane::inline gui
