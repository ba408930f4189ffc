// Window-state files: a top-level window's state, saved as "Window_{name}.winstate" in the
// module's user folder when it hides and read back at its first show. The files are written by
// the user's own program but may be edited or damaged: they are read like any outside input.

#include "core/base/exception.h"
#include "core/path.h"
#include "gui/control/control.h"
#include "io/files/file.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace veltrane::inline gui {

YString YControl::WindowStateFilePath() const {
    YString name = name_;
    name.ReplaceChar(u'/', u'_');
    name.ReplaceChar(u'\\', u'_');
    YString file("Window_");
    file.Append(name);
    file.Append(YString(".winstate"));
    const YString folder = YModule::GetDataPath_User(module_ != nullptr ? module_->ModuleName() : YString(), false);
    return JoinPathConfined(folder, file);
}

bool YControl::SaveWindowStateFile() {
    try {
        YXmlNode state(YString("WindowState"));
        SaveState(state);
        state.SaveFile(WindowStateFilePath(), false);
        return true;
    } catch (const YException& e) {
        ReportSwallowed("YControl::SaveWindowStateFile", e);
        return false;
    }
}

bool YControl::LoadWindowStateFile() {
    YXmlNode state(YString("WindowState"));
    try {
        const YString path = WindowStateFilePath();
        if (!YFile::Exists(path)) return false;
        state.LoadOwnFile(path);
    } catch (const YException& e) {
        ReportSwallowed("YControl::LoadWindowStateFile", e);
        return false;
    }
    LoadState(state);
    return true;
}

void YControl::LoadStateAtFirstShow() {
    if (stateFileRead) return;
    stateFileRead = true;
    if (windowStateFile && autoSaveState && enableSaveState) LoadWindowStateFile();
}

void YControl::SaveStateAtHide() {
    if (!topWindow_ || !visible_ || native_ == nullptr) return;
    if (!windowStateFile || !autoSaveState || !enableSaveState) return;
    if (stateOnlyOnAccept && modalResult != 0 && modalResult != 1) return;
    SaveWindowStateFile();
}

}  // namespace veltrane::inline gui
