#pragma once
// The guard for the steps of a destructor or a shutdown: a fault in one step must neither end the
// process (an exception leaving a destructor does) nor keep the later steps from releasing
// what they hold.

#include <utility>

#include "core/base/exception.h"

namespace veltrane::inline core {

/// Runs one teardown step and swallows whatever it throws: a YException as ReportSwallowed
/// reports it (the context, its message and the guard's place), or "SYSTEM EXCEPTION! <context>"
/// for any other fault, goes to the error-report hook. Returns true when the step finished
/// normally.
template <typename Step>
bool TeardownGuard(const char* context, Step&& step, YSourcePlace place = YSourcePlace()) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const YException& e) {
        ReportSwallowed(context, e, place);
    } catch (...) {
        ReportSystemFault(context);
    }
    return false;
}

}  // namespace veltrane::inline core
