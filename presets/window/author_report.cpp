#include "presets/window/author_report.h"

#include "core/exception.h"

YString MakeAuthorReport(const YXmlNode&) { YException::NotImplemented("MakeAuthorReport"); }
void RunAuthorReport(PresetWindow&) { YException::NotImplemented("RunAuthorReport"); }
