/*
 * Maps the type names of GUI definitions to creators and builds the registry that holds them on
 * the first request. Value types come from one table of names and factory functions;
 * RegisterControlCreators adds the control side. Registration and lookup must pick a bucket with
 * the same hash and divisor, and the binary search depends on the order InsertInBucket keeps.
 * Lookups take no lock, so registering or clearing must not run beside them.
 */
#include "gui/definitions/type_registry.h"

#include <mutex>
#include <vector>

#include "core/containers/hashed_name.h"
#include "gui/definitions/control_creators.h"
#include "gui/values/choice_values.h"
#include "gui/values/frequency_values.h"
#include "gui/values/unit_values.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

using MakeValue = std::unique_ptr<YValue> (*)();

// A value creator: makes the value with its type's settings, then lets it read the element.
class MadeValueCreator final : public ValueCreator {
public:
    explicit MadeValueCreator(MakeValue make) : make_(make) {}
    // The unique_ptr owns the value before it reads, so an exception from ReadXml deletes the
    // half-read value on its way out.
    std::unique_ptr<YValue> Create(YXmlNode& element) override {
        std::unique_ptr<YValue> value = make_();
        value->ReadXml(element);
        return value;
    }

private:
    MakeValue make_;
};

template <class Value>
std::unique_ptr<YValue> Make() {
    return std::make_unique<Value>();
}

struct ValueType {
    const char* name;
    MakeValue make;
};

// Registration order: the numbers ("int" and "int32" build the same type), then the choices.
const ValueType kValueTypes[] = {
    {"int", &Make<YValueInt32>},
    {"int32", &Make<YValueInt32>},
    {"int64", &Make<YValueInt64>},
    {"int16", &Make<YValueInt16>},
    {"float", &Make<YValueFloat>},
    {"double", &Make<YValueDouble>},
    {"stepdouble", &Make<YValueStepDouble>},
    {"percents", &Make<YValuePercents>},
    {"signalgeneratorshape", &Make<YValueSignalGeneratorShape>},
    {"frequency", &Make<YValueFrequency>},
    {"frequencylog", &Make<YValueFrequencyLog>},
    {"frequencylinear", &Make<YValueFrequencyLinear>},
    {"volume", &Make<YValueVolume>},
    {"panorama", &Make<YValuePanorama>},
    {"pitch", &Make<YValuePitch>},
    {"timems", &Make<YValueTimeMs>},
    {"stdicon", &Make<YValueStdIcon>},
    {"stdbitmap", &Make<YValueStdBitmap>},
    {"stdcursor", &Make<YValueStdCursor>},
    {"stdfont", &Make<YValueStdFont>},
    {"stdcolor", &Make<YValueStdColor>},
    {"horizontalobjectlayout", &Make<YValueHorizontalObjectLayout>},
    {"verticalobjectlayout", &Make<YValueVerticalObjectLayout>},
    {"language", &Make<YValueLanguage>},
    {"country", &Make<YValueCountry>},
    {"threadpriority", &Make<YValueThreadPriority>},
    {"controltype", &Make<YValueControlType>},
    {"captiontype", &Make<YValueCaptionType>},
    {"modalvalue", &Make<YValueModalValue>},
    {"checkboxstate", &Make<YValueCheckBoxState>},
};

// Binary search with the same comparison InsertInBucket sorts by; a different one here would miss
// entries. An empty bucket starts with high at -1 and gives null at once. With five entries the
// search looks at index 2 first, then at 0 or 3.
template <class Creator>
Creator* FindInBucket(const TypeBucket<Creator>& bucket, const YString& name) {
    int32_t low = 0, high = bucket.count - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int32_t order = CompareTextNoCase(bucket.entries[middle]->name, name);
        if (order == 0) return bucket.entries[middle].get();
        (order < 0 ? low : high) = order < 0 ? middle + 1 : middle - 1;
    }
    return nullptr;
}

template <class Creator, int32_t N>
void ClearBuckets(TypeBucket<Creator> (&buckets)[N]) {
    for (TypeBucket<Creator>& bucket : buckets) bucket = TypeBucket<Creator>();
}

// The remainder is taken unsigned, so a hash with its top bit set still gives an index from 0 to
// buckets - 1. A hash of 77 falls in control bucket 13 and in value bucket 5.
int32_t BucketOf(const YString& name, int32_t buckets) {
    return static_cast<int32_t>(HashName(name) % static_cast<uint32_t>(buckets));
}

std::mutex g_buildLock;

}  // namespace

// The name is set before the insert because InsertInBucket reads it from the creator to find the
// place. An equal name replaces nothing: both creators stay and total_ counts both.
void TypeRegistry::RegisterControl(const YString& name, std::unique_ptr<ControlCreator> creator) {
    creator->name = name;
    InsertInBucket(controls_[BucketOf(name, kControlBuckets)], std::move(creator));
    ++total_;
}

void TypeRegistry::RegisterValue(const YString& name, std::unique_ptr<ValueCreator> creator) {
    creator->name = name;
    InsertInBucket(values_[BucketOf(name, kValueBuckets)], std::move(creator));
    ++total_;
}

ControlCreator* TypeRegistry::Find(const YXmlNode& element) const {
    const YString name = element.Name();
    return FindInBucket(controls_[BucketOf(name, kControlBuckets)], name);
}

ValueCreator* TypeRegistry::FindValue(const YString& typeName) const {
    return FindInBucket(values_[BucketOf(typeName, kValueBuckets)], typeName);
}

std::unique_ptr<YValue> TypeRegistry::CreateValue(YXmlNode& element) const {
    const YString type = element.GetRequiredAttribute(YHashedName::FromLiteral("type")).ToString();
    ValueCreator* creator = FindValue(type);
    return creator ? creator->Create(element) : nullptr;
}

// Overwriting a bucket frees its array and the creators in it, so pointers handed out by Find and
// FindValue dangle afterwards.
void TypeRegistry::Clear() {
    ClearBuckets(controls_);
    ClearBuckets(values_);
    total_ = 0;
}

const char* const* TypeRegistry::ValueTypeNames(int32_t& count) {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list;
        for (const ValueType& type : kValueTypes) list.push_back(type.name);
        return list;
    }();
    count = static_cast<int32_t>(names.size());
    return names.data();
}

TypeRegistry& EnsureTypeRegistry() {
    LibrarySubsystems& library = LibrarySubsystems::Instance();
    // The lock covers the test as well as the build, so two first callers cannot both build. A
    // std::mutex is not recursive: code called during the build must use the registry it is given
    // and not call this function.
    std::lock_guard<std::mutex> hold(g_buildLock);
    if (!library.typeRegistry) {
        auto registry = std::make_unique<TypeRegistry>();
        for (const ValueType& type : kValueTypes)
            registry->RegisterValue(YString(type.name), std::make_unique<MadeValueCreator>(type.make));
        RegisterControlCreators(*registry);
        // The registry is stored once it is full; an exception before this point leaves the slot
        // empty, and the next call builds again.
        library.typeRegistry = std::move(registry);
    }
    return static_cast<TypeRegistry&>(*library.typeRegistry);
}

}  // namespace veltrane::inline gui
