#pragma once
// The ".dirsettings" file a folder may carry: the caption font and the list priority of the
// folder's own item in the directory tree. The file comes from whatever folder is browsed, so it
// is read with a size bound and applied only when it was read whole.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline gui {

struct DirectorySettings {
    int32_t font = -1;    // index of the style's standard font; -1: the control's font
    int8_t priority = 0;  // 1 lists the folder after its siblings without one
};

/// Files larger than this are not read.
constexpr int64_t kMaxDirectorySettingsSize = 64 * 1024;

/// Reads "font" and "priority" of the document's root element (any form YXmlNode::Load reads)
/// into the settings: an empty font name gives 0 ("normal"), an unknown one 0, an absent one
/// leaves the font; "priority" gives 1 when its value is true, else 0. Throws YException for
/// a document that cannot be read; the settings are then unchanged.
void ReadDirectorySettings(YStream& stream, DirectorySettings& settings);

/// The ".dirsettings" file inside the folder, when it is an accessible folder holding one of at
/// most kMaxDirectorySettingsSize bytes. Whether the settings were read; every failure leaves
/// them unchanged and is never reported.
bool LoadDirectorySettings(const YString& directory, DirectorySettings& settings) noexcept;

}  // namespace veltrane::inline gui
