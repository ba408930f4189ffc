#include "audio/envelope/point_pool.h"

#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "audio/envelope/envelope.h"

namespace veltrane::audio::point_pool {

static_assert(std::is_trivially_destructible_v<EnvelopePoint>, "Batch takes points without their destructor");

std::size_t BlockSize() { return sizeof(EnvelopePoint); }

#ifdef VELTRANE_POINT_POOL_OFF

void* Allocate() { return ::operator new(sizeof(EnvelopePoint)); }
void Release(void* block) noexcept { ::operator delete(block); }
void ReleaseChain(void* first, void* last) noexcept {
    for (void* block = first;;) {
        void* next = block == last ? nullptr : *static_cast<void**>(block);
        ::operator delete(block);
        if (next == nullptr) return;
        block = next;
    }
}

#else

namespace {

constexpr std::size_t kBlock = sizeof(EnvelopePoint);
constexpr std::size_t kChunkBlocks = 1024;
static_assert(kBlock >= sizeof(void*) && kBlock % alignof(EnvelopePoint) == 0);

struct FreeBlock {
    FreeBlock* next;
};

/// The chunks and the blocks that ended threads left behind. Made once and never destroyed:
/// points may still be released by other objects' destructors at exit.
struct Shared {
    std::mutex lock;
    FreeBlock* free = nullptr;
    std::vector<void*> chunks;  // cache-line aligned, kept (and reachable) for the process's life
};

Shared& SharedStore() {
    static Shared* const shared = new Shared;
    return *shared;
}

struct Local {
    FreeBlock* free = nullptr;
    ~Local();
};

thread_local Local g_local;
thread_local bool g_localGone = false;  // trivially destroyed, so readable after ~Local

Local::~Local() {
    g_localGone = true;
    if (free == nullptr) return;
    FreeBlock* tail = free;
    while (tail->next != nullptr) tail = tail->next;
    Shared& shared = SharedStore();
    std::lock_guard<std::mutex> hold(shared.lock);
    tail->next = shared.free;
    shared.free = free;
    free = nullptr;
}

void ReleaseShared(FreeBlock* block) {
    Shared& shared = SharedStore();
    std::lock_guard<std::mutex> hold(shared.lock);
    block->next = shared.free;
    shared.free = block;
}

/// A list of free blocks for this thread: up to a chunk's worth from the shared list, else a new chunk.
FreeBlock* Refill() {
    Shared& shared = SharedStore();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.free != nullptr) {
        FreeBlock* first = shared.free;
        FreeBlock* last = first;
        for (std::size_t n = 1; n < kChunkBlocks && last->next != nullptr; ++n) last = last->next;
        shared.free = last->next;
        last->next = nullptr;
        return first;
    }
    shared.chunks.reserve(shared.chunks.size() + 1);
    auto* base = static_cast<std::byte*>(::operator new (kBlock* kChunkBlocks, std::align_val_t{64}));
    shared.chunks.push_back(base);
    FreeBlock* first = nullptr;
    for (std::size_t i = kChunkBlocks; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(base + i * kBlock);
        block->next = first;
        first = block;
    }
    return first;
}

}  // namespace

void* Allocate() {
    if (g_localGone) {  // a thread past its end: one block, the rest goes back to the shared list
        FreeBlock* list = Refill();
        for (FreeBlock* rest = list->next; rest != nullptr;) {
            FreeBlock* next = rest->next;
            ReleaseShared(rest);
            rest = next;
        }
        return list;
    }
    Local& own = g_local;
    if (own.free == nullptr) own.free = Refill();
    FreeBlock* block = own.free;
    own.free = block->next;
    return block;
}

void Release(void* block) noexcept {
    if (block == nullptr) return;
    auto* freed = static_cast<FreeBlock*>(block);
    if (g_localGone) {
        ReleaseShared(freed);
        return;
    }
    Local& own = g_local;
    freed->next = own.free;
    own.free = freed;
}

void ReleaseChain(void* first, void* last) noexcept {
    auto* head = static_cast<FreeBlock*>(first);
    auto* tail = static_cast<FreeBlock*>(last);
    if (g_localGone) {
        Shared& shared = SharedStore();
        std::lock_guard<std::mutex> hold(shared.lock);
        tail->next = shared.free;
        shared.free = head;
        return;
    }
    Local& own = g_local;
    tail->next = own.free;
    own.free = head;
}

#endif

}  // namespace veltrane::audio::point_pool
