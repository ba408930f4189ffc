// The writer compresses on the task scheduler's workers: these tests also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "io/streams/memory_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/xml/archive/archive_test_util.h"

using namespace veltrane;

namespace {

using namespace archivetest;
using veltrane::test::TempDir;

// Source files on disk paired with the bytes each entry should give back. Put keeps both sides in
// step: it writes below "src" and records the same bytes under the same relative path, so a test
// compares whole entries against the map without rereading the disk.
struct SourceTree {
    TempDir dir;
    std::map<std::string, std::string> files;  // extraction path -> bytes

    SourceTree() {
        Put("a.txt", Content(1, 100000));
        Put("sub/empty.bin", "");
        Put("sub/deep/c.dat", Content(3, 300000));
        Put("d.txt", Content(4, 5000));
    }
    void Put(const std::string& path, const std::string& bytes) {
        WriteFile(dir.Path() / "src" / path, bytes);
        files[path] = bytes;
    }
    YString Base() const { return Y(dir.Path() / "src"); }

    // Files at the root, in a section element, one read from another name, and a folder.
    void Build(YXmlNode& root) {
        root.SetAttribute(YHashedName::FromLiteral("owner"), Str("me"));
        root.AddChild("dir")->SetAttribute(YHashedName::FromLiteral("path"), Str("sub"));
        AddFile(root, "a.txt");
        AddFile(root, "sub/empty.bin");
        YXmlNode* section = root.AddChild("Samples");
        AddFile(*section->AddChild("Group"), "sub/deep/c.dat");
        AddFile(root, "d.txt");
        YXmlNode* renamed = AddFile(root, "renamed.txt");
        renamed->SetAttribute(YHashedName::FromLiteral("srcpath"), Str("d.txt"));
        files["renamed.txt"] = files["d.txt"];
    }
};

TEST(ArchiveWriterTest, EveryFlagCombinationReadsBackByteForByte) {
    SourceTree tree;
    // Runs through every combination of the five low flag bits. Bit 0x100 is added to each one and
    // has to come back from Flags() unchanged as well.
    for (uint32_t flags = 0; flags < 32; ++flags) {
        SCOPED_TRACE(flags);
        YXmlNode root("PresetBackup");
        tree.Build(root);
        const auto container = tree.dir.Path() / ("out" + std::to_string(flags) + ".pack");
        WriteArchive(container, tree.Base(), root, flags | 0x100u);

        YArchive archive;
        archive.Open(Y(container));
        EXPECT_EQ(archive.Flags(), flags | 0x100u);
        EXPECT_EQ(S(archive.Name()), "PresetBackup");
        EXPECT_EQ(S(Attr(archive, "owner")), "me");
        std::map<std::string, YXmlNode*> found;
        CollectFiles(archive, found);
        // Must stop the test on a mismatch: the lookups by name further down use operator[], which
        // would insert a null pointer for an absent path and then dereference it.
        ASSERT_EQ(found.size(), tree.files.size());
        for (auto& [path, element] : found) {
            // Compared inside EXPECT_TRUE so that a failure prints the path instead of up to
            // 300000 bytes of content.
            EXPECT_TRUE(ReadEntry(archive, *element) == tree.files[path]) << path;
            EXPECT_EQ(Attr(*element, "filesize").ToInt64(), static_cast<int64_t>(tree.files[path].size()));
        }
        std::unique_ptr<YArchiveEntryStream> entry = archive.OpenEntry(*found["d.txt"]);
        EXPECT_EQ(entry->GetSize(), 5000);
        entry.reset();
        // Piece sizes at both extremes. With 1, every read returns a single byte until the 5001st
        // returns 0 and ends the loop; with 1048576, the first read already comes back short with
        // 300000 bytes.
        EXPECT_EQ(ReadEntry(archive, *found["d.txt"], 1), tree.files["d.txt"]);
        EXPECT_TRUE(ReadEntry(archive, *found["sub/deep/c.dat"], 1048576) == tree.files["sub/deep/c.dat"]);

        if (!(flags & ArchiveFlags::CompressedEntries) || (flags & ArchiveFlags::Sequential)) {
            // Tree order without gaps (stored sizes are known only when uncompressed).
            int64_t previous = -1;
            int64_t expected = 0;
            // Same order as Build adds them, with the nested c.dat taking its place between its
            // neighbours. Uncompressed starts are 0, 100000, 100000, 400000 and 405000: the empty
            // file takes no room and shares its start with c.dat, which is why equal starts are
            // allowed.
            for (const char* path : {"a.txt", "sub/empty.bin", "sub/deep/c.dat", "d.txt", "renamed.txt"}) {
                const int64_t start = Attr(*found[path], "filestart").ToInt64();
                EXPECT_GE(start, previous) << path;
                if (!(flags & ArchiveFlags::CompressedEntries)) {
                    EXPECT_EQ(start, expected) << path;
                }
                previous = start;
                expected += static_cast<int64_t>(tree.files[path].size());
            }
        }
    }
}

TEST(ArchiveWriterTest, ParallelBatchesLieContiguousAndReadBack) {
    TempDir dir;
    YXmlNode root("Package");
    std::vector<std::string> contents;
    for (int i = 0; i < 131; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        // Seed and length both differ per file, from 1000 to 5810 bytes, so an entry stored under
        // the wrong element shows up as a content mismatch.
        contents.push_back(Content(100 + i, 1000 + i * 37));
        WriteFile(dir.Path() / name, contents.back());
        AddFile(root, Y(name));
    }
    for (uint32_t flags : {ArchiveFlags::CompressedEntries, ArchiveFlags::CompressedEntries | ArchiveFlags::Bzip2}) {
        const auto container = dir.Path() / "many.pack";
        WriteArchive(container, Y(dir.Path()), root, flags);
        YArchive archive;
        archive.Open(Y(container));
        std::map<int64_t, int64_t> ranges;  // start -> stored length is unknown; starts must be unique
        int i = 0;
        // Relies on the loaded children keeping the order in which they were added, since the
        // index alone picks the expected content.
        for (YXmlNode* file = archive.FirstChild(); file; file = file->NextSibling(), ++i) {
            EXPECT_EQ(ReadEntry(archive, *file), contents[static_cast<size_t>(i)]) << i;
            ranges[Attr(*file, "filestart").ToInt64()] = i;
        }
        EXPECT_EQ(i, 131);
        // Two entries with the same start would collapse into one key and make the map smaller
        // than 131. No file here is empty, so sharing a start is never legitimate.
        EXPECT_EQ(ranges.size(), 131u);
        EXPECT_EQ(ranges.begin()->first, 0);
    }
}

// A source whose reading fails half-way.
class FailingStream : public YMemoryStream {
public:
    int64_t Read(void*, int64_t) override { throw YException("Disk went away.", YException::kIo); }
    int64_t GetSize() override { return 10; }
};

// Hands out the failing stream for the path "bad" and leaves every other element to the normal
// file opener, so one write mixes good sources with a broken one.
class MixedOpener : public YArchiveSourceOpener {
public:
    std::unique_ptr<YStream> OpenSource(const YString& base, YXmlNode& element) override {
        if (Attr(element, "path") == YString("bad")) return std::make_unique<FailingStream>();
        return YArchive::OpenSourceFile(base, element);
    }
};

TEST(ArchiveWriterTest, AFailingSourceFailsTheWholeWriteWithItsMessage) {
    TempDir dir;
    WriteFile(dir.Path() / "good.txt", "good");
    for (uint32_t flags :
         {0u, ArchiveFlags::CompressedEntries, ArchiveFlags::CompressedEntries | ArchiveFlags::Sequential}) {
        SCOPED_TRACE(flags);
        YXmlNode root("Package");
        // The bad source is at index 66, with 66 good entries before it and three after, so the
        // error has to surface from the middle of a longer run.
        for (int i = 0; i < 70; ++i) AddFile(root, i == 66 ? "bad" : "good.txt");
        YMemoryStream out;
        MixedOpener opener;
        try {
            YArchive::Write(Y(dir.Path()), root, out, opener, flags);
            ADD_FAILURE() << "no error";
        } catch (const YException& e) {
            // Searches for the text rather than comparing the whole message, which leaves the
            // writer free to add context around it.
            EXPECT_NE(S(e.Message()).find("Disk went away."), std::string::npos) << S(e.Message());
        }
        // A missing source fails with the file stream's error.
        YXmlNode missing("Package");
        AddFile(missing, "nothere.txt");
        EXPECT_THROW(YArchive::Write(Y(dir.Path()), missing, out, YArchive::SourceFiles(), flags), YException);
    }
}

TEST(ArchiveWriterTest, RewritingALoadedDefinitionReplacesPlacementsAndKeepsSourcesInTheBase) {
    TempDir dir;
    WriteFile(dir.Path() / "src" / "one.txt", "one");
    WriteFile(dir.Path() / "src" / "two.txt", "two two");
    WriteFile(dir.Path() / "secret.txt", "secret");
    YXmlNode root("Package");
    AddFile(root, "one.txt");
    AddFile(root, "two.txt");
    WriteArchive(dir.Path() / "first.pack", Y(dir.Path() / "src"), root, ArchiveFlags::CompressedEntries);

    YArchive loaded;
    loaded.Open(Y(dir.Path() / "first.pack"));
    // The first element now names two.txt but still carries the filestart and filesize loaded from
    // first.pack. The second write must take its bytes from the base folder by path, so both
    // entries read "two two".
    loaded.FirstChild()->RemoveAttribute(YHashedName::FromLiteral("path"));
    loaded.FirstChild()->SetAttribute(YHashedName::FromLiteral("path"), Str("two.txt"));
    WriteArchive(dir.Path() / "second.pack", Y(dir.Path() / "src"), loaded, 0);
    YArchive again;
    again.Open(Y(dir.Path() / "second.pack"));
    for (YXmlNode* file = again.FirstChild(); file; file = file->NextSibling()) {
        // A count above three would mean that placements had been added beside the loaded ones
        // instead of replacing them.
        EXPECT_EQ(file->Attributes().Count(), 3) << "path, filestart, filesize";
        EXPECT_EQ(ReadEntry(again, *file), "two two");
    }

    // A definition from elsewhere must not read files outside the base.
    for (const char* name : {"../secret.txt", "a/../../secret.txt"}) {
        YXmlNode hostile("Package");
        AddFile(hostile, "x")->SetAttribute(YHashedName::FromLiteral("srcpath"), Str(name));
        YMemoryStream out;
        try {
            YArchive::Write(Y(dir.Path() / "src"), hostile, out, YArchive::SourceFiles(), 0);
            ADD_FAILURE() << name;
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), YException::kInvalidArgument);
        }
        // The refusal has to come before the first byte of output.
        EXPECT_EQ(out.GetSize(), 0);
    }
}

TEST(ArchiveWriterTest, ATreeWithoutFilesIsDefinitionAndTrailerOnly) {
    TempDir dir;
    YXmlNode root("file");  // the root is never an entry, whatever its name
    root.SetAttribute(YHashedName::FromLiteral("path"), Str("nothing"));
    root.AddChild("dir")->SetAttribute(YHashedName::FromLiteral("path"), Str("x"));
    for (uint32_t flags : {0u, 31u}) {
        YMemoryStream out;
        YArchive::Write(Y(dir.Path()), root, out, YArchive::SourceFiles(), flags);
        // The trailer is 28 bytes with a 16-byte digest first, so the 8-byte definition length
        // begins 12 bytes before the end.
        const uint8_t* t = out.Data() + out.GetSize() - 12;
        int64_t length = 0;
        // The length is little-endian, so the loop starts at the highest byte: 0x2C, 0x01 and six
        // zeros give 1 * 256 + 44 = 300.
        for (int i = 7; i >= 0; --i) length = length << 8 | t[i];
        // Equality leaves no room for entry data, which shows that the root was not stored.
        // CollectFiles below cannot show that, as it looks only at children.
        EXPECT_EQ(out.GetSize(), length + 28);
        YArchive archive;
        archive.LoadDefinition(out);
        std::map<std::string, YXmlNode*> found;
        CollectFiles(archive, found);
        EXPECT_TRUE(found.empty());
    }
}

}  // namespace
