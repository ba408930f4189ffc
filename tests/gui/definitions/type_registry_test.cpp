/*
 * Checks the sorted buckets that hold control creators, the lookup by name, the creation of values
 * by type name and the lifetime of the shared registry. Creators are handed over as unique
 * pointers, so the bucket or registry that takes one also deletes it. Tests of plain lookup use a
 * local registry, while value creation and shutdown work on the shared one that EnsureTypeRegistry
 * builds on demand.
 */
#include "gui/definitions/type_registry.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "tests/gui/values/value_test_util.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using veltrane::test::Ascii;

// Does nothing on Create and serves as a marker. If a counter is given, the destructor adds one to
// it, so the counter must outlive the creator.
struct CountingCreator : ControlCreator {
    explicit CountingCreator(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~CountingCreator() override {
        if (destroyed_) ++*destroyed_;
    }
    void Create(YControl&, YXmlNode&, bool) override {}
    int* destroyed_;
};

std::unique_ptr<ControlCreator> NamedCreator(const char* name) {
    auto creator = std::make_unique<CountingCreator>();
    creator->name = YString(name);
    return creator;
}

TEST(TypeRegistry, InsertInBucketKeepsNamesSortedAndGrowsByPowersOfTwo) {
    TypeBucket<ControlCreator> bucket;
    const struct {
        const char* name;
        int32_t position, capacity;
    } steps[] = {{"B", 0, 1}, {"D", 1, 2}, {"A", 0, 4}, {"C", 2, 4}};
    for (const auto& s : steps) {
        EXPECT_EQ(TypeRegistry::InsertInBucket(bucket, NamedCreator(s.name)), s.position) << s.name;
        EXPECT_EQ(bucket.capacity, s.capacity) << s.name;
    }
    // Equal names (ignoring case) go before the existing one while the bucket is small.
    EXPECT_EQ(TypeRegistry::InsertInBucket(bucket, NamedCreator("b")), 1);
    for (const char* name : {"E", "F", "G"}) TypeRegistry::InsertInBucket(bucket, NamedCreator(name));
    ASSERT_EQ(bucket.count, 8);
    EXPECT_EQ(TypeRegistry::InsertInBucket(bucket, NamedCreator("Z")), 8);  // greater than all: appended
    EXPECT_EQ(bucket.capacity, 16);
    // The order is now A, b, B, C, D, E, F, G, Z, so the new name belongs right after C at index
    // 3.
    EXPECT_EQ(TypeRegistry::InsertInBucket(bucket, NamedCreator("Cc")), 4);  // placed by the bisection
    EXPECT_EQ(TypeRegistry::InsertInBucket(bucket, NamedCreator("0")), 0);
    for (int32_t i = 0; i + 1 < bucket.count; ++i)
        EXPECT_LE(CompareTextNoCase(bucket.entries[i]->name, bucket.entries[i + 1]->name), 0) << i;
}

TEST(TypeRegistry, CreatesEveryValueTypeByName) {
    TypeRegistry& registry = EnsureTypeRegistry();
    int32_t count = 0;
    const char* const* names = TypeRegistry::ValueTypeNames(count);
    // A wrong count stops the test here, before the fixed indexes below could read past the table.
    ASSERT_EQ(count, 30);
    EXPECT_STREQ(names[0], "int");
    EXPECT_STREQ(names[15], "timems");
    EXPECT_STREQ(names[29], "checkboxstate");
    for (int32_t i = 0; i < count; ++i) {
        auto value = valuetest::Create({{"type", names[i]}, {"id", "x"}});
        ASSERT_TRUE(value) << names[i];
        EXPECT_EQ(Ascii(value->name.ToString()), "x");
        EXPECT_FALSE(value->GetText().IsEmpty()) << names[i];
        // Value-type names are not control names.
        EXPECT_EQ(registry.Find(YXmlNode(YString(names[i]))), nullptr) << names[i];
    }
    EXPECT_TRUE(valuetest::Create({{"type", "FREQUENCY"}}));  // case does not matter
    // An unknown type gives a null result, while an absent type attribute throws, as checked next.
    EXPECT_FALSE(valuetest::Create({{"type", "decibels"}}));
    veltrane::test::ExpectYException(
        [] {
            valuetest::Create({{"id", "untyped"}});
        },
        "Could not find required attribute (type).", 0);
}

TEST(TypeRegistry, FindsRegisteredControlNamesIgnoringCase) {
    TypeRegistry registry;
    for (const char* name : {"grid", "top", "button", "edit", "knob"})
        registry.RegisterControl(YString(name), std::make_unique<CountingCreator>());
    EXPECT_EQ(registry.Count(), 5);
    ControlCreator* knob = registry.Find(YXmlNode(YString("Knob")));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(Ascii(knob->name), "knob");
    EXPECT_EQ(registry.Find(YXmlNode(YString("slider"))), nullptr);
    registry.Clear();
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(registry.Find(YXmlNode(YString("knob"))), nullptr);
}

TEST(TypeRegistry, LibraryShutdownDeletesTheRegistry) {
    int destroyed = 0;
    EnsureTypeRegistry().RegisterControl(YString("probe"), std::make_unique<CountingCreator>(&destroyed));
    // Shutdown deletes the shared registry together with its creators, so a reference obtained
    // earlier must not be used after it.
    LibrarySubsystems::Instance().Shutdown();
    EXPECT_EQ(destroyed, 1);
    // A later use builds it again.
    EXPECT_TRUE(valuetest::Create({{"type", "int"}}));
    // The registry built anew lacks the earlier registration; a creator added from outside has to
    // be registered again.
    EXPECT_EQ(EnsureTypeRegistry().Find(YXmlNode(YString("probe"))), nullptr);
}

}  // namespace
