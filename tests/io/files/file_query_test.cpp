/*
 * Runs the file queries against real files, folders and links created in temporary directories, so
 * the expected results come from the file system itself. The tests go from single paths (kind,
 * size, hidden state, times) through enumeration of folders and of the computer root, which is
 * addressed by the empty path, to sorted recursive lists and the string helpers they are compared
 * with. Two tests depend on process-wide state: the computer root test needs VELTRANE_ROOT in the
 * environment, and the check that each place appears once runs in a child process that replaces
 * the environment before asking for any folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "io/files/file.h"
#include "io/files/file_enumerator.h"
#include "io/files/system_folders.h"
#include "tests/io/files/file_test_util.h"
#include "tests/support/date_time_helpers.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;
using filetest::ReadFile;
using filetest::S;
using filetest::WriteFile;
using filetest::Y;
using veltrane::test::DateTimeOf;
using veltrane::test::TempDir;

// Converts element by element and keeps the order, so one EXPECT_EQ checks content, count and
// sorting of a list together and prints both sides on failure.
std::vector<std::string> ToVector(const YArray<YString>& list) {
    std::vector<std::string> result;
    for (const YString& item : list) result.push_back(S(item));
    return result;
}

// A tree with a dot file, a sub-folder and a link to a folder outside the tree.
struct Tree {
    // Must stay the first member: root and outside are initialised from it, and members are
    // initialised in declaration order.
    TempDir temp;
    sfs::path root = temp.Path() / "tree";
    sfs::path outside = temp.Path() / "outside";
    // The contents have different lengths (2, 1 and 3 bytes), which the size checks use. No folder
    // is created explicitly here, so the constructor relies on WriteFile making missing parent
    // folders.
    Tree() {
        WriteFile(root / "b.txt", "bb");
        WriteFile(root / ".hidden", "h");
        WriteFile(root / "sub" / "c.wav", "ccc");
        WriteFile(outside / "keep.txt", "keep");
        // keep.txt lies only behind this link, so a walk that followed it would show up as an
        // extra entry in the lists.
        sfs::create_directory_symlink(outside, root / "link");
    }
};

TEST(FileQueryTest, WhatAPathIs) {
    Tree t;
    const sfs::path file = t.root / "b.txt";
    const sfs::path dangling = t.root / "dangling";
    // The target is never created, so the link dangles. The table below still expects it to exist
    // and to count as a file, because the link itself is an entry of the folder.
    sfs::create_symlink(t.temp.Path() / "nothing", dangling);
    struct Case {
        YString path;
        bool exists, isFile, isDirectory;
    };
    // The empty path stands for the computer root and therefore exists as a directory. A link to a
    // folder answers as a directory here, while the enumerator reports the same link as a
    // non-folder. S(c.path) in the messages tells which row failed.
    for (const Case& c : {Case{"", true, false, true}, Case{Y(t.temp.Path() / "missing"), false, false, false},
                          Case{Y(file), true, true, false}, Case{Y(t.root), true, false, true},
                          Case{Y(t.root / "link"), true, false, true}, Case{Y(dangling), true, true, false},
                          Case{"Q:", false, false, false}}) {
        EXPECT_EQ(YFile::Exists(c.path), c.exists) << S(c.path);
        EXPECT_EQ(YFile::IsFile(c.path), c.isFile) << S(c.path);
        EXPECT_EQ(YFile::IsDirectory(c.path), c.isDirectory) << S(c.path);
    }
    EXPECT_TRUE(YFile::IsAccessibleDirectory(""));
    EXPECT_TRUE(YFile::IsAccessibleDirectory(Y(t.root)));
    EXPECT_FALSE(YFile::IsAccessibleDirectory(Y(file)));
    EXPECT_FALSE(YFile::IsAccessibleDirectory(Y(t.temp.Path() / "missing")));

    // A size is the byte count of the content, "bb" giving 2. A folder and a missing path both
    // give -1, which keeps them apart from an empty file with size 0.
    EXPECT_EQ(YFile::GetFileSize(Y(file)), 2);
    EXPECT_EQ(YFile::GetFileSize(Y(t.root / "sub" / "c.wav")), 3);
    EXPECT_EQ(YFile::GetFileSize(Y(t.root)), -1);
    EXPECT_EQ(YFile::GetFileSize(Y(t.temp.Path() / "missing")), -1);
}

TEST(FileQueryTest, HiddenEntries) {
    // The first argument is the parent folder and the second the entry name. Dot names directly
    // below the computer root or "/" are not hidden, but the same name deeper down is. An empty
    // name counts as hidden, and a dot inside a name, as in "x.y", does not matter.
    EXPECT_FALSE(YFile::IsHiddenEntry("", ".x"));
    EXPECT_FALSE(YFile::IsHiddenEntry("/", ".x"));
    EXPECT_TRUE(YFile::IsHiddenEntry("C:/x", ".x"));
    EXPECT_TRUE(YFile::IsHiddenEntry("/home", ""));
    EXPECT_FALSE(YFile::IsHiddenEntry("/home", "x.y"));
}

TEST(FileQueryTest, NormalizePath) {
    const YString cwd = Y(sfs::current_path());
    struct Case {
        YString path, expected;
    };
    // A path without a leading separator is completed with the current directory, so the expected
    // text is built at run time: "a\b\" becomes the current directory followed by "/a/b".
    YString relative = cwd;
    relative.Append("/a/b");
    // Backslashes turn into slashes and a trailing separator is dropped, except for "/" itself,
    // which would otherwise become the empty path and mean the computer root.
    for (const Case& c :
         {Case{"", ""}, Case{"/", "/"}, Case{"/a/b/", "/a/b"}, Case{"\\a\\b", "/a/b"}, Case{"a\\b\\", relative}}) {
        EXPECT_EQ(YFile::NormalizePath(c.path), c.expected) << S(c.path);
    }
}

TEST(FileQueryTest, FileTimesRoundTripWithDayChecks) {
    TempDir temp;
    const sfs::path file = temp.Path() / "f.bin";
    WriteFile(file, "x");
    struct Case {
        YDateTime set, stored;
    };
    // A day beyond the end of its month is reduced to the last valid day: 31 February becomes 28
    // in 2023 and 29 in the leap year 2024, and 31 April becomes 30. The time of day is kept. The
    // last row also matters after the loop, where its write time is read again.
    for (const Case& c : {Case{DateTimeOf(2020, 5, 6, 7, 8, 9), DateTimeOf(2020, 5, 6, 7, 8, 9)},
                          Case{DateTimeOf(2023, 2, 31, 12), DateTimeOf(2023, 2, 28, 12)},
                          Case{DateTimeOf(2024, 2, 31), DateTimeOf(2024, 2, 29)},
                          Case{DateTimeOf(2023, 4, 31), DateTimeOf(2023, 4, 30)}}) {
        YDateTime write = c.set;
        write.microseconds = 123456;  // dropped: file times are kept to the second
        YFile::SetFileTime(Y(file), nullptr, &write, &write);
        YDateTime creation, lastWrite, lastAccess;
        YFile::GetFileTime(Y(file), &creation, &lastWrite, &lastAccess);
        // The text form is compared, and the microseconds are checked separately below.
        EXPECT_EQ(lastWrite.ToString(), c.stored.ToString());
        EXPECT_EQ(lastAccess.ToString(), c.stored.ToString());
        EXPECT_EQ(lastWrite.microseconds, 0);
    }
    // A null time is left alone.
    YDateTime access = DateTimeOf(2001, 1, 1);
    // Only the access time is passed, so the write time must still be the one from the last table
    // row, 30 April 2023.
    YFile::SetFileTime(Y(file), nullptr, nullptr, &access);
    YDateTime lastWrite;
    YFile::GetFileTime(Y(file), nullptr, &lastWrite, nullptr);
    EXPECT_EQ(lastWrite.ToString(), YString("2023-04-30 00:00:00"));

    // rfind(prefix, 0) can match only at position 0, so a result of 0 means the message starts
    // with the prefix. The rest of the message is left open, since it may hold system text. An
    // action that does not throw is reported as a failure under its prefix.
    auto expectMessage = [](auto action, const std::string& prefix) {
        try {
            action();
            ADD_FAILURE() << prefix;
        } catch (const YException& e) {
            EXPECT_EQ(S(e.Message()).rfind(prefix, 0), 0u) << S(e.Message());
            EXPECT_EQ(e.Code(), 0);
        }
    };
    const YString dir = Y(temp.Path());
    // A folder is refused even though it exists. The two spaces after "of" belong to the expected
    // message.
    expectMessage([&] { YFile::GetFileTime(dir, nullptr, &lastWrite, nullptr); },
                  "Cannot retrieve file time of  \"" + temp.Path().string() + "\". ");
    const YString missing = Y(temp.Path() / "missing");
    expectMessage([&] { YFile::SetFileTime(missing, nullptr, &access, nullptr); }, "Cannot change file time for \"");
    // Only the day is adjusted to fit; month 13 is an error and not carried into the next year.
    YDateTime impossible = DateTimeOf(2023, 13, 1);
    expectMessage([&] { YFile::SetFileTime(Y(file), nullptr, &impossible, nullptr); }, "Could not set system times to ");
}

TEST(FileEnumeratorTest, ListsEntriesWithoutFollowingLinks) {
    Tree t;
    FileTypeFilterList textOnly;
    textOnly.Add("Text", "txt");
    std::vector<std::pair<std::string, bool>> seen;
    YFileEnumerator enumerator(Y(t.root), true, true, &textOnly);
    YFileEntry entry;
    while (enumerator.Next(entry)) seen.emplace_back(S(entry.name), entry.isDirectory);
    // A directory is read in no particular order, so the entries are sorted before comparing.
    // Pairs sort by name first.
    std::sort(seen.begin(), seen.end());
    // The link to a folder is no folder here; the filter keeps it out with the other non-text
    // files, but never folders.
    const std::vector<std::pair<std::string, bool>> expected = {{"b.txt", false}, {"sub", true}};
    EXPECT_EQ(seen, expected);

    TempDir empty;
    YFileEnumerator none(Y(empty.Path()), true, true, nullptr);
    // Asking again after the end must keep returning false and not restart or fail.
    EXPECT_FALSE(none.Next(entry));
    EXPECT_FALSE(none.Next(entry));

    try {
        // The exception comes from the constructor, before any call of Next, so a caller has to
        // guard the construction and not just the loop.
        YFileEnumerator missing(Y(t.temp.Path() / "missing"), true, true, nullptr);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(S(e.Message()), "Could not access path \"" + (t.temp.Path() / "missing").string() +
                                      "\" to get file list. No such file or directory");
    }
}

TEST(FileEnumeratorTest, ComputerRootListsDrivesThenSystemFolders) {
    // The order matters: the last four entries of the computer root are compared with this array
    // position by position.
    const int32_t folders[4] = {kSystemFolderHome, kSystemFolderDesktop, kSystemFolderDocuments, kSystemFolderDownloads};
    // Only folders that exist are places: without its desktop folder the root lists three. The
    // folders are made and removed only below the test root, never in a real home.
    const char* testRoot = std::getenv("VELTRANE_ROOT");
    // Has to end the test here, because a null pointer must not reach the rfind call on the next
    // line.
    ASSERT_NE(testRoot, nullptr);
    // Runs before anything is created or removed. If one folder lies outside the test root, the
    // test stops without touching the disk.
    for (int32_t folder : folders) ASSERT_EQ(S(GetSystemFolder(folder)).rfind(testRoot, 0), 0u);
    // Passing an error_code selects the overloads that do not throw for file system errors. A
    // folder that could not be prepared shows up in the counts below instead.
    std::error_code ignored;
    for (int32_t folder : folders) std::filesystem::create_directories(S(GetSystemFolder(folder)), ignored);
    // remove deletes a folder only when it is empty, so the count of three below needs a desktop
    // folder without content.
    std::filesystem::remove(S(GetSystemFolder(kSystemFolderDesktop)), ignored);
    {
        YFileEnumerator withoutDesktop("", true, true, nullptr);
        YFileEntry entry;
        int32_t personal = 0;
        while (withoutDesktop.Next(entry)) {
            EXPECT_NE(entry.name, GetSystemFolder(kSystemFolderDesktop));
            personal += entry.systemFolder ? 1 : 0;
        }
        EXPECT_EQ(personal, 3);
    }
    // The desktop must be back before the next enumerator is constructed, since the checks below
    // expect all four personal folders.
    std::filesystem::create_directories(S(GetSystemFolder(kSystemFolderDesktop)), ignored);
    std::vector<YFileEntry> entries;
    YFileEnumerator enumerator("", true, true, nullptr);
    YFileEntry entry;
    while (enumerator.Next(entry)) entries.push_back(entry);
    // At least "/" and the four personal folders. Stopping here also keeps entries.size() - 4
    // below from wrapping around.
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, YString("/"));
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_FALSE(entries[0].systemFolder);
    for (int i = 0; i < 4; ++i) {
        const YFileEntry& e = entries[entries.size() - 4 + static_cast<size_t>(i)];
        EXPECT_EQ(e.name, GetSystemFolder(folders[i]));
        EXPECT_TRUE(e.isDirectory && e.fullPath && e.systemFolder);
    }

    // Without folders the computer root has nothing to list, as its entries are all places and
    // none is a file.
    YFileEnumerator filesOnly("", false, true, nullptr);
    EXPECT_FALSE(filesOnly.Next(entry));

    // Every folder of the table lies below the test root.
    const char* rootVariable = std::getenv("VELTRANE_ROOT");
    // The fallback text avoids building a string from null and makes the comparisons below fail
    // with a readable reason.
    const std::string root = rootVariable ? rootVariable : "(VELTRANE_ROOT not set)";
    for (int32_t index : {kSystemFolderHome, kSystemFolderDocuments, kSystemFolderProgramFiles, kSystemFolderDesktop,
                          kSystemFolderDownloads})
        EXPECT_EQ(S(GetSystemFolder(index)).rfind(root, 0), 0u) << index;
    // The plain drive list holds home in second place. The enumerator, in contrast, shows home
    // among the personal folders at the end.
    YArray<YString> drives;
    YFile::ListDriveRoots(drives);
    ASSERT_GE(drives.Count(), 2);
    EXPECT_EQ(drives[0], YString("/"));
    EXPECT_EQ(drives[1], GetSystemFolder(kSystemFolderHome));
}

// The computer root's listing, in a child process with HOME and the XDG configuration set: 0 when
// it starts with "/" and shows each place once, home and its documents folder as personal folders.
int ListComputerRootOnce(const sfs::path& home, const sfs::path& config) {
    // The environment must be complete before the first folder query of this process, because the
    // folder table is built once and later changes would not reach it.
    unsetenv("VELTRANE_ROOT");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Compares the files behind the paths and not their text, so a link to home counts as home. An
    // error, such as a missing path, counts as different.
    const auto same = [](const sfs::path& a, const sfs::path& b) {
        std::error_code error;
        return sfs::equivalent(a, b, error) && !error;
    };
    std::vector<YFileEntry> entries;
    YFileEnumerator enumerator("", true, false, nullptr);
    YFileEntry entry;
    while (enumerator.Next(entry)) entries.push_back(entry);
    int homes = 0, homeAsPersonal = 0;
    bool twice = false, documents = false;
    // Each entry is compared with all earlier ones, by name and by the place behind it. If the
    // desktop link were listed next to home, homes would be 2 and twice would be true.
    for (size_t i = 0; i < entries.size(); ++i) {
        const sfs::path place(S(entries[i].name));
        homes += same(place, home);
        homeAsPersonal += same(place, home) && entries[i].systemFolder;
        documents = documents || (place == home / "Documents" && entries[i].systemFolder);
        for (size_t j = 0; j < i; ++j)
            twice = twice || entries[j].name == entries[i].name || same(place, sfs::path(S(entries[j].name)));
    }
    const bool rootFirst = !entries.empty() && entries[0].name == YString("/");
    return rootFirst && homes == 1 && homeAsPersonal == 1 && documents && !twice ? 0 : 1;
}

// The home folder is in the drive list too, and a personal folder may be another one (a desktop
// set to home, here through a link): the computer root shows each place once, home as the
// personal folder. The folder table is built once per process, so this runs in a child.
TEST(FileEnumeratorTest, ComputerRootShowsEachPlaceOnce) {
    TempDir temp;
    const sfs::path home = temp.Path() / "me";
    sfs::create_directories(home / "Documents");
    sfs::create_directories(temp.Path() / "config");
    sfs::create_directory_symlink(home, temp.Path() / "desk");
    // Points the desktop at the link, giving home a second name that only a comparison of the real
    // places can recognise.
    WriteFile(temp.Path() / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + (temp.Path() / "desk").string() + "\"\n");
    // This style starts the test program anew for the child and does not just fork, so the child
    // begins without a folder table that earlier tests may have built here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ListComputerRootOnce(home, temp.Path() / "config")), ::testing::ExitedWithCode(0), "");
}

TEST(FileListTest, RelativeListsAreSortedAndStayInsideTheTree) {
    Tree t;
    WriteFile(t.root / "Track 10.wav", "");
    WriteFile(t.root / "Track 9.wav", "");
    YArray<YString> list;
    // With the root as base, the names are relative and the root itself is not listed. The link
    // appears as an entry but keep.txt behind it does not. Case is ignored, which puts "sub"
    // before "Track", and digits compare as numbers, which puts 9 before 10.
    YFile::AddToFileList(true, true, Y(t.root), Y(t.root), true, list, nullptr);
    const std::vector<std::string> expected = {".hidden",   "b.txt",       "link",        "sub",
                                               "sub/c.wav", "Track 9.wav", "Track 10.wav"};
    EXPECT_EQ(ToVector(list), expected);

    YArray<YString> files;
    FileTypeFilterList wav;
    wav.Add("Audio", "wav");
    // An empty base gives full paths. Leaving folders out of the list does not stop the walk from
    // entering them, so sub/c.wav is still found.
    YFile::AddToFileList(false, true, "", Y(t.root), true, files, &wav);
    const std::string r = t.root.string();
    const std::vector<std::string> full = {r + "/sub/c.wav", r + "/Track 9.wav", r + "/Track 10.wav"};
    EXPECT_EQ(ToVector(files), full);

    // A single file is appended relative to the base when it exists and passes the filter.
    YArray<YString> single;
    // Only the first call adds something: b.txt fails the filter, and missing.wav has no filter to
    // fail but does not exist.
    YFile::AddToFileList(false, true, Y(t.root), Y(t.root / "sub" / "c.wav"), false, single, &wav);
    YFile::AddToFileList(false, true, Y(t.root), Y(t.root / "b.txt"), false, single, &wav);
    YFile::AddToFileList(false, true, Y(t.root), Y(t.root / "missing.wav"), false, single, nullptr);
    EXPECT_EQ(ToVector(single), std::vector<std::string>{"sub/c.wav"});

    // An inaccessible directory lists nothing and throws nothing.
    YArray<YString> nothing;
    YFile::GetFileListRecursed(true, true, Y(t.temp.Path() / "missing"), "", true, nothing, nullptr);
    EXPECT_EQ(nothing.Count(), 0);
}

TEST(FileListTest, RelativePaths) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    };
    // Names match without regard to case, and the result keeps the spelling of the path. For
    // "C:/a/b/c" against "C:/a/x" the common part is "C:/a", so one ".." leaves x and "b/c"
    // follows. Another drive or an empty base returns the path unchanged, and equal paths give an
    // empty text.
    for (const Case c :
         {Case{"C:/a/b", "c:/A", "b"}, Case{"C:/a/b", "D:/a", "C:/a/b"}, Case{"C:/a/b", "C:/A/B", ""},
          Case{"C:/a/b/c", "C:/a/x", "../b/c"}, Case{"/x/y", "", "/x/y"}, Case{"/a/b", "/a/c/d", "../../b"}}) {
        EXPECT_EQ(YFile::MakeRelativePath(c.path, c.base), YString(c.expected)) << c.path << " / " << c.base;
    }
}

TEST(FileListTest, SortedSearchAndStableMergeSort) {
    YArray<YString> sorted;
    for (const char* name : {"alpha", "Beta", "gamma", "\xc9psilon"}) sorted.Append_String(name);
    // Both bounds are inclusive, so 0 and 3 cover the four names, and case is ignored. The range 2
    // to 1 is empty and finds nothing, although "gamma" is at index 2.
    EXPECT_EQ(FindSorted_Strings(0, 3, sorted, "BETA"), 1);
    EXPECT_EQ(FindSorted_Strings(0, 3, sorted, "gamma"), 2);
    EXPECT_EQ(FindSorted_Strings(0, 3, sorted, "delta"), -1);
    EXPECT_EQ(FindSorted_Strings(2, 1, sorted, "gamma"), -1);

    // Equal keys keep their order; both the stack and the heap scratch area sort alike.
    for (int n : {1599, 1600, 3}) {
        YArray<YString> list;
        for (int i = 0; i < n; ++i) {
            // Each item is one key digit, a letter and the index in six digits. For n = 3 the
            // items are "3B000000", "2b000001" and "1B000002". The remainder by 7 creates many
            // equal keys in the long lists.
            YString item = YString::FromInt((n - i) % 7, 10, 0, u' ');
            item.Append(i % 2 ? "b" : "B");
            item.Append(YString::FromInt(i, 10, 6, u'0'));
            list.Append_String(item);
        }
        // Looks at the key digit only, so items with the same digit are equal to the sort whatever
        // follows. That is what makes their order a test of stability.
        MergeSort_Strings(list, [](const YString& a, const YString& b) {
            return static_cast<int32_t>(a.CharAt(0)) - static_cast<int32_t>(b.CharAt(0));
        });
        for (int i = 1; i < n; ++i) {
            ASSERT_LE(list[i - 1].CharAt(0), list[i].CharAt(0)) << n;
            if (list[i - 1].CharAt(0) == list[i].CharAt(0)) {
                // Characters 2 to 7 hold the original index. Within one key it must rise strictly,
                // and the zero padding lets text comparison agree with numeric order.
                ASSERT_LT(S(list[i - 1].Substring(2, 6)), S(list[i].Substring(2, 6))) << n;
            }
        }
    }
}

// io alone has no pictures: the graphics library installs them.
TEST(FileIcon, WithoutAProviderIsNotImplemented) {
    try {
        YFile::GetIcon(YString("/"));
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        // Checks the code, so this case stays distinguishable from the failures above that carry
        // code 0.
        EXPECT_EQ(e.Code(), YException::kNotImplemented);
    }
}

}  // namespace
