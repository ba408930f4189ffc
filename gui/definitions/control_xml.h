#pragma once
// The control side of GUI definitions: YControl::ReadXml and YControl::DumpStructure are defined
// in control_xml.cpp; here the temporary-file path and the developer dump's file. GUI thread.

#include "core/base/ystring.h"

namespace veltrane::inline gui {

class YControl;

/// The path of `name` in the temporary folder "!temp" (created when missing). The name is joined
/// as given: callers pass names of their own.
YString GetTempFilePath(YString name);

/// Writes the window's structure as the XML document "ControlStructure" into the temporary
/// folder, named "ControlStructure_" and the window's name (kept inside the folder), and returns
/// the path. Throws YException when the folder or the file cannot be written.
YString SaveControlStructure(YControl& window);

}  // namespace veltrane::inline gui
