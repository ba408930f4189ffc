// Setup signature files: a text is read only as exactly 128 hex digits with blanks around them,
// and verifying any text against any setup bytes under a fixed key never fails other than by "no".
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/download/self_update.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t signature[64];
    const bool read = ReadSetupSignature(data, size, signature);
    size_t digits = 0;
    for (size_t i = 0; i < size; ++i)
        if ((data[i] >= '0' && data[i] <= '9') || (data[i] >= 'a' && data[i] <= 'f') || (data[i] >= 'A' && data[i] <= 'F'))
            ++digits;
    if (read && digits != 128) std::abort();
    const size_t half = size / 2;
    // The ed25519 base point's encoding as a key: a valid point, so the whole check runs.
    static const YString key("5866666666666666666666666666666666666666666666666666666666666666");
    if (SetupSignatureValid(data, half, data + half, size - half, key) &&
        !ReadSetupSignature(data + half, size - half, signature))
        std::abort();
    return 0;
}
