/*
 * Hands a dropped file list to listeners synchronously, because the event carries only a borrowed
 * pointer to the caller's list, which a queued event could outlive.
 */
#include "gui/widgets/basic/accept_files.h"

#include "core/base/exception.h"

namespace veltrane::inline gui {

bool RaiseFilesDropped(YControl& control, YEvent32B& event, const std::vector<YString>& files) {
    if (files.empty() || !control.IsEffectivelyEnabled()) return false;
    return ExceptionGuard("YControlAcceptFilesT::AcceptFiles", [&] {
        YEventArgs32B args;
        args.sender = &control;
        args.object = const_cast<std::vector<YString>*>(&files);
        event.ExecuteImmediately(args);
    });
}

}  // namespace veltrane::inline gui
