#pragma once
// Growable arrays: YInlineArray keeps its first N elements inside the object, AlignedArray keeps
// its elements in a 32-byte aligned heap block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/base/array.h"

namespace veltrane::inline core {

namespace detail {
/// The smallest power of two at or above n (n from 1 to 2^30).
inline int32_t CeilPowerOfTwo(int32_t n) {
    uint32_t x = static_cast<uint32_t>(n - 1);
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int32_t>(x + 1);
}
[[noreturn]] void ThrowIndexOutOfRange();
void* AllocateAligned(std::size_t bytes, std::size_t alignment);
void FreeAligned(void* block);
}  // namespace detail

/// Growable array with room for its first N elements inside the object.
/// Elements are relocated with plain byte copies, so T must not hold pointers into itself
/// (YString, pointers and plain records qualify; std::string does not).
/// A heap block is allocated with the given alignment (0: the general allocator).
/// The array is not copyable; an owner that keeps arrays contiguously in a block it moves by
/// byte copy must call RepointInline() on each of them afterwards. No locking: owners serialise.
template <class T, int32_t N, std::size_t HeapAlign = 0>
class YInlineArray {
    static_assert(N >= 1, "an inline array needs an inline area");

public:
    YInlineArray() noexcept = default;
    ~YInlineArray() { Clear(); }
    YInlineArray(const YInlineArray&) = delete;
    YInlineArray& operator=(const YInlineArray&) = delete;

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    /// True when the elements live in the object's own inline area.
    bool IsInline() const { return items_ != nullptr && items_ == InlineArea(); }
    T* Items() { return items_; }
    const T* Items() const { return items_; }
    T& operator[](int32_t i) { return items_[i]; }
    const T& operator[](int32_t i) const { return items_[i]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

    /// Changes the storage to hold c elements; count is left alone (lower it first).
    void SetCapacity(int32_t c) {
        if (c <= 0) {
            if (capacity_ > N) FreeBlock(items_);
            items_ = nullptr;
            capacity_ = 0;
        } else if (c > N) {
            if (capacity_ >= 1 && capacity_ <= N) {
                T* block = static_cast<T*>(AllocBlock(c));
                std::memcpy(static_cast<void*>(block), static_cast<const void*>(items_),
                            sizeof(T) * static_cast<std::size_t>(capacity_));
                items_ = block;
            } else {
                items_ = static_cast<T*>(ReallocBlock(items_, capacity_, c));
            }
            capacity_ = c;
        } else {
            if (capacity_ > N) {
                T* block = items_;
                std::memcpy(static_cast<void*>(InlineArea()), static_cast<const void*>(block),
                            sizeof(T) * static_cast<std::size_t>(c));
                FreeBlock(block);
            }
            items_ = InlineArea();
            capacity_ = c;
        }
    }

    /// Makes room for one more element: capacities run 1..N, then double.
    void GrowForOne() {
        int32_t w = count_;
        if (count_ >= N) {
            uint32_t x = static_cast<uint32_t>(count_);
            x |= x >> 1;
            x |= x >> 2;
            x |= x >> 4;
            x |= x >> 8;
            x |= x >> 16;
            w = static_cast<int32_t>(x);
        }
        if (w >= capacity_) SetCapacity(w + 1);
    }

    /// Inserts a copy of e at i (clamped to 0..count) and returns the position used.
    int32_t InsertAt(int32_t i, const T& e) {
        const auto at = reinterpret_cast<std::uintptr_t>(&e);
        if (at >= reinterpret_cast<std::uintptr_t>(items_) &&
            at < reinterpret_cast<std::uintptr_t>(items_ + count_)) {  // growing would move e
            T copy(e);
            return EmplaceAt(i, copy);
        }
        return EmplaceAt(i, e);
    }

    /// Constructs an element at i (clamped to 0..count) from args; returns the position used.
    /// The arguments must not refer to elements of this array.
    template <class... Args>
    int32_t EmplaceAt(int32_t i, Args&&... args) {
        GrowForOne();
        if (i < 0) i = 0;
        if (i > count_) i = count_;
        std::memmove(static_cast<void*>(items_ + i + 1), static_cast<const void*>(items_ + i),
                     sizeof(T) * static_cast<std::size_t>(count_ - i));
        ::new (static_cast<void*>(items_ + i)) T(std::forward<Args>(args)...);
        ++count_;
        return i;
    }

    T& Append(const T& e) {
        const int32_t i = InsertAt(count_, e);  // growing moves items_: index it afterwards
        return items_[i];
    }

    /// Removes the element at i; throws YException "Index out of range." outside 0..count-1.
    /// With shrink, the storage is reduced as ShrinkToFit() does.
    void RemoveAt(int32_t i, bool shrink) {
        if (i < 0 || i >= count_) detail::ThrowIndexOutOfRange();
        items_[i].~T();
        ForgetAt(i);
        if (shrink) ShrinkToFit();
    }

    /// Closes the gap of an element whose contents the caller has already destroyed or taken over.
    void ForgetAt(int32_t i) {
        std::memmove(static_cast<void*>(items_ + i), static_cast<const void*>(items_ + i + 1),
                     sizeof(T) * static_cast<std::size_t>(count_ - i - 1));
        --count_;
    }

    /// Storage for count elements when count < 5, else for the next power of two.
    void ShrinkToFit() {
        const int32_t wanted = count_ >= 5 ? detail::CeilPowerOfTwo(count_) : count_;
        if (wanted != capacity_) SetCapacity(wanted);
    }

    /// Destroys the elements from n on; the storage stays.
    void Truncate(int32_t n) {
        if (n < 0) n = 0;
        for (int32_t i = n; i < count_; ++i) items_[i].~T();
        if (n < count_) count_ = n;
    }

    /// Destroys every element and frees the storage.
    void Clear() {
        for (int32_t i = 0; i < count_; ++i) items_[i].~T();
        count_ = 0;
        SetCapacity(0);
    }

    /// Points items back at the inline area after the object itself was moved by a byte copy.
    void RepointInline() {
        if (capacity_ >= 1 && capacity_ <= N) items_ = InlineArea();
    }

private:
    T* InlineArea() { return reinterpret_cast<T*>(inline_); }
    const T* InlineArea() const { return reinterpret_cast<const T*>(inline_); }

    static void* AllocBlock(int32_t c) {
        std::size_t bytes = sizeof(T) * static_cast<std::size_t>(c);
        if constexpr (HeapAlign == 0) {
            void* p = std::malloc(bytes);
            if (!p) throw std::bad_alloc();
            return p;
        } else {
            return detail::AllocateAligned(bytes, HeapAlign);
        }
    }
    static void* ReallocBlock(T* old, int32_t oldCapacity, int32_t c) {
        if constexpr (HeapAlign == 0) {
            void* p = std::realloc(static_cast<void*>(old), sizeof(T) * static_cast<std::size_t>(c));
            if (!p) throw std::bad_alloc();
            return p;
        } else {
            void* p = detail::AllocateAligned(sizeof(T) * static_cast<std::size_t>(c), HeapAlign);
            if (old) {
                int32_t keep = oldCapacity < c ? oldCapacity : c;
                std::memcpy(p, static_cast<const void*>(old), sizeof(T) * static_cast<std::size_t>(keep));
                detail::FreeAligned(old);
            }
            return p;
        }
    }
    static void FreeBlock(T* block) {
        if constexpr (HeapAlign == 0) std::free(static_cast<void*>(block));
        else detail::FreeAligned(block);
    }

    T* items_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    alignas(T) unsigned char inline_[sizeof(T) * N];
};

/// Growable array of plain records whose block starts on a 32-byte boundary.
template <class T>
class AlignedArray {
    static_assert(std::is_trivially_copyable_v<T>, "aligned arrays hold plain records");

public:
    AlignedArray() noexcept = default;
    ~AlignedArray() { Free(); }
    AlignedArray(const AlignedArray&) = delete;
    AlignedArray& operator=(const AlignedArray&) = delete;

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    T* Items() { return items_; }
    const T* Items() const { return items_; }
    T& operator[](int32_t i) { return items_[i]; }
    const T& operator[](int32_t i) const { return items_[i]; }

    /// Reallocates to c elements (at least count are kept).
    void SetCapacity(int32_t c) {
        if (c < count_) c = count_;
        if (c == capacity_) return;
        if (c == 0) {
            Free();
            return;
        }
        T* block = static_cast<T*>(detail::AllocateAligned(sizeof(T) * static_cast<std::size_t>(c), 32));
        if (items_) {
            std::memcpy(block, items_, sizeof(T) * static_cast<std::size_t>(count_));
            detail::FreeAligned(items_);
        }
        items_ = block;
        capacity_ = c;
    }

    /// Sets the count to n (below 0 counts as 0); a block too small grows to n, or to the next
    /// power of two at or above n from 3 on. Entries past the old count are not initialised.
    void Resize(int32_t n) {
        if (n < 0) n = 0;
        if (n > capacity_) SetCapacity(n >= 3 && n <= (1 << 30) ? detail::CeilPowerOfTwo(n) : n);
        count_ = n;
    }

    T& Append(const T& e) {
        if (count_ >= capacity_) SetCapacity(capacity_ < 4 ? 4 : capacity_ * 2);
        items_[count_] = e;
        return items_[count_++];
    }

    /// Returns the block to the aligned allocator; count becomes 0 in any case.
    void Free() {
        if (items_) {
            detail::FreeAligned(items_);
            items_ = nullptr;
            capacity_ = 0;
        }
        count_ = 0;
    }

private:
    T* items_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};

namespace detail {
void SortPointersByFirstInt(void** items, int32_t count);
}

/// Stable ascending sort of record pointers by the signed 32-bit integer each record begins with.
/// Needs no heap memory below 25,600 elements.
template <class Record>
void SortByFirstInt(Record** items, int32_t count) {
    detail::SortPointersByFirstInt(reinterpret_cast<void**>(items), count);
}

/// The same for an array of record pointers.
template <class Record>
void SortByFirstInt(YArray<Record*>& records) {
    SortByFirstInt(records.data, records.count);
}

}  // namespace veltrane::inline core
