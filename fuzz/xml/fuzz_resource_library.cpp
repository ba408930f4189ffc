// The resource-library reader on arbitrary bytes, copying and attached to memory; every resource
// of a library that loads is read (at most 1 MB each, so a packed resource cannot blow up).

#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

namespace {

void ReadAll(YResourceLibrary& library) {
    uint8_t block[4096];
    for (int32_t i = 0; i < library.Count(); ++i) {
        try {
            YStream& stream = library.At(i).GetStream();
            for (int64_t total = 0, got; total < (1 << 20) && (got = stream.Read(block, sizeof block)) > 0;) total += got;
        } catch (const YException&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool fromMemory : {false, true}) {
        YMemoryStream input;
        input.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        YResourceLibrary library;
        try {
            fromMemory ? library.LoadFromMemory(input) : library.Load(input);
        } catch (const YException&) {
            continue;
        }
        ReadAll(library);
    }
    return 0;
}
