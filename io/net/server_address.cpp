#include "io/net/server_address.h"

#include "core/text/utf8_codec.h"
#include "platform/module_services.h"

namespace veltrane::inline io {

const char* const kServerBaseAddress = "https://downloads.veltrane.example";

YString ServerBaseAddress() {
    std::string address = veltrane::platform::ServerAddressOverride();
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address.empty() ? YString(kServerBaseAddress) : FromNative(address);
}

YString ServerCaFile() { return FromNative(veltrane::platform::ServerCaFileOverride()); }

}  // namespace veltrane::inline io
