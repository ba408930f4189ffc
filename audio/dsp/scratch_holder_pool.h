#pragma once
// The process-wide pool of scratch-buffer holders of the signal generator's renders: a holder
// keeps its 32-byte-aligned buffer for the life of the process, so the next render that takes
// it reuses the memory instead of allocating.

#include <cstdint>

namespace veltrane::audio {

/// Owned by the pool. Used by one thread between Take and GiveBack.
struct ScratchHolder {
    float* buffer = nullptr;  // null until the first Ensure
    int32_t capacity = 0;     // floats the buffer holds

    /// The buffer with room for at least floats floats (contents kept only while it needn't
    /// grow). Throws std::bad_alloc.
    float* Ensure(int32_t floats);
};

/// Any thread; every operation holds the pool's lock.
class ScratchHolderPool {
public:
    /// The holder given back last, or a new one with a null buffer when none is free.
    static ScratchHolder* Take();
    /// Puts the holder on the free list and sets the caller's pointer to null; null does nothing.
    static void GiveBack(ScratchHolder*& holder);
    /// Holders ever created and holders now free (for tests).
    static int32_t HolderCount();
    static int32_t FreeCount();
};

/// Takes a holder for a scope and gives it back at its end.
class ScratchHolderScope {
public:
    ScratchHolderScope() : holder_(ScratchHolderPool::Take()) {}
    ~ScratchHolderScope() { ScratchHolderPool::GiveBack(holder_); }
    ScratchHolderScope(const ScratchHolderScope&) = delete;
    ScratchHolderScope& operator=(const ScratchHolderScope&) = delete;
    float* Ensure(int32_t floats) { return holder_->Ensure(floats); }

private:
    ScratchHolder* holder_;
};

}  // namespace veltrane::audio
