// The publisher's public key as the build gave it (-DVELTRANE_UPDATE_PUBLIC_KEY=<hex>); this file
// alone is compiled with it, so a new key rebuilds only this.
#include "app/install/installation_engine.h"

#ifndef VELTRANE_UPDATE_PUBLIC_KEY
#define VELTRANE_UPDATE_PUBLIC_KEY ""
#endif

namespace veltrane::inline app {

YString BuiltInUpdateKey() { return YString(VELTRANE_UPDATE_PUBLIC_KEY); }

}  // namespace veltrane::inline app
