/*
 * Exercises the file operations on real files in temporary folders: creating, renaming, walking,
 * removing, copying and moving, as well as paths with drive letters. Most tests set up a small
 * tree with the standard library, call YFile and then check the disk with the standard library
 * again, so YFile is not its own witness. Failures are compared through MessageOf, which turns a
 * thrown exception into its text. Links get special attention, because an operation on a link must
 * leave the folder it points to alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "tests/io/files/file_test_util.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;
using filetest::MessageOf;
using filetest::ReadFile;
using filetest::S;
using filetest::WriteFile;
using filetest::Y;
using veltrane::test::TempDir;

// A tree with dot files, a read-only file and folder entries, and a link to a folder outside.
struct FileTree {
    // Must stay the first member: root and outside are initialised from it, and members are
    // initialised in the order of their declaration.
    TempDir temp;
    sfs::path root = temp.Path() / "tree";
    sfs::path outside = temp.Path() / "outside";
    FileTree() {
        WriteFile(root / "a.txt", "a");
        WriteFile(root / ".dot", "d");
        WriteFile(root / "sub" / "deep" / "x.bin", "x");
        WriteFile(root / "sub" / ".config", "c");
        WriteFile(root / "ro.txt", "r");
        // The mode is changed only after the file is written, as a read-only file could not be
        // opened for writing by an ordinary user.
        sfs::permissions(root / "ro.txt", sfs::perms::owner_read | sfs::perms::group_read);
        WriteFile(outside / "keep.txt", "keep");
        // The link leads out of the tree, so a walk, removal or move that follows it would reach
        // keep.txt and be noticed.
        sfs::create_directory_symlink(outside, root / "sub" / "link");
    }
};

// Collects each reported path with its flag, in the order of the calls. The lambda captures
// nothing and reaches the result through a static pointer, which is set anew on every call and is
// valid only while the walk runs. Walks must therefore not be nested or run in parallel threads.
std::vector<std::pair<std::string, bool>> Walk(const YString& path, bool skipRoot) {
    static std::vector<std::pair<std::string, bool>>* visits = nullptr;
    std::vector<std::pair<std::string, bool>> result;
    visits = &result;
    YFile::WalkDirectory(
        path,
        [](const YString& entry, int64_t user, bool done) {
            // The walk has to hand the caller's number through to the callback unchanged.
            EXPECT_EQ(user, 42);
            visits->emplace_back(S(entry), done);
        },
        42, skipRoot);
    return result;
}

TEST(FileOperationsTest, CreatePath) {
    TempDir temp;
    const sfs::path made = temp.Path() / "new";
    // The result tells whether a folder was made: false for an empty path or an existing folder,
    // true for a new one. A missing parent is an error, which only the recursive form avoids.
    EXPECT_FALSE(YFile::CreatePath(""));
    EXPECT_FALSE(YFile::CreatePath(Y(temp.Path())));
    EXPECT_TRUE(YFile::CreatePath(Y(made)));
    EXPECT_TRUE(sfs::is_directory(made));
    EXPECT_FALSE(YFile::CreatePath(Y(made)));
    const sfs::path orphan = temp.Path() / "missing" / "child";
    EXPECT_EQ(MessageOf([&] { YFile::CreatePath(Y(orphan)); }),
              "Could not create path \"" + orphan.string() + "\". No such file or directory");
    WriteFile(temp.Path() / "file", "");
    // rfind with position 0 tests for a prefix, so the system's reason after it is left open.
    EXPECT_EQ(MessageOf([&] { YFile::CreatePath(Y(temp.Path() / "file")); }).rfind("Could not create path", 0), 0u);

    const sfs::path nested = temp.Path() / "p" / "q" / "r";
    EXPECT_TRUE(YFile::CreatePathRecursive(Y(nested)));
    EXPECT_TRUE(sfs::is_directory(nested));
    EXPECT_FALSE(YFile::CreatePathRecursive(Y(nested)));
}

// Test binaries and programs started side by side make the same folders on a fresh machine: a
// folder someone else made first is no failure.
TEST(FileOperationsTest, PathsMadeSideBySide) {
    TempDir temp;
    for (int round = 0; round < 50; ++round) {
        // Each round starts with four missing levels, so the four threads can collide at any of
        // them.
        const sfs::path nested = temp.Path() / std::to_string(round) / "a" / "b" / "c";
        std::atomic<int> failures{0};
        std::vector<std::thread> makers;
        for (int i = 0; i < 4; ++i)
            makers.emplace_back([&] {
                // An exception that leaves a thread function ends the whole process, so it is
                // counted here instead.
                try {
                    YFile::CreatePathRecursive(Y(nested));
                } catch (const YException&) {
                    ++failures;
                }
            });
        // The threads hold references to nested and failures, so they must be finished before the
        // count is read and before the round ends.
        for (std::thread& maker : makers) maker.join();
        ASSERT_EQ(failures, 0) << round;
        EXPECT_TRUE(sfs::is_directory(nested));
    }
}

TEST(FileOperationsTest, RenameNeverReplaces) {
    TempDir temp;
    const sfs::path a = temp.Path() / "a.txt", b = temp.Path() / "b.txt";
    WriteFile(a, "A");
    WriteFile(b, "B");
    YFile::Rename(Y(a), Y(a), true);
    EXPECT_EQ(MessageOf([&] { YFile::Rename(Y(a), Y(b), false); }),
              "Could not rename file \"" + a.string() + "\" to \"" + b.string() + "\". File exists");
    EXPECT_EQ(ReadFile(b), "B");
    // Names that differ in case only are different entries to move between.
    YFile::Rename(Y(a), Y(temp.Path() / "A.txt"), true);
    // This holds only on a file system that distinguishes case; elsewhere the old name would still
    // find the file.
    EXPECT_FALSE(sfs::exists(a));
    EXPECT_EQ(ReadFile(temp.Path() / "A.txt"), "A");
    // Folders rename too.
    sfs::create_directory(temp.Path() / "d");
    YFile::Rename(Y(temp.Path() / "d"), Y(temp.Path() / "e"), false);
    EXPECT_TRUE(sfs::is_directory(temp.Path() / "e"));
}

TEST(FileOperationsTest, WalkIsDepthFirstAndNeverEntersLinks) {
    FileTree t;
    // The flag is true when a folder is reported, which happens after its contents. That order
    // lets a callback remove a folder once it is empty, and puts the root last.
    auto visits = Walk(Y(t.root), false);
    ASSERT_FALSE(visits.empty());
    EXPECT_EQ(visits.back(), std::make_pair(t.root.string(), true));
    auto indexOf = [&](const sfs::path& p) {
        for (size_t i = 0; i < visits.size(); ++i)
            if (visits[i].first == p.string()) return static_cast<int>(i);
        return -1;
    };
    EXPECT_LT(indexOf(t.root / "sub" / "deep" / "x.bin"), indexOf(t.root / "sub" / "deep"));
    EXPECT_LT(indexOf(t.root / "sub" / "deep"), indexOf(t.root / "sub"));
    EXPECT_GE(indexOf(t.root / ".dot"), 0);
    const int link = indexOf(t.root / "sub" / "link");
    ASSERT_GE(link, 0);
    // The link is reported like a file, with false, even though it points to a folder.
    EXPECT_FALSE(visits[static_cast<size_t>(link)].second);
    EXPECT_EQ(indexOf(t.root / "sub" / "link" / "keep.txt"), -1);
    // Five files (a.txt, .dot, ro.txt, .config, x.bin), the folders deep, sub and the root, and
    // the link make nine. Skipping the root leaves eight.
    EXPECT_EQ(visits.size(), 9u);

    auto skipped = Walk(Y(t.root), true);
    EXPECT_EQ(skipped.size(), 8u);
    EXPECT_EQ(indexOf(t.root), static_cast<int>(visits.size()) - 1);
    for (const auto& visit : skipped) EXPECT_NE(visit.first, t.root.string());

    // A file, or a link to a folder, is reported once as itself.
    EXPECT_EQ(Walk(Y(t.root / "a.txt"), false),
              (std::vector<std::pair<std::string, bool>>{{(t.root / "a.txt").string(), false}}));
    EXPECT_EQ(Walk(Y(t.root / "sub" / "link"), false).size(), 1u);
    EXPECT_THROW(Walk("", false), YException);
}

TEST(FileOperationsTest, RemoveTreeRemovesLinksButNotWhatTheyPointTo) {
    FileTree t;
    YFile::RemoveTree(Y(t.root));
    EXPECT_FALSE(sfs::exists(t.root));
    EXPECT_EQ(ReadFile(t.outside / "keep.txt"), "keep");

    // The root itself may be a link: it goes, its target stays.
    sfs::create_directory_symlink(t.outside, t.temp.Path() / "top");
    YFile::RemoveTree(Y(t.temp.Path() / "top"));
    // symlink_status looks at the link itself. A plain exists(path) follows it and would also give
    // false for a link that is still there but whose target is gone.
    EXPECT_FALSE(sfs::exists(sfs::symlink_status(t.temp.Path() / "top")));
    EXPECT_EQ(ReadFile(t.outside / "keep.txt"), "keep");

    WriteFile(t.temp.Path() / "single", "s");
    YFile::RemoveTree(Y(t.temp.Path() / "single"));
    EXPECT_FALSE(sfs::exists(t.temp.Path() / "single"));

    const sfs::path missing = t.temp.Path() / "missing";
    EXPECT_EQ(MessageOf([&] {
                  YFile::RemoveTree(Y(missing));
              }).rfind("Could not delete file \"" + missing.string() + "\".", 0),
              0u);
    try {
        YFile::RemoveTree("");
        ADD_FAILURE();
    } catch (const YException& e) {
        // An empty path must be refused as an argument before anything on disk is touched.
        EXPECT_EQ(e.Code(), YException::kInvalidArgument);
    }

    sfs::create_directory(t.temp.Path() / "full");
    WriteFile(t.temp.Path() / "full" / "f", "");
    // Unlike RemoveTree, RemoveDirectory takes only an empty folder and passes on the system's
    // refusal.
    EXPECT_EQ(MessageOf([&] { YFile::RemoveDirectory(Y(t.temp.Path() / "full")); }),
              "Could not remove directory \"" + (t.temp.Path() / "full").string() + "\". Directory not empty");
}

TEST(FileOperationsTest, CopyCarriesExactlyTheBytes) {
    TempDir temp;
    // The sizes lie around 65536, to catch mistakes at the edge of a 64 KB piece, with an empty
    // file and one of several pieces besides.
    for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{200000}}) {
        std::string content(size, '\0');
        // The factor 7 alone repeats every 256 bytes, so each 64 KB piece would look the same.
        // Adding i / 65536 sets them apart: byte 0 is 0 and byte 65536 is 1, so a repeated or
        // swapped piece is noticed.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 65536);
        const sfs::path source = temp.Path() / ("src" + std::to_string(size));
        const sfs::path destination = temp.Path() / ("dst" + std::to_string(size));
        WriteFile(source, content);
        WriteFile(destination, std::string(300000, 'z'));  // an old, longer file is replaced
        YFile::Copy(Y(source), Y(destination));
        EXPECT_EQ(ReadFile(destination), content) << size;
    }
    // A read-only destination is replaced too.
    const sfs::path ro = temp.Path() / "ro";
    WriteFile(ro, "old");
    sfs::permissions(ro, sfs::perms::owner_read);
    // src1 is the one-byte source left by the loop above, hence the expected size of 1.
    YFile::Copy(Y(temp.Path() / "src1"), Y(ro));
    EXPECT_EQ(ReadFile(ro).size(), 1u);

    sfs::create_directory(temp.Path() / "into");
    // Only the folder is given; the copy keeps the file name of the source.
    YFile::CopyToDirectory(Y(temp.Path() / "src65537"), Y(temp.Path() / "into"));
    EXPECT_EQ(sfs::file_size(temp.Path() / "into" / "src65537"), 65537u);
    EXPECT_THROW(YFile::Copy(Y(temp.Path() / "missing"), Y(temp.Path() / "x")), YException);
}

TEST(FileOperationsTest, AFailedCopyLeavesTheOldDestination) {
    TempDir temp;
    const sfs::path destination = temp.Path() / "dst";
    WriteFile(destination, "old");
    sfs::create_directory(temp.Path() / "folder");
    // A folder opens like a file but cannot be read: the copy fails after it has begun.
    EXPECT_THROW(YFile::Copy(Y(temp.Path() / "folder"), Y(destination)), YException);
    EXPECT_THROW(YFile::Copy(Y(temp.Path() / "missing"), Y(destination)), YException);
    EXPECT_EQ(ReadFile(destination), "old");
    size_t entries = 0;
    // Only regular files are counted, so the source folder does not matter and dst alone makes 1.
    for (const auto& entry : sfs::directory_iterator(temp.Path())) entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

TEST(FileOperationsTest, CopyOntoTheSameFileIsRefused) {
    TempDir temp;
    const sfs::path file = temp.Path() / "same.txt";
    WriteFile(file, "precious");
    // A hard link is another name for the same file and a symbolic link leads to it, so comparing
    // path texts would miss both. The check has to compare the files behind the names.
    sfs::create_hard_link(file, temp.Path() / "hard.txt");
    sfs::create_symlink(file, temp.Path() / "soft.txt");
    const std::string dir = temp.Path().string();
    for (const std::string& spelling :
         {file.string(), dir + "/./same.txt", dir + "//same.txt", dir + "/hard.txt", dir + "/soft.txt"}) {
        EXPECT_EQ(MessageOf([&] { YFile::Copy(Y(file), Y(spelling)); }),
                  "Could not copy file \"" + file.string() + "\" onto itself.")
            << spelling;
        // Opening the destination for writing would empty the source as well, so the refusal must
        // come before that.
        EXPECT_EQ(ReadFile(file), "precious");
    }
    // A different spelling of the same file is an error for Move too, whereas the identical path
    // is quietly accepted in the next test.
    EXPECT_THROW(YFile::Move(Y(file), Y(dir + "/./same.txt")), YException);
    EXPECT_EQ(ReadFile(file), "precious");
}

TEST(FileOperationsTest, MoveFiles) {
    TempDir temp;
    const sfs::path a = temp.Path() / "a", b = temp.Path() / "b";
    WriteFile(a, "A");
    YFile::Move(Y(a), Y(a));  // onto its own path: nothing happens
    EXPECT_EQ(ReadFile(a), "A");
    YFile::Move(Y(a), Y(b));
    EXPECT_FALSE(sfs::exists(a));
    EXPECT_EQ(ReadFile(b), "A");
    WriteFile(a, "newer");
    YFile::Move(Y(a), Y(b));  // onto an existing file: replaces it
    EXPECT_FALSE(sfs::exists(a));
    EXPECT_EQ(ReadFile(b), "newer");
    EXPECT_THROW(YFile::Move(Y(temp.Path() / "missing"), Y(temp.Path() / "c")), YException);
    // Either path being empty is an error, for the source and for the destination alike.
    EXPECT_THROW(YFile::Move("", Y(temp.Path() / "c")), YException);
    EXPECT_THROW(YFile::Move(Y(b), ""), YException);
}

TEST(FileOperationsTest, MoveReportsASourceThatCouldNotBeDeleted) {
    // A file the system reads but never lets anyone delete.
    TempDir temp;
    const sfs::path destination = temp.Path() / "status";
    WriteFile(destination, "old");
    // The source is on the proc file system, so it cannot simply be renamed into the temporary
    // folder: the content is copied first and deleting the source fails afterwards.
    const std::string message = MessageOf([&] { YFile::Move("/proc/self/status", Y(destination)); });
    EXPECT_EQ(message.rfind("Could not delete file \"/proc/self/status\".", 0), 0u) << message;
    // The process status can change between reads, so the test only checks that the old content is
    // gone.
    EXPECT_NE(ReadFile(destination), "old");  // the copy stays
}

TEST(FileOperationsTest, MoveTreesMergeAndMoveLinksAsLinks) {
    FileTree t;
    const sfs::path target = t.temp.Path() / "target";
    // The target already has a file of the same name and one of its own. The move has to replace
    // a.txt, keep mine.txt and add the rest, rather than swap the whole folder.
    WriteFile(target / "a.txt", "old a");
    WriteFile(target / "mine.txt", "mine");
    YFile::Move(Y(t.root), Y(target));
    EXPECT_FALSE(sfs::exists(t.root));
    EXPECT_EQ(ReadFile(target / "a.txt"), "a");
    EXPECT_EQ(ReadFile(target / "mine.txt"), "mine");
    EXPECT_EQ(ReadFile(target / ".dot"), "d");
    EXPECT_EQ(ReadFile(target / "sub" / "deep" / "x.bin"), "x");
    EXPECT_TRUE(sfs::is_symlink(target / "sub" / "link"));
    EXPECT_EQ(ReadFile(t.outside / "keep.txt"), "keep");

    // A link given as the source moves as a link, even onto a place that is taken.
    sfs::create_directory_symlink(t.outside, t.temp.Path() / "lnk");
    YFile::Move(Y(t.temp.Path() / "lnk"), Y(t.temp.Path() / "lnk2"));
    EXPECT_TRUE(sfs::is_symlink(t.temp.Path() / "lnk2"));
    sfs::create_directory_symlink(t.outside, t.temp.Path() / "lnk3");
    // Both names are links to the same folder. Moving onto a taken link throws and leaves the
    // source link in place, instead of following either of them into outside.
    EXPECT_THROW(YFile::Move(Y(t.temp.Path() / "lnk2"), Y(t.temp.Path() / "lnk3")), YException);
    EXPECT_TRUE(sfs::is_symlink(t.temp.Path() / "lnk2"));
    EXPECT_EQ(ReadFile(t.outside / "keep.txt"), "keep");
}

TEST(FileOperationsTest, MoveAcrossFileSystems) {
    // /dev/shm is a memory file system on most machines; without it there is nothing to cross.
    std::error_code error;
    // The form with an error code returns false where the plain one might throw.
    if (!sfs::is_directory("/dev/shm", error)) GTEST_SKIP() << "no /dev/shm";
    struct stat shm {
    }, tmp{};
    TempDir temp;
    // st_dev identifies the file system. A rename works only within one, so only different numbers
    // make Move copy the tree and then delete the source.
    if (stat("/dev/shm", &shm) != 0 || stat(temp.Path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system";
    // The process number keeps test runs side by side apart. This folder is outside the TempDir,
    // so the test removes it itself at the end.
    const sfs::path other = "/dev/shm/veltrane-move-" + std::to_string(getpid());
    sfs::create_directory(other);
    // 70000 bytes are more than 65536, so the content does not fit in a single 64 KB piece.
    WriteFile(temp.Path() / "tree" / "f.bin", std::string(70000, 'q'));
    YFile::Move(Y(temp.Path() / "tree"), Y(other / "tree"));
    EXPECT_EQ(ReadFile(other / "tree" / "f.bin"), std::string(70000, 'q'));
    EXPECT_FALSE(sfs::exists(temp.Path() / "tree"));
    sfs::remove_all(other);
}

TEST(FileOperationsTest, SmallServices) {
    EXPECT_EQ(YFile::ToBackslashes("/a/b\\c"), YString("\\a\\b\\c"));
    TempDir temp;
    const sfs::path before = sfs::current_path();
    YFile::SetCurrentDirectory(Y(temp.Path()));
    EXPECT_EQ(sfs::current_path(), temp.Path());
    YFile::SetCurrentDirectory(Y(temp.Path() / "missing"));  // ignored
    EXPECT_EQ(sfs::current_path(), temp.Path());
    // The working folder belongs to the whole process. It is put back before the temporary folder
    // goes away, so that later tests do not start in a removed one.
    sfs::current_path(before);
    SleepMilliseconds(1);
}

// A path with a drive letter, as a Windows build stores it, names a drive this system does not have.
// The working folder holds entries of those very names; none may be found, made or changed.
TEST(FileOperationsTest, DriveLetterPathsNameAMissingDrive) {
    TempDir temp;
    struct Restore {
        sfs::path folder = sfs::current_path();
        // restore is declared after temp and so destroyed first: the process leaves the temporary
        // folder before that is removed, even when the test ends early. It must also be created
        // before the folder is changed, as it records the current one.
        ~Restore() { sfs::current_path(folder); }
    } restore;
    sfs::current_path(temp.Path());
    WriteFile(temp.Path() / "C:" / "x", "decoy");
    WriteFile(temp.Path() / "C:x", "decoy");
    // On this system a backslash is an ordinary character in a name, so this makes one file in the
    // working folder and no subfolders.
    WriteFile(temp.Path() / "c:\\x\\y.txt", "decoy");
    // As a relative path "Q:" would find this folder, and CreatePathRecursive could then put "new"
    // into it.
    sfs::create_directory(temp.Path() / "Q:");
    WriteFile(temp.Path() / "real.txt", "real");
    // Gives a sorted picture of the working folder, with contents, such as "C:/x=decoy" for a file
    // and "Q:/" for a folder. Sorting is needed because the iterator promises no order.
    auto listing = [&] {
        std::vector<std::string> entries;
        for (auto& e : sfs::recursive_directory_iterator(temp.Path()))
            entries.push_back(e.path().lexically_relative(temp.Path()).string() +
                              (e.is_regular_file() ? "=" + ReadFile(e.path()) : "/"));
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const std::vector<std::string> before = listing();

    struct Case {
        const char* path;
        const char* normal;
    };
    for (const Case c : {Case{"Q:", "Q:"}, Case{"C:/x", "C:/x"}, Case{"C:x", "C:x"}, Case{"c:\\x\\y.txt", "c:/x/y.txt"}}) {
        SCOPED_TRACE(c.path);
        const YString path(c.path);
        // Only the separators change: "c:\x\y.txt" becomes "c:/x/y.txt" with its small drive
        // letter, and "C:x" does not gain a slash.
        EXPECT_EQ(S(YFile::NormalizePath(path)), c.normal);
        EXPECT_FALSE(YFile::Exists(path));
        EXPECT_FALSE(YFile::IsFile(path));
        EXPECT_FALSE(YFile::IsDirectory(path));
        EXPECT_FALSE(YFile::IsAccessibleDirectory(path));
        // The queries answer as for a missing file, with false or -1, and do not throw.
        EXPECT_EQ(YFile::GetFileSize(path), -1);
        YArray<YString> list;
        // Listing a missing drive finds nothing and raises no error.
        YFile::AddToFileList(true, true, "", path, true, list, nullptr);
        EXPECT_EQ(list.Count(), 0);
        YFile::SetCurrentDirectory(path);
        EXPECT_EQ(sfs::current_path(), temp.Path());

        EXPECT_EQ(MessageOf([&] { YFile::CreatePath(path); }),
                  "Could not create path \"" + std::string(c.path) + "\". No such file or directory");
        for (auto operation : std::vector<std::function<void()>>{
                 [&] { YFile::CreatePathRecursive(JoinPath(path, "new")); },
                 [&] { YFile::GetFileTime(path, nullptr, nullptr, nullptr); },
                 [&] { YFileStream stream(path, YFileStream::kRead); },
                 [&] { YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate); },
                 [&] { YFile::Copy("real.txt", path); },
                 [&] { YFile::Copy(path, "copy.txt"); },
                 [&] { YFile::Rename("real.txt", path, false); },
                 [&] { YFile::Move(path, "moved"); },
                 [&] { YFile::Delete(path); },
                 [&] { YFile::RemoveDirectory(path); },
                 [&] { YFile::RemoveTree(path); },
             }) {
            // MessageOf returns "(no exception)" when nothing is thrown, so each operation has to
            // fail, whatever its wording.
            EXPECT_NE(MessageOf(operation), "(no exception)");
        }
    }
    // Catches side effects of failed calls: a changed decoy, a lost real.txt, or a new "copy.txt"
    // or "moved".
    EXPECT_EQ(listing(), before);
}

}  // namespace
