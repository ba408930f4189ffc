#pragma once
// Hash maps with sorted buckets: a power-of-two table of buckets, each an inline array of up to
// four entries before it needs a heap block, kept sorted by key so a look-up is a binary search
// in one bucket. A map costs nothing until its first insertion, which sets up 32 buckets.
// Entries never move between buckets, so the bucket count is only ever set on an empty map.
// Maps take no lock: their owner serialises access.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "core/base/inline_array.h"

namespace veltrane::inline core {

/// The map shared by every key kind. KeyTraits gives
///   static uint32_t Hash(const Key&)                 (the bucket is Hash & mask)
///   static int32_t Compare(const Key& a, const Key& b)  (negative, zero, positive)
/// Values are destroyed with their entries; an owned object is held as std::unique_ptr so that
/// clearing or removing deletes it. Keys and values must be relocatable by byte copy.
template <class Key, class Value, class KeyTraits>
class YSortedBucketMap {
public:
    struct Entry {
        Key key;
        Value value;
    };
    using Bucket = YInlineArray<Entry, 4>;

    YSortedBucketMap() noexcept = default;
    ~YSortedBucketMap() { Clear(); }
    YSortedBucketMap(const YSortedBucketMap&) = delete;
    YSortedBucketMap& operator=(const YSortedBucketMap&) = delete;

    /// Inserts the entry at its sorted place; an equal key already present is not replaced, the
    /// new entry goes before it. Returns the stored value.
    Value& Insert(const Key& key, Value value) {
        if (bucketCount_ <= 0) SetBucketCount(32);
        int32_t b = BucketOf(key);
        Bucket& bucket = buckets_[b];
        int32_t n = bucket.Count();
        int32_t pos;
        if (n <= 7) {
            pos = 0;
            while (pos < n && KeyTraits::Compare(bucket[pos].key, key) < 0) ++pos;
        } else if (KeyTraits::Compare(bucket[n - 1].key, key) <= 0) {
            pos = n;
        } else {
            pos = FindInsertPosition(b, key);
        }
        pos = bucket.EmplaceAt(pos, Entry{key, std::move(value)});
        ++entryCount_;
        return bucket[pos].value;
    }

    bool Contains(const Key& key) const {
        if (bucketCount_ <= 0) return false;
        return SearchBucket(BucketOf(key), key) >= 0;
    }

    /// The value of an entry with an equal key, or null (also before the first insertion).
    Value* FindValue(const Key& key) {
        if (bucketCount_ <= 0) return nullptr;
        int32_t b = BucketOf(key);
        int32_t i = SearchBucket(b, key);
        return i < 0 ? nullptr : &buckets_[b][i].value;
    }
    const Value* FindValue(const Key& key) const { return const_cast<YSortedBucketMap*>(this)->FindValue(key); }

    /// Index of an entry with an equal key in the bucket, or -1 (any one of equal entries).
    int32_t SearchBucket(int32_t b, const Key& key) const {
        const Bucket& bucket = buckets_[b];
        int32_t lo = 0, hi = bucket.Count() - 1;
        if (hi < lo) return -1;
        while (hi > lo) {
            int32_t mid = lo + (hi - lo) / 2;
            int32_t c = KeyTraits::Compare(bucket[mid].key, key);
            if (c == 0) return mid;
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (hi < lo) return -1;
            }
        }
        return KeyTraits::Compare(bucket[lo].key, key) == 0 ? lo : -1;
    }

    /// The sorted insertion index of key in a bucket of more than 7 entries whose last key is
    /// greater than key.
    int32_t FindInsertPosition(int32_t b, const Key& key) const {
        const Bucket& bucket = buckets_[b];
        int32_t lo = 0, hi = bucket.Count() - 1;
        if (KeyTraits::Compare(bucket[lo].key, key) >= 0) return lo;
        while (hi > lo + 1) {
            int32_t mid = lo + (hi - lo) / 2;
            int32_t c = KeyTraits::Compare(bucket[mid].key, key);
            if (c == 0) return mid;
            if (c < 0) lo = mid;
            else hi = mid;
        }
        return hi;
    }

    /// Removes one entry of a bucket. With keepValue an owned object is not deleted (the caller
    /// has taken it over). Does not change EntryCount(). Throws YException "Index out of
    /// range." for an index outside 0..count-1.
    void RemoveAt(int32_t b, int32_t index, bool keepValue, bool shrink) {
        Bucket& bucket = buckets_[b];
        if (index < 0 || index >= bucket.Count()) detail::ThrowIndexOutOfRange();
        if (keepValue) {
            if constexpr (requires(Value v) { v.release(); }) (void)bucket[index].value.release();
        }
        bucket.RemoveAt(index, shrink);
    }

    /// Destroys every entry, frees the buckets and the table; the next insertion sets up again.
    void Clear() {
        for (int32_t i = 0; i < bucketCount_; ++i) buckets_[i].~Bucket();
        std::free(buckets_);
        buckets_ = nullptr;
        allocatedBuckets_ = 0;
        bucketCount_ = 0;
        mask_ = 0;
        entryCount_ = 0;
    }

    int32_t BucketOf(const Key& key) const {
        return static_cast<int32_t>(KeyTraits::Hash(key) & static_cast<uint32_t>(mask_));
    }
    int32_t EntryCount() const { return entryCount_; }
    int32_t BucketCount() const { return bucketCount_; }
    int32_t AllocatedBuckets() const { return allocatedBuckets_; }
    int32_t Mask() const { return mask_; }
    const Bucket& BucketAt(int32_t b) const { return buckets_[b]; }
    Bucket& BucketAt(int32_t b) { return buckets_[b]; }

    /// Calls f(key, value) for every entry, bucket by bucket in key order.
    template <class F>
    void ForEach(F&& f) {
        for (int32_t b = 0; b < bucketCount_; ++b)
            for (Entry& e : buckets_[b]) f(e.key, e.value);
    }

protected:
    /// Sets the number of buckets (n > 2 rounded up to a power of two). Meant for an empty map:
    /// entries of dropped buckets are destroyed, the others are not rehashed.
    void SetBucketCount(int32_t n) {
        if (n > 2) n = static_cast<int32_t>(RoundUpPow2(static_cast<uint32_t>(n)));
        if (n < 0) n = 0;
        mask_ = n - 1;
        if (bucketCount_ < n) {
            int32_t room = static_cast<int32_t>(RoundUpPow2(static_cast<uint32_t>(n)));
            if (allocatedBuckets_ < room) Reallocate(room);
            for (int32_t i = bucketCount_; i < n; ++i) ::new (static_cast<void*>(buckets_ + i)) Bucket();
            bucketCount_ = n;
        } else {
            for (int32_t i = n; i < bucketCount_; ++i) buckets_[i].~Bucket();
            bucketCount_ = n;
            if (n == 0) {
                std::free(buckets_);
                buckets_ = nullptr;
                allocatedBuckets_ = 0;
                mask_ = 0;
            } else {
                int32_t room = static_cast<int32_t>(RoundUpPow2(static_cast<uint32_t>(n)));
                if (room != allocatedBuckets_) Reallocate(room);
            }
        }
    }

private:
    static uint32_t RoundUpPow2(uint32_t n) {
        if (n <= 1) return 1;
        uint32_t x = n - 1;
        x |= x >> 1;
        x |= x >> 2;
        x |= x >> 4;
        x |= x >> 8;
        x |= x >> 16;
        return x + 1;
    }

    void Reallocate(int32_t room) {
        void* p = std::realloc(static_cast<void*>(buckets_), sizeof(Bucket) * static_cast<size_t>(room));
        if (!p) throw std::bad_alloc();
        Bucket* moved = static_cast<Bucket*>(p);
        if (moved != buckets_) {
            // Buckets whose entries live inside them must follow the table.
            for (int32_t i = 0; i < bucketCount_; ++i) moved[i].RepointInline();
        }
        buckets_ = moved;
        allocatedBuckets_ = room;
    }

    Bucket* buckets_ = nullptr;
    int32_t allocatedBuckets_ = 0;
    int32_t bucketCount_ = 0;
    int32_t mask_ = 0;
    int32_t entryCount_ = 0;
};

struct Int64KeyTraits {
    static uint32_t Hash(int64_t key) {
        uint32_t k = static_cast<uint32_t>(key);
        return k ^ (k >> 7);
    }
    static int32_t Compare(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
};

/// Map from 64-bit keys to owned objects (deleted through their virtual destructors).
template <class T>
class YHashMap : public YSortedBucketMap<int64_t, std::unique_ptr<T>, Int64KeyTraits> {
    using Base = YSortedBucketMap<int64_t, std::unique_ptr<T>, Int64KeyTraits>;

public:
    /// Takes ownership of the object.
    void Insert(int64_t key, std::unique_ptr<T> object) { Base::Insert(key, std::move(object)); }
    /// The object stored under key, or null; the map keeps it.
    T* Find(int64_t key) {
        auto* v = Base::FindValue(key);
        return v ? v->get() : nullptr;
    }
    using Base::SetBucketCount;
};

struct CodeUnitKeyTraits {
    static uint32_t Hash(uint16_t unit) { return unit; }
    static int32_t Compare(uint16_t a, uint16_t b) { return static_cast<int32_t>(a) - static_cast<int32_t>(b); }
};

/// Map from UTF-16 units to the byte that encodes them (the reverse table of a code page).
using YCodeUnitMap = YSortedBucketMap<uint16_t, uint8_t, CodeUnitKeyTraits>;

}  // namespace veltrane::inline core
