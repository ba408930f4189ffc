#pragma once
// Where the maker's web server is: the built-in base address, which the environment may replace
// (VELTRANE_SERVER, with the CA that vouches for it in VELTRANE_CA_FILE) so that tests and the
// demo talk to a loopback server. Peers are verified either way. Any thread.

#include "core/base/ystring.h"

namespace veltrane::inline io {

/// The built-in base address: an "https://" address without a trailing slash.
extern const char* const kServerBaseAddress;

/// $VELTRANE_SERVER when set (trailing slashes dropped), else kServerBaseAddress.
YString ServerBaseAddress();
/// $VELTRANE_CA_FILE when set, else empty (the system's certificate store).
YString ServerCaFile();

}  // namespace veltrane::inline io
