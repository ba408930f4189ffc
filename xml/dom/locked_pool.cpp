#include "xml/dom/locked_pool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace veltrane::inline xml {

struct LockedPool::ThreadCache {
    LockedPool* pool = nullptr;
    uint64_t serial = 0;
    Batch free;             // what the thread freed, most recent first
    char* next = nullptr;   // next item to carve from the thread's block
    char* limit = nullptr;  // an item may start only below this
};

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr int kCacheSlots = 8;  // pools with a cache in each thread; more go through the lock

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

void*& Link(void* item) { return *static_cast<void**>(item); }

std::atomic<uint64_t> g_nextSerial{1};

// Which pool owns each cache slot, by serial (0: none), so that an ending thread gives back only to
// a pool that still exists. Never destroyed: threads end, and give back, during the process's exit
// too.
struct LivePools {
    std::mutex lock;
    uint64_t slotOwner[kCacheSlots] = {};

    int TakeSlot(uint64_t serial) {
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < kCacheSlots; ++i) {
            if (slotOwner[i] != 0) continue;
            slotOwner[i] = serial;
            return i;
        }
        return -1;
    }
};

LivePools& Live() {
    static LivePools* live = new LivePools;
    return *live;
}

// Trivially destroyed, so that reaching it costs no initialisation check.
thread_local bool g_threadEnded = false;  // the thread's caches were given back: it takes the lock from now on

}  // namespace

// The thread's caches, and at the thread's end the giving back of what they hold.
struct ThreadCaches {
    static thread_local LockedPool::ThreadCache slots[kCacheSlots];

    // Made the first time the thread takes a slot; its destruction ends the thread's caching.
    struct Ending {
        ~Ending() {
            g_threadEnded = true;
            LivePools& live = Live();
            std::lock_guard<std::mutex> guard(live.lock);
            for (int i = 0; i < kCacheSlots; ++i) {
                LockedPool::ThreadCache& slot = slots[i];
                if (slot.pool != nullptr && live.slotOwner[i] == slot.serial) slot.pool->TakeBackThread(slot);
                slot = LockedPool::ThreadCache();
            }
        }
        void Arm() {}
    };
    static thread_local Ending ending;
};

thread_local LockedPool::ThreadCache ThreadCaches::slots[kCacheSlots];
thread_local ThreadCaches::Ending ThreadCaches::ending;

void LockedPool::SpinLock::lock() noexcept {
    while (held_.exchange(true, std::memory_order_acquire)) {
        while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
}

LockedPool::LockedPool(size_t itemSize, size_t blockSize, size_t firstOffset)
    : itemSize_(RoundUp(itemSize < sizeof(void*) ? sizeof(void*) : itemSize, alignof(void*))),
      blockSize_(blockSize),
      firstOffset_(RoundUp(firstOffset < sizeof(void*) ? sizeof(void*) : firstOffset, kAlign)),
      serial_(g_nextSerial.fetch_add(1, std::memory_order_relaxed)),
      slot_(Live().TakeSlot(serial_)) {}

LockedPool::~LockedPool() {
    if (slot_ >= 0) {
        LivePools& live = Live();
        std::lock_guard<std::mutex> guard(live.lock);
        live.slotOwner[slot_] = 0;
    }
    if (!g_threadEnded && slot_ >= 0 && ThreadCaches::slots[slot_].serial == serial_)
        ThreadCaches::slots[slot_] = ThreadCache();
    while (blocks_) {
        char* previous = *reinterpret_cast<char**>(blocks_);
        std::free(blocks_);
        blocks_ = previous;
    }
}

LockedPool::ThreadCache* LockedPool::CacheOfThisThread() noexcept {
    if (slot_ < 0 || g_threadEnded) return nullptr;
    ThreadCache& cache = ThreadCaches::slots[slot_];
    if (cache.serial == serial_) return &cache;
    // The thread's first call of this pool; what the slot held of a pool gone went with its blocks.
    try {
        ThreadCaches::ending.Arm();
    } catch (...) {
        return nullptr;  // no room for the thread's end: this thread takes the lock
    }
    cache = ThreadCache();
    cache.pool = this;
    cache.serial = serial_;
    return &cache;
}

void LockedPool::Prepend(Batch& batch, void* item) noexcept {
    Link(item) = batch.first;
    batch.first = item;
    if (batch.last == nullptr) batch.last = item;
    ++batch.count;
}

void* LockedPool::TakeFront(Batch& batch) noexcept {
    void* item = batch.first;
    batch.first = Link(item);
    if (--batch.count == 0) batch.last = nullptr;
    return item;
}

char* LockedPool::NewBlockLocked() {
    if (firstOffset_ + itemSize_ > blockSize_) throw std::bad_alloc();
    auto* block = static_cast<char*>(std::aligned_alloc(kAlign, RoundUp(blockSize_, kAlign)));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<char**>(block) = blocks_;
    blocks_ = block;
    return block;
}

void LockedPool::Refill(ThreadCache& cache) {
    std::lock_guard<SpinLock> guard(lock_);
    if (!batches_.empty()) {
        cache.free = batches_.back();
        batches_.pop_back();
        return;
    }
    char* block = NewBlockLocked();
    cache.next = block + firstOffset_;
    cache.limit = block + blockSize_ - itemSize_ + 1;
}

void* LockedPool::Allocate() {
    ThreadCache* cache = CacheOfThisThread();
    if (cache == nullptr) {
        // A thread without a cache takes from the newest batch, else from a new block whose other
        // items become a batch.
        std::lock_guard<SpinLock> guard(lock_);
        if (batches_.empty()) {
            char* block = NewBlockLocked();
            char* item = block + firstOffset_;
            Batch rest;
            for (char* next = item + itemSize_; next + itemSize_ <= block + blockSize_; next += itemSize_)
                Prepend(rest, next);
            if (rest.count > 0) batches_.push_back(rest);
            return item;
        }
        void* item = TakeFront(batches_.back());
        if (batches_.back().count == 0) batches_.pop_back();
        return item;
    }
    if (cache->free.count == 0 && cache->next >= cache->limit) Refill(*cache);
    if (cache->free.count > 0) return TakeFront(cache->free);
    void* item = cache->next;
    cache->next += itemSize_;
    return item;
}

void LockedPool::Free(void* item) noexcept {
    if (!item) return;
    ThreadCache* cache = CacheOfThisThread();
    if (cache == nullptr) {
        std::lock_guard<SpinLock> guard(lock_);
        try {
            if (batches_.empty()) batches_.push_back(Batch{});
        } catch (...) {
            return;  // no room to note it: the item stays unused until the pool goes
        }
        Prepend(batches_.back(), item);
        return;
    }
    Prepend(cache->free, item);
    if (cache->free.count <= kThreadFreeLimit) return;
    // The thread frees more than it takes: the list goes to the pool, for the threads that take
    // more than they free.
    std::lock_guard<SpinLock> guard(lock_);
    try {
        batches_.push_back(cache->free);
    } catch (...) {
        return;  // no room for the batch: the thread keeps the list
    }
    cache->free = Batch{};
}

void LockedPool::TakeBackThread(ThreadCache& cache) noexcept {
    Batch rest = cache.free;
    for (; cache.next < cache.limit; cache.next += itemSize_) Prepend(rest, cache.next);
    if (rest.count == 0) return;
    std::lock_guard<SpinLock> guard(lock_);
    try {
        batches_.push_back(rest);
    } catch (...) {
        // No room for the batch: its items stay unused until the pool goes.
    }
}

size_t LockedPool::BlockCount() const {
    std::lock_guard<SpinLock> guard(lock_);
    size_t count = 0;
    for (char* block = blocks_; block; block = *reinterpret_cast<char**>(block)) ++count;
    return count;
}

}  // namespace veltrane::inline xml
