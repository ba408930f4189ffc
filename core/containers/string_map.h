#pragma once
// YStringMap: a hash map with text keys matched without regard to case and accents. The bucket
// is HashName(key) & 31 and each bucket is kept in the order of that comparison, so a key found
// by the comparison must also have the same hash: keys that differ only by an accent are found
// only when their hashes select the same bucket. No lock: the owner serialises access.

#include <memory>
#include <type_traits>

#include "core/containers/hash_map.h"
#include "core/containers/hashed_name.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {

struct TextKeyTraits {
    static uint32_t Hash(const YString& key) { return HashName(key); }
    /// Whole texts compared ignoring case and accents, each read in its own storage.
    static int32_t Compare(const YString& a, const YString& b);
};

/// Value is what an entry holds: a flag (uint8_t), a pointer the map does not own (T*), an owned
/// object (std::unique_ptr<T>, deleted when its entry is cleared or removed) or a YString.
template <class Value>
class YStringMap : public YSortedBucketMap<YString, Value, TextKeyTraits> {
    using Base = YSortedBucketMap<YString, Value, TextKeyTraits>;

public:
    /// For pointer values: the stored pointer itself, or null when the key is absent.
    auto Find(const YString& key) const requires(std::is_pointer_v<Value> || requires(const Value& v) { v.get(); }) {
        const Value* v = Base::FindValue(key);
        if constexpr (std::is_pointer_v<Value>) return v ? *v : nullptr;
        else return v ? v->get() : nullptr;
    }
};

}  // namespace veltrane::inline core
