#pragma once
// The registry of GUI-definition type names: one creator per name, in 32 buckets for control and
// layout names and 8 for value-type names, each bucket chosen by the name hash (A to Z folded)
// and kept sorted by name ignoring case and accents. Built once (EnsureTypeRegistry) into the
// library's shared state, which deletes it at shutdown; after the build it is only read, so any
// thread may look names up.

#include <cstdint>
#include <memory>
#include <utility>

#include "core/text/text_compare.h"
#include "core/base/ystring.h"
#include "gui/values/value.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YControl;

/// Builds the control or layout of one GUI type name into its owner (the creators come with the
/// controls and layouts they build).
class ControlCreator {
public:
    virtual ~ControlCreator() = default;
    virtual void Create(YControl& owner, YXmlNode& element, bool addToLayout) = 0;
    YString name;  // set at registration
};

/// Builds the value of one value-type name from its definition element; the caller owns it.
class ValueCreator {
public:
    virtual ~ValueCreator() = default;
    virtual std::unique_ptr<YValue> Create(YXmlNode& element) = 0;
    YString name;  // set at registration
};

/// One bucket: creators sorted ascending by name; the array grows to powers of two.
template <class Creator>
struct TypeBucket {
    std::unique_ptr<std::unique_ptr<Creator>[]> entries;
    int32_t capacity = 0;
    int32_t count = 0;
};

class TypeRegistry final : public LibraryService {
public:
    static constexpr int32_t kControlBuckets = 32;
    static constexpr int32_t kValueBuckets = 8;

    TypeRegistry() = default;
    ~TypeRegistry() override { Clear(); }

    /// Inserts the creator where the order by name stays (a new name goes before the first entry
    /// that is not smaller) and returns that index.
    template <class Creator>
    static int32_t InsertInBucket(TypeBucket<Creator>& bucket, std::unique_ptr<Creator> creator);

    void RegisterControl(const YString& name, std::unique_ptr<ControlCreator> creator);
    void RegisterValue(const YString& name, std::unique_ptr<ValueCreator> creator);

    /// The creator of the element's name among the control and layout names, or null.
    ControlCreator* Find(const YXmlNode& element) const;
    /// The creator of a value-type name, or null.
    ValueCreator* FindValue(const YString& typeName) const;
    /// The value its required "type" attribute names, built from the element; null when no
    /// creator has that name. Throws YException ("Could not find required attribute ({0}).")
    /// without "type", and what the value's ReadXml throws.
    std::unique_ptr<YValue> CreateValue(YXmlNode& element) const;

    /// Deletes every creator.
    void Clear();
    int32_t Count() const { return total_; }

    /// The value-type names in registration order.
    static const char* const* ValueTypeNames(int32_t& count);

private:
    TypeBucket<ControlCreator> controls_[kControlBuckets];
    TypeBucket<ValueCreator> values_[kValueBuckets];
    int32_t total_ = 0;
};

/// Builds the registry once (every value-type name registered) and returns it; later calls only
/// return it. Safe from any thread.
TypeRegistry& EnsureTypeRegistry();

template <class Creator>
int32_t TypeRegistry::InsertInBucket(TypeBucket<Creator>& bucket, std::unique_ptr<Creator> creator) {
    const int32_t n = bucket.count;
    const YString& name = creator->name;
    auto compare = [&](int32_t i) { return CompareTextNoCase(bucket.entries[i]->name, name); };
    int32_t position = n;
    if (n <= 7) {
        for (int32_t i = 0; i < n; ++i) {
            if (compare(i) >= 0) {
                position = i;
                break;
            }
        }
    } else if (compare(n - 1) > 0) {
        int32_t s = 0, e = n - 1;
        if (compare(s) >= 0) {
            position = s;
        } else if (compare(e) <= 0) {
            position = e;
        } else {
            for (;;) {
                if (e == s + 1) {
                    position = e;
                    break;
                }
                const int32_t j = s + (e - s) / 2;
                const int32_t order = compare(j);
                if (order == 0) {
                    position = j;
                    break;
                }
                (order < 0 ? s : e) = j;
            }
        }
    }
    int32_t grown = 1;
    while (grown <= n) grown *= 2;  // the smallest power of two above n
    if (bucket.capacity < grown) {
        auto entries = std::make_unique<std::unique_ptr<Creator>[]>(static_cast<size_t>(grown));
        for (int32_t i = 0; i < n; ++i) entries[i] = std::move(bucket.entries[i]);
        bucket.entries = std::move(entries);
        bucket.capacity = grown;
    }
    for (int32_t i = n; i > position; --i) bucket.entries[i] = std::move(bucket.entries[i - 1]);
    bucket.entries[position] = std::move(creator);
    bucket.count = n + 1;
    return position;
}

}  // namespace veltrane::inline gui
