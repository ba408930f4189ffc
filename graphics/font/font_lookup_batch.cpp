/*
 * Keeps a list of file identities per thread while a batch is open, so a path asked about again is
 * answered from the list instead of the file system. Being thread-local, the list needs no lock,
 * and forgetting a path affects the calling thread alone.
 */
#include "graphics/font/font_lookup_batch.h"

#include <algorithm>
#include <vector>

namespace veltrane::inline graphics {

namespace {

struct Seen {
    std::string path;
    bool found;
    veltrane::platform::FileIdentity identity;
};

// The batch of this thread: its depth (0: none) and the files it has looked at, a handful.
struct Batch {
    int32_t depth = 0;
    std::vector<Seen> seen;
};

Batch& ThreadBatch() {
    thread_local Batch batch;
    return batch;
}

}  // namespace

YFontLookupBatch::YFontLookupBatch() { ++ThreadBatch().depth; }

YFontLookupBatch::~YFontLookupBatch() {
    Batch& batch = ThreadBatch();
    // An inner batch ending takes the depth from 2 to 1 and keeps the list.
    if (--batch.depth == 0) batch.seen.clear();
}

bool FontFileIdentity(const std::string& native, veltrane::platform::FileIdentity& identity) {
    Batch& batch = ThreadBatch();
    if (batch.depth == 0) return veltrane::platform::QueryFileIdentity(native, identity);
    for (const Seen& seen : batch.seen) {
        if (seen.path == native) {
            identity = seen.identity;
            return seen.found;
        }
    }
    const bool found = veltrane::platform::QueryFileIdentity(native, identity);
    // Failures are stored too: a missing file stays missing until the batch ends or the path is
    // forgotten.
    batch.seen.push_back({native, found, identity});
    return found;
}

void ForgetFontFileIdentity(const std::string& native) {
    std::vector<Seen>& seen = ThreadBatch().seen;
    seen.erase(std::remove_if(seen.begin(), seen.end(), [&native](const Seen& s) { return s.path == native; }),
               seen.end());
}

}  // namespace veltrane::inline graphics
