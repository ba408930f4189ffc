/*
 * Runs ItemLibrary over a temporary folder of real files. Most tests write item files, enciphered
 * by Encipher or plain, call LoadCache and then look at the items and at the index it leaves in
 * cache.dat. Whether a later LoadCache used the index or the item file is made visible by
 * RewriteCache, which plants values in the index that no item file holds. That works only after a
 * first LoadCache has written the index, and while the item files stay untouched.
 */
#include "presets/item_library.h"

#include <gtest/gtest.h>

#include <functional>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/compression/zlib_stream.h"
#include "io/crypto/blowfish_stream.h"
#include "io/streams/memory_stream.h"
#include "tests/support/temp_dir.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace {

// Used by both Encipher and the fixture's library, so items written with the default argument can
// be read without further setup.
constexpr const char* kKey = "test key of the owner";

std::string NativeText(const YString& text) { return ToNative(text); }

// Creates missing parent folders, so an item can be placed in a subfolder directly. An existing
// file is replaced, and the stream is closed before the function returns.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stored item form: the document's text deflated, then enciphered with the key.
std::string Encipher(const std::string& xml, const char* key = kKey) {
    // The text runs through a chain: the deflater writes into the cipher, and the cipher writes
    // into this memory stream.
    YMemoryStream cipherText;
    YBlowfishStream cipher(&cipherText);
    cipher.SetKeyText(YString(key));
    {
        // The deflater lives in its own block because it must be finished and gone before the
        // cipher is finished. Its last bytes would otherwise miss the cipher text.
        YZlibStream deflater;
        deflater.Init(&cipher, true, 100);
        deflater.Write(xml.data(), static_cast<int64_t>(xml.size()));
        deflater.Finish();
    }
    // Blowfish works on blocks of 8 bytes, so the cipher may still hold a partial one. The memory
    // stream is complete only after this call.
    cipher.Finish();
    return std::string(reinterpret_cast<const char*>(cipherText.Data()), static_cast<size_t>(cipherText.GetSize()));
}

// The argument is inserted as mark-up without escaping, which lets the tests pass whole elements
// as well as an empty string.
std::string ItemXml(const std::string& state) { return "<Item><CategoryState>" + state + "</CategoryState></Item>"; }

struct LibraryFixture : ::testing::Test {
    veltrane::test::TempDir dir;
    ItemLibrary library;

    LibraryFixture() {
        library.folder = FromNative(dir.Path().string());
        library.extensions = "item";
        library.keyText = kKey;
        library.version = "3";
        auto category = std::make_unique<ItemCategory>();
        // The space and the exclamation mark are deliberate: the item files name this category by
        // the element SoundType2.
        category->name = "Sound Type 2!";
        for (int i = 0; i < 41; ++i) {
            category->values.push_back(YString::FromInt(i));
            YString key("V");
            key.Append(YString::FromInt(i));
            // Keys and values run in parallel, and a value's position is its bit in the mask: V3
            // is bit 3, so the mask is 8. The 41st value, Bright, is bit 40, which does not fit
            // into 32 bits.
            category->valueKeys.push_back(i == 40 ? YString("Bright") : key);
        }
        library.categories.push_back(std::move(category));
    }

    fs::path Cache() const { return dir.Path() / "cache.dat"; }

    // Keeps the order of the library's list, so comparing the result checks the sorting too.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& item : library.items) names.push_back(NativeText(item->name));
        return names;
    }

    // Changes the index alone and leaves the item files as they are. The index must already exist,
    // so a LoadCache has to come first.
    void RewriteCache(const std::function<void(YXmlNode&)>& change) {
        YXmlNode cache;
        cache.LoadFile(FromNative(Cache().string()));
        change(cache);
        cache.SaveFile(FromNative(Cache().string()), false);
    }
};

}  // namespace

TEST_F(LibraryFixture, EmptyFolderListsNothingAndWritesNoIndex) {
    library.LoadCache();
    EXPECT_TRUE(library.items.empty());
    EXPECT_FALSE(fs::exists(Cache()));
}

TEST_F(LibraryFixture, ItemsSortNaturallyAndAnUnchangedReloadReadsNoItemFile) {
    WriteBytes(dir.Path() / "Pad 10.item", Encipher(ItemXml("")));
    WriteBytes(dir.Path() / "Pad 2.item", Encipher(ItemXml("<SoundType2 V3=\"\"/>")));
    WriteBytes(dir.Path() / "pad 1.item", Encipher(ItemXml("")));
    WriteBytes(dir.Path() / "other.txt", "not an item");
    library.LoadCache();
    // The numbers compare as numbers and case is ignored. A plain byte comparison would give Pad
    // 10, Pad 2, pad 1.
    EXPECT_EQ(Names(), (std::vector<std::string>{"pad 1.item", "Pad 2.item", "Pad 10.item"}));
    EXPECT_EQ(library.items[1]->categoryMasks[0], uint64_t{1} << 3);

    YXmlNode cache;
    cache.LoadFile(FromNative(Cache().string()));
    std::vector<std::string> cached;
    for (YXmlNode* entry = cache.FirstChild(); entry; entry = entry->NextSibling()) {
        YString name;
        cached.push_back(NativeText(entry->GetAttributeText(name, YHashedName::FromLiteral("Name"), YString())));
    }
    EXPECT_EQ(cached, Names());

    // An index value that the file does not hold proves that the file was not read again.
    RewriteCache([](YXmlNode& root) {
        // The first entry is pad 1.item, whose file names no category at all. Bit 40 can therefore
        // only come from the index.
        YVariant mask;
        mask.SetInt64(int64_t{1} << 40);
        root.FirstChild()->SetAttribute(YHashedName::FromLiteral("C0"), mask);
    });
    const std::string before = ReadBytes(Cache());
    library.LoadCache();
    ASSERT_EQ(library.items.size(), 3u);
    EXPECT_EQ(library.items[0]->categoryMasks[0], uint64_t{1} << 40);
    EXPECT_EQ(library.items[0]->categoryMasks[16], 0u);
    // Equal bytes show that a reload without changes did not write a different index either.
    EXPECT_EQ(ReadBytes(Cache()), before);
}

TEST_F(LibraryFixture, CategoryElementLosesItsPunctuationAndBit40SurvivesTheIndex) {
    WriteBytes(dir.Path() / "Bass" / "Deep.item",
               Encipher(ItemXml("<SoundType2 bright=\"\"><Exclude V1=\"0\"/></SoundType2><Sound_Type_2 V2=\"\"/>")));
    library.LoadCache();
    // An item in a subfolder is named by its path relative to the library folder, with a slash,
    // while fileName keeps the last part.
    ASSERT_EQ(Names(), std::vector<std::string>{"Bass/Deep.item"});
    EXPECT_EQ(NativeText(library.items[0]->fileName), "Deep.item");
    // The key matches although the file spells it in lower case. Bit 2 is missing because the
    // element with underscores is not taken for this category.
    EXPECT_EQ(library.items[0]->categoryMasks[0], uint64_t{1} << 40);
    // Keys below Exclude go to slot 16 for the category in slot 0. V1 sets bit 1 although its
    // value is "0", so the attribute's presence is what counts.
    EXPECT_EQ(library.items[0]->categoryMasks[16], uint64_t{1} << 1);

    library.LoadCache();  // now from the index
    EXPECT_EQ(library.items[0]->categoryMasks[0], uint64_t{1} << 40);
    // The exclusions do not come back from the index: after this load slot 16 reads 0, while slot
    // 0 is restored.
    EXPECT_EQ(library.items[0]->categoryMasks[16], 0u);
}

TEST_F(LibraryFixture, PlainItemReadAndEmptyItemLeftOutWithTheIndexRewrittenEveryTime) {
    // Neither deflated nor enciphered, yet read by the same call as the other items. V0 is bit 0,
    // so the expected mask is 1.
    WriteBytes(dir.Path() / "plain.item", "<?xml version=\"1.0\"?>" + ItemXml("<SoundType2 V0=\"\"/>"));
    WriteBytes(dir.Path() / "empty.item", "");
    library.LoadCache();
    ASSERT_EQ(Names(), std::vector<std::string>{"plain.item"});
    EXPECT_EQ(library.items[0]->categoryMasks[0], 1u);

    // The extra element would still be there if the second load had left the index file alone.
    RewriteCache([](YXmlNode& root) { root.AddChild(YString("Marker")); });
    library.LoadCache();
    EXPECT_EQ(Names(), std::vector<std::string>{"plain.item"});
    YXmlNode cache;
    cache.LoadFile(FromNative(Cache().string()));
    EXPECT_EQ(cache.FindSubItem(YString("Marker")), nullptr);
}

TEST_F(LibraryFixture, AnIndexOfAnotherVersionIsRebuiltFromTheItemFiles) {
    WriteBytes(dir.Path() / "a.item", Encipher(ItemXml("<SoundType2 V5=\"\"/>")));
    library.LoadCache();
    // The item file is unchanged, so the version is the only thing that sets the stored index
    // apart from the library.
    library.version = "4";
    library.LoadCache();
    ASSERT_EQ(Names(), std::vector<std::string>{"a.item"});
    EXPECT_EQ(library.items[0]->categoryMasks[0], uint64_t{1} << 5);
    YXmlNode cache;
    cache.LoadFile(FromNative(Cache().string()));
    YString stored;
    // The mask is the same whether it is read from the file or from the index, so the stored
    // version is the evidence that the index was written anew.
    EXPECT_EQ(NativeText(cache.GetAttributeText(stored, YHashedName::FromLiteral("Version"), YString())), "4");
}

TEST_F(LibraryFixture, IndexNamesMatchTheirExactSpellingFirstThenIgnoringCase) {
    // Two names that differ only in case have to stand side by side here, so the folder must be on
    // a file system that tells them apart.
    WriteBytes(dir.Path() / "Lead.item", Encipher(ItemXml("")));
    WriteBytes(dir.Path() / "lead.item", Encipher(ItemXml("")));
    WriteBytes(dir.Path() / "Keys.item", Encipher(ItemXml("")));
    library.LoadCache();
    RewriteCache([](YXmlNode& root) {
        for (YXmlNode* entry = root.FirstChild(); entry; entry = entry->NextSibling()) {
            YString name;
            entry->GetAttributeText(name, YHashedName::FromLiteral("Name"), YString());
            YVariant mask;
            // Gives each entry a mask of its own, 1, 2 or 4, so that a mask on the wrong item can
            // be traced to the entry it came from.
            mask.SetInt64(name.Equals(YString("Lead.item")) ? 1 : name.Equals(YString("lead.item")) ? 2 : 4);
            entry->SetAttribute(YHashedName::FromLiteral("C0"), mask);
            if (name.Equals(YString("Keys.item"))) {
                YVariant upper;
                // No file is spelled like this, so the entry can be found only by the comparison
                // that ignores case. Its mask 4 must still reach Keys.item.
                upper.SetText(YString("KEYS.ITEM"));
                entry->SetAttribute(YHashedName::FromLiteral("Name"), upper);
            }
        }
        // The two spellings in the opposite order of the listing, so a match by the first of
        // the equal names would swap them.
        YXmlNode* first = root.FirstChild()->NextSibling();
        // The node is appended again right away, so this removal must unlink it without deleting
        // it. Keys.item sorts first, which makes this node the first of the two spellings, and
        // moving it to the end swaps them.
        root.RemoveChild(first, true);
        root.AppendChild(first);
    });
    library.LoadCache();
    for (const auto& item : library.items) {
        const std::string name = NativeText(item->name);
        EXPECT_EQ(item->categoryMasks[0], name == "Lead.item" ? 1u : name == "lead.item" ? 2u : 4u) << name;
    }
    EXPECT_EQ(library.items.size(), 3u);
}

TEST_F(LibraryFixture, ABadTimeSendsThatEntryAndAllLaterOnesToTheirFiles) {
    for (const char* name : {"a.item", "b.item", "c.item"}) WriteBytes(dir.Path() / name, Encipher(ItemXml("")));
    library.LoadCache();
    RewriteCache([](YXmlNode& root) {
        YVariant mask;
        // The files name no category and would give 0, so 8 marks an item that was taken from the
        // index.
        mask.SetInt64(8);
        for (YXmlNode* entry = root.FirstChild(); entry; entry = entry->NextSibling())
            entry->SetAttribute(YHashedName::FromLiteral("C0"), mask);
        YVariant badTime;
        badTime.SetText(YString("2024-01-01T00:00:00"));
        // Only b.item gets the bad time. The entry of c.item is intact, so its mask of 0 below
        // shows that the rest of the index was given up after b.item.
        root.FirstChild()->NextSibling()->SetAttribute(YHashedName::FromLiteral("Time"), badTime);
    });
    library.LoadCache();
    ASSERT_EQ(library.items.size(), 3u);
    EXPECT_EQ(library.items[0]->categoryMasks[0], 8u);  // before the bad entry: from the index
    EXPECT_EQ(library.items[1]->categoryMasks[0], 0u);  // the bad one and the rest: from their files
    EXPECT_EQ(library.items[2]->categoryMasks[0], 0u);
}

TEST_F(LibraryFixture, PresetCountsAreTakenOnceWhileTheItemFileIsUnchanged) {
    WriteBytes(dir.Path() / "a.item", Encipher(ItemXml("")));
    WriteBytes(dir.Path() / "b.item", Encipher(ItemXml("")));
    // Counts as 2: presets inside folders are included, case is ignored and the folder itself does
    // not count. b.item has no such file and gets 0.
    WriteBytes(dir.Path() / "a.presets", "<Presets><preset/><Folder><PRESET/></Folder></Presets>");
    library.LoadCache();
    EXPECT_EQ(library.items[0]->presetCount, 2);
    EXPECT_EQ(library.items[1]->presetCount, 0);

    // The companion file changes; the item file does not, so the stored count stands.
    WriteBytes(dir.Path() / "a.presets", "<Presets><preset/></Presets>");
    library.LoadCache();
    EXPECT_EQ(library.items[0]->presetCount, 2);

    // Without "Presets" in the index the count is taken again and the index rewritten.
    RewriteCache([](YXmlNode& root) { root.FirstChild()->RemoveAttribute(YHashedName::FromLiteral("Presets")); });
    library.LoadCache();
    EXPECT_EQ(library.items[0]->presetCount, 1);
    YXmlNode cache;
    cache.LoadFile(FromNative(Cache().string()));
    EXPECT_EQ(cache.FirstChild()->GetRequiredAttribute(YHashedName::FromLiteral("Presets")).ToInt(), 1);
}

TEST_F(LibraryFixture, FavouritesMarkItemsByNameIgnoringCase) {
    WriteBytes(dir.Path() / "a.item", Encipher(ItemXml("")));
    WriteBytes(dir.Path() / "b.item", Encipher(ItemXml("")));
    // The element names match without regard to case as well. The entry gone.item has no file
    // behind it and must not add an item, which the size check covers.
    WriteBytes(dir.Path() / "Favourites.xml",
               "<Favourites><Item>A.ITEM</Item><used>a.item</used><USED>b.item</USED><item>gone.item</item></Favourites>");
    library.LoadCache();
    ASSERT_EQ(library.items.size(), 2u);
    EXPECT_EQ(library.items[0]->favourite, 1);
    EXPECT_EQ(library.items[0]->used, 1);
    EXPECT_EQ(library.items[1]->favourite, 0);
    EXPECT_EQ(library.items[1]->used, 1);
}

TEST_F(LibraryFixture, AnItemThatInflatesPastTheLimitIsNotHeldInMemory) {
    // 80 MiB of zeros deflate to about 80 KiB; the inflater stops at 64 MiB and the plain
    // reading of the cipher text yields no memberships.
    std::string big(80u << 20, ' ');
    // The filler sits before the closing tags, so the end of the document lies beyond 80 MiB and
    // is never reached within the limit of 64 MiB.
    const std::string xml = ItemXml("<SoundType2 V0=\"\"/>" + big);
    big.clear();
    WriteBytes(dir.Path() / "bomb.item", Encipher(xml));
    YXmlNode document;
    // Throwing and returning are both accepted. What counts is that the document holds no category
    // state afterwards.
    try {
        library.ReadItemFile(YString("bomb.item"), document);
    } catch (const YException&) {
    }
    EXPECT_EQ(document.FindSubItem(YString("CategoryState")), nullptr);
}

// The key schedule of the last key text is kept: a library with another key reads with its own.
TEST_F(LibraryFixture, EachKeyTextReadsTheItemsEncipheredWithIt) {
    WriteBytes(dir.Path() / "own.item", Encipher(ItemXml("<SoundType2 V1=\"\"/>")));
    WriteBytes(dir.Path() / "other.item", Encipher(ItemXml("<SoundType2 V2=\"\"/>"), "another key"));
    // Tells whether the item could be read with the given key. A wrong key may end in an exception
    // or in a document without the expected element, and both count as not read.
    const auto read = [&](const char* key, const char* name) {
        library.keyText = key;
        YXmlNode document;
        try {
            library.ReadItemFile(YString(name), document);
        } catch (const YException&) {
        }
        return document.FindSubItem(YString("CategoryState")) != nullptr;
    };
    // The second round goes back to the first key after the other one was in use, so a schedule
    // kept from the wrong key would show up.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(read(kKey, "own.item"));
        EXPECT_FALSE(read(kKey, "other.item"));
        EXPECT_TRUE(read("another key", "other.item"));
        EXPECT_FALSE(read("another key", "own.item"));
    }
}

TEST(ItemInfoTest, ExchangeWritesOnlyFilledTextsAndReadsMissingOnesAsEmpty) {
    ItemInfo info;
    info.author = "Ann";
    info.infoText = "warm";
    YXmlNode element(YString("CategoryItemInfo"));
    info.Exchange(true, element);
    // At least one text was written. The one left empty, www, must not even appear as an
    // attribute.
    ASSERT_EQ(element.Attributes().First() != nullptr, true);
    EXPECT_FALSE(element.HasAttribute(YHashedName::FromLiteral("WWW")));

    YXmlNode document(YString("Item"));
    // Gives the document a child of another name, so the search has something to pass over.
    document.AppendChild(YXmlNode::New(YString("x")));
    ItemInfo read;
    // Filled beforehand to show that reading clears old texts and does not merely skip what is
    // missing.
    read.www = "stale";
    ReadCategoryItemInfo(document, read);  // no element: every text empty
    EXPECT_TRUE(read.www.IsEmpty());
    document.AddChild(YString("CategoryItemInfo"))->Assign(element);
    ReadCategoryItemInfo(document, read);
    EXPECT_EQ(NativeText(read.author), "Ann");
    EXPECT_EQ(NativeText(read.infoText), "warm");
    EXPECT_TRUE(read.email.IsEmpty());
}
