/*
 * Checks the directory items of the folder tree, and the settings a folder can carry, against real
 * folders in a temporary directory. The settings tests feed XML text through a memory stream first
 * and then load `.dirsettings` files from disk; the item tests meet the same settings again as
 * font and priority of loaded children. Loading takes two steps throughout: the children-loaded
 * mark is set on an item, then LoadChildren is called on it. Most item tests reduce the children
 * to a list of names, so one comparison covers both which folders are listed and in what order.
 */
#include "gui/dialogs/directory_item.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "gui/dialogs/directory_settings.h"
#include "io/files/file_enumerator.h"
#include "io/files/system_folders.h"
#include "io/streams/memory_stream.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

// Binary mode writes the bytes as given, so the file is as long as the string, which the size
// limit test relies on. The stream closes on return, so the file is complete for the caller.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The cast relies on the children of a directory item being directory items themselves. Names come
// in child order.
Strings ChildItemNames(const YDirectoryItem& item) {
    Strings names;
    for (const YTreeItem* child : item.children)
        names.push_back(ToNative(static_cast<const YDirectoryItem*>(child)->Name()));
    return names;
}

/// The root over the folder with its children loaded as the tree loads them.
std::unique_ptr<YDirectoryItem> Loaded(const fs::path& folder, bool decorate) {
    auto root = YDirectoryItem::YDirectoryItem_Root(FromNative(folder.string()), decorate);
    root->loadMarks |= YTreeItem::kChildrenLoaded;
    root->LoadChildren();
    return root;
}

// `settings` is a copy: the reader changes it in place, and it is returned even after an
// exception, so the caller sees exactly what a failed read left behind.
DirectorySettings ReadSettings(const std::string& document, DirectorySettings settings = {}) {
    YMemoryStream stream;
    stream.Write(document.data(), static_cast<int64_t>(document.size()));
    // Writing left the position behind the document; the reader has to start at its first byte.
    stream.Seek(0, 0);
    try {
        ReadDirectorySettings(stream, settings);
    } catch (const YException&) {
    }
    return settings;
}

}  // namespace

// Font names are matched without regard to case, so large2 and LARGE2 both give 5. An empty or
// unknown name gives 0, while a missing attribute leaves the default -1. For the priority, 12abc
// gives 1 rather than 12 or an error, and a text without a number gives 0.
TEST(DirectorySettingsTest, FontAndPriorityFromTheRootElement) {
    struct Case {
        std::string document;
        int32_t font;
        int8_t priority;
    } cases[] = {
        {R"(<s font="large2"/>)", 5, 0},  {R"(<any font="LARGE2" priority="0"/>)", 5, 0},
        {R"(<s font="italic"/>)", 2, 0},  {R"(<s font=""/>)", 0, 0},
        {R"(<s font="huge"/>)", 0, 0},    {R"(<s/>)", -1, 0},
        {R"(<s priority="1"/>)", -1, 1},  {R"(<s priority="12abc"/>)", -1, 1},
        {R"(<s priority="no"/>)", -1, 0}, {R"(<s><font>bold</font></s>)", -1, 0},  // only attributes of the root count
    };
    for (const Case& c : cases) {
        const DirectorySettings s = ReadSettings(c.document);
        EXPECT_EQ(s.font, c.font) << c.document;
        EXPECT_EQ(s.priority, c.priority) << c.document;
    }
}

TEST(DirectorySettingsTest, BadDocumentChangesNothing) {
    // Both values differ from the defaults -1 and 0, so a reader that resets the settings on
    // failure would be noticed too.
    DirectorySettings start;
    start.font = 3;
    start.priority = 1;
    // The first document breaks off after two readable attributes. Neither its font 5 nor its
    // priority 0 may show up, so values must not be applied before the document as a whole has
    // been accepted. The last one is an empty stream.
    for (const std::string& bad : {std::string(R"(<s font="large2" priority="0")"), std::string("\x01\x02garbage"),
                                   std::string("$!!!"), std::string()}) {
        const DirectorySettings s = ReadSettings(bad, start);
        EXPECT_EQ(s.font, 3) << bad;
        EXPECT_EQ(s.priority, 1) << bad;
    }
}

TEST(DirectorySettingsTest, FileLoaderBoundsAndMissingFolders) {
    veltrane::test::TempDir dir;
    const fs::path good = dir.Path() / "good";
    const fs::path big = dir.Path() / "big";
    fs::create_directories(good);
    fs::create_directories(big);
    WriteFile(good / ".dirsettings", R"(<s font="large2" priority="1"/>)");
    // The padding alone has the maximum size, so the whole file is just over it. The XML is well
    // formed, which leaves the size as the reason for the refusal.
    WriteFile(big / ".dirsettings", R"(<s font="large2")" + std::string(kMaxDirectorySettingsSize, ' ') + "/>");

    DirectorySettings s;
    EXPECT_TRUE(LoadDirectorySettings(FromNative(good.string()), s));
    EXPECT_EQ(s.font, 5);
    EXPECT_EQ(s.priority, 1);
    // One object goes through all three failing loads, so the two checks at the end cover each of
    // them.
    DirectorySettings untouched;
    EXPECT_FALSE(LoadDirectorySettings(FromNative(big.string()), untouched));
    EXPECT_FALSE(LoadDirectorySettings(FromNative((dir.Path() / "missing").string()), untouched));
    // The settings file exists and is valid, but it is passed as the folder, so the load must
    // fail.
    EXPECT_FALSE(LoadDirectorySettings(FromNative((good / ".dirsettings").string()), untouched));
    EXPECT_EQ(untouched.font, -1);
    EXPECT_EQ(untouched.priority, 0);
}

// Priority 0 comes before 1; within a priority, names compare without case and with digit runs as
// numbers, so a2 precedes a10 and B1 follows both. By name 0last would come first, but its
// priority 1 moves it to the end. The dot folder and the plain file are not listed.
TEST(DirectoryItemTest, ChildrenSortByPriorityThenNaturalOrderAndHideDotNames) {
    veltrane::test::TempDir dir;
    for (const char* name : {"a10", "B1", "a2", ".hidden", "0last", "Big"}) fs::create_directories(dir.Path() / name);
    WriteFile(dir.Path() / "afile", "x");
    WriteFile(dir.Path() / "0last" / ".dirsettings", R"(<s priority="1"/>)");
    WriteFile(dir.Path() / "Big" / ".dirsettings", R"(<s font="large2"/>)");

    const auto root = Loaded(dir.Path(), true);
    EXPECT_EQ(ChildItemNames(*root), (Strings{"a2", "a10", "B1", "Big", "0last"}));
    // Index 3 is Big in the order just checked; its settings file names large2, hence font 5
    // below.
    const auto* big = static_cast<const YDirectoryItem*>(root->children[3]);
    EXPECT_EQ(big->Font(), 5);
    EXPECT_EQ(static_cast<const YDirectoryItem*>(root->children[0])->Font(), -1);
    YCaptionRef caption;
    // GetCaption is not const, hence the cast.
    const_cast<YDirectoryItem*>(big)->GetCaption(caption, 0);
    ASSERT_NE(caption.Get(), nullptr);
    // Sibling links follow the sorted order; every child starts enabled with a check box, closed.
    for (size_t i = 0; i < root->children.size(); ++i) {
        const YTreeItem* child = root->children[i];
        EXPECT_EQ(child->previous, i == 0 ? nullptr : root->children[i - 1]);
        EXPECT_EQ(child->next, i + 1 == root->children.size() ? nullptr : root->children[i + 1]);
        EXPECT_EQ(child->flags, 0x24);
        EXPECT_EQ(child->level, 1);
    }
    // Without decorate no settings are read.
    const auto plain = Loaded(dir.Path(), false);
    // With no priority read, 0last is back where its name puts it.
    EXPECT_EQ(ChildItemNames(*plain), (Strings{"0last", "a2", "a10", "B1", "Big"}));
}

// `dots` holds two dot folders and a file, none of which would be listed, so it counts as a leaf
// just as `empty` does.
TEST(DirectoryItemTest, OpenMarkOnlyForVisibleSubfolders) {
    veltrane::test::TempDir dir;
    fs::create_directories(dir.Path() / "dots" / ".git");
    fs::create_directories(dir.Path() / "dots" / ".cache");
    WriteFile(dir.Path() / "dots" / "file", "x");
    fs::create_directories(dir.Path() / "full" / "sub");
    fs::create_directories(dir.Path() / "empty");

    auto root = Loaded(dir.Path(), false);
    ASSERT_EQ(ChildItemNames(*root), (Strings{"dots", "empty", "full"}));
    const auto leaf = [&](size_t i) { return static_cast<YDirectoryItem*>(root->children[i])->IsLeaf(); };
    EXPECT_TRUE(leaf(0));
    EXPECT_TRUE(leaf(1));
    EXPECT_FALSE(leaf(2));
    // The probe's answer holds until the children are loaded.
    fs::create_directories(dir.Path() / "empty" / "late");
    EXPECT_TRUE(leaf(1));

    // A folder that cannot be listed shows the mark and loads no children.
    auto* full = static_cast<YDirectoryItem*>(root->children[2]);
    // The item outlives its folder here, so loading meets a path that is gone and must end with an
    // empty list, not an exception.
    fs::remove_all(dir.Path() / "full");
    full->loadMarks |= YTreeItem::kChildrenLoaded;
    full->LoadChildren();
    EXPECT_TRUE(full->children.empty());
    auto* dots = static_cast<YDirectoryItem*>(root->children[0]);
    fs::remove_all(dir.Path() / "dots");
    // Clearing the marks drops the remembered probe, so IsLeaf asks the disk again and gets no
    // listing. Without this the earlier answer, true, would still stand.
    dots->loadMarks = 0;
    EXPECT_FALSE(dots->IsLeaf());
}

TEST(DirectoryItemTest, NamesDifferingInCaseAreBothListedAndFoundExactly) {
    veltrane::test::TempDir dir;
    for (const char* name : {"kick", "Kick", "Snare 10", "Snare 9"}) fs::create_directories(dir.Path() / name);
    auto root = Loaded(dir.Path(), false);
    // Four children need a file system that tells case apart; elsewhere kick and Kick would be one
    // folder.
    ASSERT_EQ(root->children.size(), 4u);
    // Gives the name of the child found, or "-" for a negative index, so a failed check shows
    // which folder was hit.
    const auto found = [&](const char* name) {
        const int32_t index = root->FindChild(YString(name));
        return index < 0 ? std::string("-")
                         : ToNative(static_cast<YDirectoryItem*>(root->children[static_cast<size_t>(index)])->Name());
    };
    EXPECT_EQ(found("kick"), "kick");
    EXPECT_EQ(found("Kick"), "Kick");
    // KICK equals neither name exactly, so either of the two is a valid hit.
    EXPECT_NE(found("KICK"), "-");
    // Without an exact match the natural comparison decides: case is ignored and 010 equals 10.
    EXPECT_EQ(found("snare 010"), "Snare 10");
    EXPECT_EQ(found("Snare 9"), "Snare 9");
    EXPECT_EQ(found("hat"), "-");
}

TEST(DirectoryItemTest, PathsJoinNamesBelowTheRoot) {
    veltrane::test::TempDir dir;
    fs::create_directories(dir.Path() / "one" / "two");
    auto root = Loaded(dir.Path(), false);
    auto* one = static_cast<YDirectoryItem*>(root->children[0]);
    // Children load one level at a time, so `two` has no item until `one` is loaded itself.
    one->loadMarks |= YTreeItem::kChildrenLoaded;
    one->LoadChildren();
    ASSERT_EQ(one->children.size(), 1u);
    const auto* two = static_cast<const YDirectoryItem*>(one->children[0]);
    EXPECT_EQ(ToNative(GetDirectoryItemPath(*two)), (dir.Path() / "one" / "two").string());
    EXPECT_EQ(ToNative(GetDirectoryItemPath(*root)), dir.Path().string());
    EXPECT_EQ(two->level, 2);
}

TEST(DirectoryItemTest, DrivesViewShowsFullPathEntriesByTheirLastComponent) {
    // The drives view lists the personal folders that exist: the downloads folder does.
    const YString downloads = GetSystemFolder(kSystemFolderDownloads);
    const char* testRoot = std::getenv("VELTRANE_ROOT");  // made only below the test root
    // The next step creates the downloads folder, so the test stops here unless that path begins
    // with the test root; rfind at position 0 is a prefix test. The null check comes first because
    // a null pointer must not reach rfind.
    ASSERT_TRUE(testRoot != nullptr && ToNative(downloads).rfind(testRoot, 0) == 0);
    std::filesystem::create_directories(ToNative(downloads));
    auto root = YDirectoryItem::YDirectoryItem_Root(YString(), false);
    EXPECT_TRUE(root->DisplayName().IsEmpty());
    EXPECT_EQ(GetDirectoryItemPath(*root), YString());
    root->loadMarks |= YTreeItem::kChildrenLoaded;
    root->LoadChildren();
    bool seen = false;
    for (const YTreeItem* child : root->children) {
        const auto* item = static_cast<const YDirectoryItem*>(child);
        // Entries of this view have their full path as the name, so their path is that name with
        // nothing joined in front.
        EXPECT_EQ(item->Priority(), 1);
        EXPECT_TRUE(item->IsFullPathEntry());
        EXPECT_EQ(GetDirectoryItemPath(*item), item->Name());
        if (item->Name() == downloads) {
            seen = true;
            EXPECT_EQ(item->DisplayName(), YString("Downloads"));
        }
    }
    EXPECT_TRUE(seen);
}

TEST(DirectoryItemTest, RemoveAndClearChildren) {
    veltrane::test::TempDir dir;
    for (const char* name : {"a", "b", "c", "d"}) fs::create_directories(dir.Path() / name);
    auto root = Loaded(dir.Path(), false);
    // Four children have the indexes 0 to 3; 4 and -1 lie just outside. Both calls must throw
    // without removing anything, as the list of three names after the next removal confirms.
    EXPECT_THROW(root->RemoveChildAt(4, true, true), YException);
    EXPECT_THROW(root->RemoveChildAt(-1, true, true), YException);
    root->RemoveChildAt(1, true, true);
    EXPECT_EQ(ChildItemNames(*root), (Strings{"a", "c", "d"}));
    EXPECT_EQ(root->children[0]->next, root->children[1]);
    EXPECT_EQ(root->children[1]->previous, root->children[0]);
    // Removing a single child keeps the room for four, while ClearChildren with both flags set
    // gives the storage back.
    EXPECT_EQ(root->children.capacity(), 4u);
    // With both flags false the item is taken out but not destroyed, so the caller has to delete
    // it. The pointer is fetched first, because index 0 names c after the removal.
    YTreeItem* kept = root->children[0];
    root->RemoveChildAt(0, false, false);
    delete kept;
    root->ClearChildren(true, true);
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(root->children.capacity(), 0u);
}
