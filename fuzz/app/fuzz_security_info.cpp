// Security-info side files as a download reads them: any bytes give one of the three answers, a
// usable size is positive, no digest is empty, and the digest list never holds more entries than the size needs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/download/item_download.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SecurityInfo info;
    const SecurityInfoRead read = ParseSecurityInfo(data, size, info);
    if (read == SecurityInfoRead::kOk) {
        if (info.size <= 0) std::abort();
        if (info.digests.Count() > (info.size - 1) / 1048576 + 1) std::abort();
        for (const YString& digest : info.digests)
            if (digest.IsEmpty()) std::abort();
    } else if (info.digests.Count() != 0) {
        std::abort();
    }
    return 0;
}
