#pragma once
// Starting the newer setup the self-update check prepared. Only a setup the check verified (its
// Ed25519 signature under the update key, see app/download/self_update.h) is ever started: the
// launch takes the check's state, not a path of anyone's choosing. Main thread.

#include <functional>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

struct SelfUpdateState;

/// Starts a program with its arguments without waiting; tests record instead.
using SetupLauncher = std::function<void(const YString& program, const YArray<YString>& arguments)>;

/// Starts the verified setup of `state` detached with the arguments "/silent" and "/run" (an
/// argument vector, no shell) and logs before and after. An empty launcher uses the system's
/// process start. Throws YException "No verified setup is prepared." when the state is up to
/// date or names no setup, and what the start throws.
void LaunchSelfUpdate(const SelfUpdateState& state, const SetupLauncher& launcher = SetupLauncher());

}  // namespace veltrane::inline app
