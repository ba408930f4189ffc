/*
 * Tests the resource library format: a 12-byte header, an index tree and a data block that the
 * index entries cut into resources. The helpers build such libraries byte by byte, so the tests
 * control every size and offset, including wrong ones. Most cases run through both Load, after
 * which the library holds its own data, and LoadFromMemory, after which it points into the
 * caller's bytes; those bytes must then outlive it.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/streams/memory_stream.h"
#include "tests/xml/xml_test_util.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

using namespace xmltest;

namespace {

YHashedName IndexAttributeName(const char* text) {
    YHashedName name;
    name.Set(YString(text));
    return name;
}

std::string Int32(int32_t v) {
    // Shifting the unsigned form is well defined for negative values too. The low byte comes first
    // whatever the machine: 71 becomes 47 00 00 00 in hex, and -1 becomes four FF bytes.
    const uint32_t u = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 24)};
}

std::string Ybx(const YXmlNode& node) {
    YMemoryStream stream;
    // Passing false keeps the index uncompressed, so its bytes can be compared and it begins with
    // the plain signature.
    node.SaveYbx(stream, false);
    return Contents(stream);
}

std::string Library(const std::string& index, const std::string& data) {
    // The sizes are taken from the strings themselves, so a library built here has a consistent
    // header. Tests that need a wrong size put the header together on their own.
    return Int32(0) + Int32(static_cast<int32_t>(index.size())) + Int32(static_cast<int32_t>(data.size())) + index + data;
}


std::string ReadInSmallBlocks(YStream& stream) {
    std::string out;
    char block[7];  // small reads cross the inflater's blocks
    for (int64_t got; (got = stream.Read(block, sizeof block)) > 0;) out.append(block, static_cast<size_t>(got));
    return out;
}

// An index with entries (id, offset, size, compressed or -1 for none).
struct Entry {
    const char* id;
    int32_t offset;
    int32_t size;
    int32_t compressed;
};
std::string Index(std::initializer_list<Entry> entries) {
    YXmlNode root(YString("solution"));
    YXmlNode* resources = root.AddChild(YString("resources"));
    for (const Entry& e : entries) {
        // The element name carries the id as well, but lookup goes by the id attribute: the pack
        // index test below finds its entry although the element is just called "resource".
        YXmlNode* r = resources->AddChild(Text(std::string("resource") + e.id));
        r->SetAttribute(IndexAttributeName("id"), V(e.id));
        r->SetAttribute(IndexAttributeName("offset"), V(e.offset));
        r->SetAttribute(IndexAttributeName("size"), V(e.size));
        // A value of 0 still writes the attribute, so "present but zero" and "absent" can both be
        // tested as uncompressed.
        if (e.compressed >= 0) r->SetAttribute(IndexAttributeName("compressed"), V(e.compressed));
    }
    return Ybx(root);
}

}  // namespace

TEST(ResourceLibrary, PackIndexIsSeventyOneBytes) {
    YXmlNode root(YString("solution"));
    YXmlNode* r = root.AddChild(YString("resources"))->AddChild(YString("resource"));
    r->SetAttribute(IndexAttributeName("id"), V("ystyle"));
    YVariant offset;
    // The offset has to be an 8-bit value for the index to come to 71 bytes; as a 32-bit value it
    // would take three bytes more.
    offset.SetInt8(0);
    r->SetAttribute(IndexAttributeName("offset"), offset);
    r->SetAttribute(IndexAttributeName("size"), V(int32_t{2398766}));
    const std::string index = Ybx(root);
    ASSERT_EQ(index.size(), 71u);
    // The literal is split before the digits 1 and 4 because "\01" would be read as a single octal
    // escape. The size 2398766 is 0x249A2E, stored low byte first as 2E 9A 24 00. The explicit
    // length is needed because of the zero bytes inside.
    EXPECT_EQ(index, std::string("\0YBXXsolution\0Xresources\0Xresource\0Aid\0systyle\0Aoffset\0"
                                 "1\0Asize\0"
                                 "4\x2e\x9a\x24\0//~",
                                 71));

    // The same index over a small data block, attached without copying.
    std::string bytes = Library(index, std::string(2398766, 'x'));
    YMemoryStream stream;
    stream.Attach(bytes.data(), static_cast<int64_t>(bytes.size()));
    YResourceLibrary library;
    library.LoadFromMemory(stream);
    ASSERT_EQ(library.Count(), 1);
    EXPECT_TRUE(library.IsDataBorrowed());
    // The data begins after the 12-byte header and the 71-byte index, at 83. The entry has offset
    // 0, so its window below starts at the very same address.
    EXPECT_EQ(library.Data(), reinterpret_cast<const uint8_t*>(bytes.data()) + 83);
    YMemoryStream& window = library.GetResource(YString("YStyle")).GetMemoryStream();
    EXPECT_EQ(window.Data(), library.Data());
    EXPECT_EQ(window.GetSize(), 2398766);
}

TEST(ResourceLibrary, ResourcesReadPlainAndCompressed) {
    const std::string packed = Deflate("inflated bytes of the second resource");
    const std::string data = "first!" + packed + "unused";
    // "first!" fills bytes 0 to 5 and the compressed data starts at 6. The third entry has size 0
    // inside the first one's range, and the tail "unused" belongs to no entry; neither may be
    // refused.
    const std::string bytes = Library(Index({{"one", 0, 6, -1},
                                             {"two", 6, static_cast<int32_t>(packed.size()), 1},
                                             {"empty", 3, 0, 0}}),
                                      data);
    for (bool fromMemory : {false, true}) {
        // Declared before the library and so destroyed after it, which keeps the borrowed bytes
        // valid for the library's whole life.
        YMemoryStream stream;
        Fill(stream, bytes);
        YResourceLibrary library;
        fromMemory ? library.LoadFromMemory(stream) : library.Load(stream);
        ASSERT_EQ(library.Count(), 3);
        EXPECT_EQ(library.IsDataBorrowed(), fromMemory);
        EXPECT_TRUE(library.HasResource(YString("ONE")));
        EXPECT_EQ(ReadInSmallBlocks(library.GetResource(YString("one")).GetStream()), "first!");
        EXPECT_EQ(Contents(library.GetResource(YString("one")).GetMemoryStream()), "first!");

        YResource& two = library.GetResource(YString("Two"));
        YStream& s = two.GetStream();
        char head[8];
        ASSERT_EQ(s.Read(head, 8), 8);
        // A resource has one stream, and asking for it again rewinds it. After the eight bytes
        // read above, s therefore delivers the full text again, and anyone else still reading from
        // it would lose their place.
        EXPECT_EQ(&two.GetStream(), &s);  // the same stream, restarted
        EXPECT_EQ(ReadInSmallBlocks(s), "inflated bytes of the second resource");
        // A memory window shows the stored bytes directly, which for a compressed entry would be
        // the packed form, so the call throws instead.
        EXPECT_EQ(MessageOf([&] { two.GetMemoryStream(); }), "Attempt to attach compressed resource using memory-stream.");
        EXPECT_EQ(ReadInSmallBlocks(library.GetResource(YString("empty")).GetStream()), "");

        EXPECT_FALSE(library.HasResource(YString("three")));
        EXPECT_EQ(MessageOf([&] { library.GetResource(YString("three")); }), "Cannot find requested resource (three).");
    }
}

TEST(ResourceLibrary, SaveAndLoadAgain) {
    YMemoryStream stream;
    // The entries are listed in a different order from their data: "a" is the three bytes at
    // offset 2 and "b" the two at offset 0. Mixed-up offsets after saving would show at once.
    Fill(stream, Library(Index({{"a", 2, 3, -1}, {"b", 0, 2, -1}}), "xyABC"));
    YResourceLibrary library;
    library.Load(stream);
    YMemoryStream saved;
    library.Save(saved);
    const std::string bytes = Contents(saved);
    // Byte 12 is the first after the header, where the index begins.
    EXPECT_NE(bytes.substr(12, 4), std::string("\0YBX", 4));  // the index is compressed now
    YMemoryStream again;
    Fill(again, bytes);
    YResourceLibrary copy;
    copy.Load(again);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(ReadInSmallBlocks(copy.GetResource(YString("a")).GetStream()), "ABC");
    EXPECT_EQ(ReadInSmallBlocks(copy.GetResource(YString("b")).GetStream()), "xy");
    EXPECT_EQ(copy.At(0).Element()->Name(), YString("resourcea"));

    // Loading forgets what the library held before.
    YXmlNode bare(YString("solution"));
    YMemoryStream empty;
    Fill(empty, Library(Ybx(bare), ""));
    copy.Load(empty);
    EXPECT_EQ(copy.Count(), 0);
    // The loaded index has only a root, yet the "resources" node is there afterwards, so code that
    // looks it up finds it in an empty library as well.
    EXPECT_TRUE(copy.FindSubItem(YString("resources")));
}

TEST(ResourceLibrary, DamagedLibrariesAreRefused) {
    const std::string good = Index({{"a", 0, 4, -1}});
    // The first four cases run out of bytes or give a negative size: 8 of 12 header bytes, an
    // index size one too large, an index size of -1, and 9 data bytes claimed where 4 exist. The
    // others have a sound header but an entry outside the data, such as offset 2 plus size 4 in 4
    // bytes. In the last, the sum 4294967294 would wrap to -2 in 32 bits and seem to fit.
    const std::pair<std::string, std::string> cases[] = {
        {Int32(0) + Int32(5), "Could not read the required data from stream."},
        {Int32(0) + Int32(static_cast<int32_t>(good.size()) + 1) + Int32(4) + good + "data",
         "Could not read the required data from stream."},
        {Int32(0) + Int32(-1) + Int32(0), "Could not read the required data from stream."},
        {Int32(0) + Int32(static_cast<int32_t>(good.size())) + Int32(9) + good + "data",
         "Could not read the required data from stream."},
        {Library(Index({{"a", 2, 4, -1}}), "data"), "Resource (a) lies outside the library's data."},
        {Library(Index({{"a", -1, 1, -1}}), "data"), "Resource (a) lies outside the library's data."},
        {Library(Index({{"a", 0, -2, -1}}), "data"), "Resource (a) lies outside the library's data."},
        {Library(Index({{"a", 0x7fffffff, 0x7fffffff, -1}}), "data"), "Resource (a) lies outside the library's data."},
    };
    for (const auto& [bytes, message] : cases) {
        for (bool fromMemory : {false, true}) {
            YMemoryStream stream;
            Fill(stream, bytes);
            YResourceLibrary library;
            EXPECT_EQ(MessageOf([&] { fromMemory ? library.LoadFromMemory(stream) : library.Load(stream); }), message);
        }
    }

    // An entry without an offset: the ones before it stay.
    YXmlNode root(YString("r"));
    YXmlNode* resources = root.AddChild(YString("resources"));
    YXmlNode* first = resources->AddChild(YString("resource"));
    first->SetAttribute(IndexAttributeName("id"), V("ok"));
    first->SetAttribute(IndexAttributeName("offset"), V(int32_t{0}));
    first->SetAttribute(IndexAttributeName("size"), V(int32_t{1}));
    // Carries an id and a size but no offset, which is a required attribute.
    YXmlNode* second = resources->AddChild(YString("resource"));
    second->SetAttribute(IndexAttributeName("id"), V("bad"));
    second->SetAttribute(IndexAttributeName("size"), V(int32_t{1}));
    YMemoryStream stream;
    Fill(stream, Library(Ybx(root), "z"));
    YResourceLibrary library;
    EXPECT_EQ(MessageOf([&] { library.Load(stream); }), "Could not find required attribute (offset).");
    // Entries are taken one at a time and a failure does not undo the earlier ones, so a caller
    // that catches the exception holds a partly filled library.
    EXPECT_EQ(library.Count(), 1);
}
