/*
 * Keeps render buffers alive between uses through two lists under one lock: one owns the holders
 * until the pool is destroyed, the other lists those not in use. Take pops from the free list or
 * registers a new holder, and GiveBack pushes it back. Ensure takes no lock, because a holder that
 * has been taken belongs to one thread.
 */
#include "audio/dsp/scratch_holder_pool.h"

#include "core/base/array.h"
#include "core/base/inline_array.h"
#include "core/base/lock.h"

namespace veltrane::audio {
namespace {

struct Pool {
    YCriticalSection lock;
    YArray<ScratchHolder*> all;
    YArray<ScratchHolder*> free;

    ~Pool() {
        for (ScratchHolder* holder : all) {
            if (holder->buffer) detail::FreeAligned(holder->buffer);
            delete holder;
        }
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

float* ScratchHolder::Ensure(int32_t floats) {
    if (floats > capacity) {
        // The new block is obtained before the old one is freed, so a failed allocation leaves
        // buffer and capacity as they were.
        float* grown = static_cast<float*>(detail::AllocateAligned(sizeof(float) * static_cast<size_t>(floats), 32));
        if (buffer) detail::FreeAligned(buffer);
        buffer = grown;
        capacity = floats;
    }
    return buffer;
}

ScratchHolder* ScratchHolderPool::Take() {
    Pool& pool = ThePool();
    ScopedLock guard(pool.lock);
    if (pool.free.Count() > 0) {
        ScratchHolder* holder = pool.free[pool.free.Count() - 1];
        pool.free.RemoveAt_Ptr(pool.free.Count() - 1, false);
        return holder;
    }
    auto* holder = new ScratchHolder;
    try {
        // If the list can't grow, nothing owns the new holder yet, so it is deleted before the
        // exception goes on.
        pool.all.Append_String(holder);
    } catch (...) {
        delete holder;
        throw;
    }
    return holder;
}

void ScratchHolderPool::GiveBack(ScratchHolder*& holder) {
    if (!holder) return;
    Pool& pool = ThePool();
    ScopedLock guard(pool.lock);
    pool.free.Append_String(holder);
    holder = nullptr;
}

int32_t ScratchHolderPool::HolderCount() {
    Pool& pool = ThePool();
    ScopedLock guard(pool.lock);
    return pool.all.Count();
}

int32_t ScratchHolderPool::FreeCount() {
    Pool& pool = ThePool();
    ScopedLock guard(pool.lock);
    return pool.free.Count();
}

}  // namespace veltrane::audio
