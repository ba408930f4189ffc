#pragma once
#include "core/base/exception.h"
#include "core/base/ystring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace veltrane::inline core {

/// A growable array in one block, whose elements are moved by copying their bytes; T must allow
/// that (YString does: a text holds no pointer into itself). The operations with "String" in
/// their names are the ones for arrays of texts. Not synchronised: one thread changes it.
template <typename T>
class YArray {
public:
    T* data = nullptr;     // null while the array has no storage
    int32_t capacity = 0;  // elements the storage holds
    int32_t count = 0;     // elements in use

    YArray() noexcept = default;
    /// Copy_Strings: capacity just enough for the source (a power of two above 2).
    YArray(const YArray& other) { CopyFrom(other); }
    YArray(YArray&& other) noexcept : data(other.data), capacity(other.capacity), count(other.count) {
        other.data = nullptr;
        other.capacity = other.count = 0;
    }
    YArray& operator=(const YArray& other) {
        Assign_Strings(other);
        return *this;
    }
    YArray& operator=(YArray&& other) noexcept {
        if (this != &other) {
            Clear_Strings();
            std::swap(data, other.data);
            std::swap(capacity, other.capacity);
            std::swap(count, other.count);
        }
        return *this;
    }
    ~YArray() { Clear_Strings(); }

    int32_t Count() const { return count; }
    /// Unchecked; the index must lie below the count.
    T& operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

    /// Appends a copy and returns the given value. Growth: 1, 2, then doubling. The value may
    /// be an element of this array. Throws std::bad_alloc (the array is then unchanged).
    const T& Append_String(const T& value) {
        T copy(value);
        uint32_t c = static_cast<uint32_t>(count);
        if (c >= 2) c = FillBelowTopBit(c);
        if (static_cast<int64_t>(c) >= capacity) Reallocate(static_cast<int32_t>(c + 1));
        new (data + count) T(std::move(copy));
        ++count;
        return value;
    }

    /// Removes the element at the index and moves the later ones down. With `keep` the element
    /// is not destroyed: the caller has already taken its bytes over. With `shrink` the storage
    /// is cut to fit the remaining count. Throws YException ("Index out of range.", code 0)
    /// for an index outside 0..count-1, leaving the array unchanged.
    void RemoveAt_String(int32_t index, bool keep, bool shrink) {
        if (index < 0 || index >= count) throw YException("", "Index out of range.", 0);
        if (!keep) data[index].~T();
        std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                     sizeof(T) * static_cast<size_t>(count - index - 1));
        --count;
        if (shrink) ResizeStorageFor(count);
    }

    /// RemoveAt_String for an array of pointers: the entry goes, what it points to stays.
    void RemoveAt_Ptr(int32_t index, bool shrink) requires std::is_pointer_v<T> { RemoveAt_String(index, true, shrink); }

    /// Appends copies of all elements of the other array (which may be this one).
    void AppendAll_Strings(const YArray& other) {
        const int32_t added = other.count;
        const int32_t target = FitCapacity(count + added);
        if (capacity < target) Reallocate(target);
        for (int32_t i = 0; i < added; ++i) {
            new (data + count) T(other.data[i]);
            ++count;
        }
    }

    /// The elements joined with the separator between them; empty for an empty array.
    YString Join_Strings(const YString& separator) const requires std::is_same_v<T, YString> {
        YString result;
        if (count == 0) return result;
        if (count == 1) return data[0];
        int64_t total = static_cast<int64_t>(separator.Length()) * (count - 1);
        for (int32_t i = 0; i < count; ++i) total += data[i].Length();
        if (total > 0x3FFFFFF0) throw std::bad_alloc();
        result.Reserve(static_cast<int32_t>(total));
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0) result.Append(separator);
            result.Append(data[i]);
        }
        return result;
    }

    /// Destroys every element and frees the storage.
    void Clear_Strings() noexcept {
        for (int32_t i = 0; i < count; ++i) data[i].~T();
        std::free(data);
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    /// For an array that owns what its entries point to: deletes every non-null entry (through
    /// its virtual destructor where it has one), then frees the storage.
    void Clear_Objects() noexcept requires std::is_pointer_v<T> {
        for (int32_t i = 0; i < count; ++i) {
            delete data[i];
            data[i] = nullptr;
        }
        Clear_Strings();
    }

    /// Makes this array a copy of the source; assigning an array to itself changes nothing.
    void Assign_Strings(const YArray& source) {
        if (this == &source) return;
        for (int32_t i = 0; i < count; ++i) data[i].~T();
        count = 0;
        ResizeStorageFor(source.count);
        for (int32_t i = 0; i < source.count; ++i) {
            new (data + i) T(source.data[i]);
            ++count;
        }
    }

private:
    static uint32_t FillBelowTopBit(uint32_t x) {
        x |= x >> 1;
        x |= x >> 2;
        x |= x >> 4;
        x |= x >> 8;
        x |= x >> 16;
        return x;
    }
    // The count itself up to 2, else the smallest power of two that holds it.
    static int32_t FitCapacity(int32_t n) {
        if (n <= 2) return n;
        return static_cast<int32_t>(FillBelowTopBit(static_cast<uint32_t>(n - 1)) + 1);
    }

    // Grows or shrinks the storage to the fitted capacity for n elements; none for zero.
    void ResizeStorageFor(int32_t n) {
        const int32_t target = FitCapacity(n);
        if (target == capacity) return;
        if (target == 0) {
            std::free(data);
            data = nullptr;
            capacity = 0;
        } else {
            Reallocate(target);
        }
    }

    void Reallocate(int32_t newCapacity) {
        if (newCapacity <= 0 || static_cast<uint64_t>(newCapacity) > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* grown = std::realloc(static_cast<void*>(data), sizeof(T) * static_cast<size_t>(newCapacity));
        if (!grown) throw std::bad_alloc();
        data = static_cast<T*>(grown);
        capacity = newCapacity;
    }
    void CopyFrom(const YArray& other) {
        if (other.count == 0) return;
        Reallocate(FitCapacity(other.count));
        for (int32_t i = 0; i < other.count; ++i) {
            new (data + i) T(other.data[i]);
            ++count;
        }
    }
};

}  // namespace veltrane::inline core
