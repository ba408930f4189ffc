/*
 * Tests how YArchive reads, writes and extracts containers, with much of the weight on damaged,
 * oversized and hostile input. Containers come from real source files through WriteArchive, or
 * from chosen bytes and attributes through the WriteHandmade helpers when the writer would not
 * produce them. Extraction tests unpack into the destination of a Site and compare both that
 * folder and everything around it. The progress doubles record what extraction reports, and
 * RecordingWindow can also cancel it midway. The merge hook and g_merges are shared by the whole
 * process, so the test using them sets and clears them itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/progress_port.h"
#include "io/streams/hash_stream.h"
#include "io/streams/memory_stream.h"
#include "tests/support/temp_dir.h"
#include "xml/archive/install_log.h"
#include "xml/archive/preset_merge.h"
#include "tests/xml/archive/archive_test_util.h"

using namespace veltrane;

namespace {

using namespace archivetest;
using veltrane::test::TempDir;
namespace stdfs = std::filesystem;

// ---- progress doubles ----

struct RecordingWindow : YProgressWindowControl {
    // One line of text per call, in order, so that a test can compare the whole sequence at once.
    std::vector<std::string> calls;
    int cancelAfter = -1;  // AddProgress calls before the user presses Cancel
    void SetRange(int32_t row, double, double maximum, double position, const YString& text, bool force) override {
        // Numbers are cut to whole ones. A call that isn't forced leaves a trailing space after
        // the quoted text.
        calls.push_back("range " + std::to_string(row) + " " + std::to_string(static_cast<int64_t>(maximum)) + " " +
                        std::to_string(static_cast<int64_t>(position)) + " '" + S(text) + "' " + (force ? "forced" : ""));
    }
    void SetRowText(int32_t, const YString& text, bool) override { calls.push_back("text " + S(text)); }
    void AddProgress(int32_t, double amount, bool) override {
        // The count is checked before the call is recorded. With cancelAfter at 2, two calls are
        // recorded and the third throws without leaving a line; the counter then stays at 0, so
        // further calls throw as well. The default of -1 passes both checks and never cancels.
        if (cancelAfter == 0) throw YException("Processing has been cancelled.", YException::kGeneral);
        if (cancelAfter > 0) --cancelAfter;
        calls.push_back("add " + std::to_string(static_cast<int64_t>(amount)));
    }
    void SetProgress(double, int32_t, int32_t) override { calls.push_back("set"); }
};

// Keeps the latest range and the running value. A maximum still at -1 means that no range was set.
struct RecordingBar : YProgressBarControl {
    double maximum = -1;
    double value = 0;
    void SetRangeAndValue(double, double max, double v, bool) override {
        maximum = max;
        value = v;
    }
    // Increments add up, so the value after an extraction shows whether the reported steps sum to
    // the announced maximum.
    void Increment(double amount, bool) override { value += amount; }
    void SetValue(double v, bool) override { value = v; }
};

struct RecordingText : YProgressTextControl {
    std::vector<std::string> captions;
    void SetCaption(const YString& text) override { captions.push_back(S(text)); }
    void Repaint() override {}
};

// One call of the merge hook. The owner is kept as a pointer to compare identity with; the presets
// are copied out, because the stream belongs to the caller.
struct MergeCall {
    YProgressControl* owner;
    std::string path;
    std::string bytes;
};
// RecordMerge is a free function with no state of its own, so it records here.
std::vector<MergeCall> g_merges;

// Stands in for the real merge: it notes its arguments and returns 1 without touching the file at
// path. A test can therefore tell a merged file from an overwritten one by its old contents.
int32_t RecordMerge(YProgressControl& owner, const YString& path, YStream& presets, const YDateTime&, YString&) {
    std::string bytes(static_cast<size_t>(presets.GetSize()), '\0');
    presets.Read(bytes.data(), presets.GetSize());
    g_merges.push_back({&owner, S(path), bytes});
    return 1;
}

// A folder with a container, a destination and a folder beside it that must stay untouched.
struct Site {
    // Must stay the first member, since the initialisers of the three paths below read it.
    TempDir dir;
    stdfs::path container = dir.Path() / "pack.arc";
    stdfs::path destination = dir.Path() / "dest";
    stdfs::path outside = dir.Path() / "outside";

    Site() {
        stdfs::create_directories(destination);
        // A known file outside the destination, which the hostile paths and links aim at.
        WriteFile(outside / "keep.txt", "precious");
    }
    YString Dest() const { return Y(destination); }
    // Everything below the temp folder apart from the destination, to show nothing else changed.
    std::map<std::string, std::string> Outside() const {
        std::map<std::string, std::string> seen;
        for (auto& e : stdfs::recursive_directory_iterator(dir.Path())) {
            const std::string p = e.path().string();
            // The container is left out because some tests write it anew between two snapshots.
            if (p.rfind(destination.string(), 0) == 0 || e.path() == container) continue;
            seen[p] = e.is_regular_file() ? ReadFile(e.path()) : "<dir>";
        }
        return seen;
    }
    std::vector<std::string> DestinationEntries() const {
        std::vector<std::string> names;
        // The iterator does not follow folder links by default, so a link is listed under its own
        // name and nothing behind it appears.
        for (auto& e : stdfs::recursive_directory_iterator(destination))
            names.push_back(e.path().lexically_relative(destination).string());
        // Directory order is unspecified; sorting lets tests compare against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ---- reading ----

TEST(ArchiveReaderTest, DefinitionSizeLimitAndDamage) {
    Site site;
    // Exactly 2 MiB of plain XML text is accepted, one byte more is refused before reading.
    for (int64_t extra : {0, 1}) {
        std::string document = "<Package>";
        // The two tags take 9 and 10 characters, so the padding brings the document to exactly
        // 2,097,152 bytes, or to 2,097,153 when extra is 1.
        document.append(static_cast<size_t>(2097152 - 9 - 10 + extra), ' ');
        document += "</Package>";
        YMemoryStream stream;
        stream.Write(document.data(), static_cast<int64_t>(document.size()));
        YMd5Stream md5;
        md5.Write(document.data(), static_cast<int64_t>(document.size()));
        md5.Finish();
        // The trailer is 28 bytes: the digest in 0..15, the definition's length in 16..23 and the
        // flags from 24 on. The flags stay zero here, which means an uncompressed definition.
        uint8_t trailer[28] = {};
        md5.GetDigest(trailer);
        const int64_t length = static_cast<int64_t>(document.size());
        // The length is stored lowest byte first. 2,097,152 is 0x200000, so trailer[18] becomes
        // 0x20 and the other length bytes stay 0; one byte more also sets trailer[16] to 1.
        for (int i = 0; i < 8; ++i) trailer[16 + i] = static_cast<uint8_t>(length >> (8 * i));
        stream.Write(trailer, 28);
        YArchive archive;
        if (extra == 0) {
            archive.LoadDefinition(stream);
            EXPECT_EQ(S(archive.Name()), "Package");
        } else {
            try {
                archive.LoadDefinition(stream);
                ADD_FAILURE();
            } catch (const YException& e) {
                EXPECT_EQ(S(e.Message()), "Invalid large resource library format (incorrect definition size 2097153).");
            }
        }
    }

    // A flipped bit anywhere in an uncompressed definition block is found by the digest; in a
    // compressed one by the decoder or the digest.
    for (uint32_t flags :
         {0u, ArchiveFlags::CompressedDefinition, ArchiveFlags::CompressedDefinition | ArchiveFlags::Bzip2}) {
        // The file is then the 3 data bytes, the definition and the 28-byte trailer, in that
        // order, and the offsets below rely on it.
        WriteHandmade(site.container, "abc", flags, [](YXmlNode& root) { AddPlaced(root, "a.txt", 0, 3); });
        std::string bytes = ReadFile(site.container);
        const size_t definition = bytes.size() - 28 - 3;
        // The step spreads at most seven probes over the definition. For a length of 70 it is 11,
        // which tries offsets 3, 14, 25, 36, 47, 58 and 69.
        for (size_t at = 3; at < 3 + definition; at += definition / 7 + 1) {
            std::string damaged = bytes;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
            WriteFile(site.container, damaged);
            YArchive archive;
            try {
                archive.Open(Y(site.container));
                ADD_FAILURE() << flags << " at " << at;
            } catch (const YException& e) {
                // The exact message is checked for the plain form alone. In a compressed one the
                // decoder may fail before the digest is compared, so any YException will do.
                if (flags == 0) {
                    EXPECT_EQ(S(e.Message()), "Resource library file is corrupt.");
                }
            }
        }
    }

    // Files too short for a trailer or for the length it states.
    for (const std::string& bytes : {std::string("short"), std::string(27, 'x'), std::string(100, '\x7f')}) {
        // 27 bytes are one short of a trailer. The 100-byte file has room for one, but its length
        // field reads 0x7F7F7F7F7F7F7F7F, far more than the file holds.
        WriteFile(site.container, bytes);
        YArchive archive;
        EXPECT_THROW(archive.Open(Y(site.container)), YException);
    }
}

// A bzip2 definition of 118 bytes that expands to a valid document (a root whose value is a
// buffer of zeros) of 64 MiB, the most a definition may expand to, and one that expands to a
// byte more: the first opens, the second is refused as damaged before any more is decoded (it
// opened, and 3 GiB forms took minutes, when nothing bounded the expansion).
TEST(ArchiveReaderTest, ExpandedDefinitionIsBounded) {
    // A compressed definition, the digest that goes into its trailer and whether it must open.
    struct Case {
        const char* block;
        const char* digest;
        bool opens;
    };
    const Case cases[] = {
        {"\x42\x5A\x68\x39\x31\x41\x59\x26\x53\x59\x70\x6C\xF0\xC5\x04\x1E\xA7\xC7\x80\xC8\x00\x10\x00\x01\x60\x10\x00\x10"
         "\x00\x10\x08\xA0\x00\x50\x80\x69\xA6\x81\x35\x54\xF5\x03\x23\x8D\xA8\xA8\x09\x65\x22\xA0\x25\xAC\xC9\x15\x01\x2F"
         "\xB5\x9E\x6B\x35\x9B\xE6\x45\x40\x4B\xCF\xBF\x31\x41\x59\x26\x53\x59\x0A\x7B\xFB\xC3\x00\xA2\x74\xC0\x80\xC0\x00"
         "\x00\x01\x20\x08\x20\x00\x50\x66\x9A\x09\xAA\x0E\x52\x14\xA9\x6E\xC0\x90\xA1\xD9\x24\x29\x52\xF1\x77\x24\x53\x85"
         "\x09\x0E\xAA\x21\xA4\x90",
         "\xA0\x3E\xD5\xDD\xE8\x1D\x36\x6A\x7F\xD6\x4A\xAF\xB6\xD2\xFF\x81", true},
        {"\x42\x5A\x68\x39\x31\x41\x59\x26\x53\x59\x58\xF5\x43\xB6\x04\x1E\xA7\xC7\x80\xC8\x00\x10\x00\x01\x60\x10\x00\x10"
         "\x00\x08\x08\xA0\x00\x50\x80\x69\xA6\x81\x35\x54\xF5\x03\x23\x8D\xA8\xA8\x09\x65\x22\xA0\x25\xAC\xC9\x15\x01\x2F"
         "\xB5\x9E\x6B\x35\x9B\xE6\x45\x40\x4B\xCF\xBF\x31\x41\x59\x26\x53\x59\x27\x96\xD5\xFD\x00\xA2\x74\xC0\x80\xC0\x00"
         "\x00\x01\x10\x08\x20\x00\x50\x66\x9A\x09\xAA\x0E\x52\x14\xA9\x6E\xC0\x90\xA1\xD9\x24\x29\x52\xF1\x77\x24\x53\x85"
         "\x09\x09\x67\xC5\x29\x10",
         "\x14\x76\xE7\x0B\xBA\x56\x81\xF7\xD4\xAF\x39\xA8\x5B\xE4\xA2\xEB", false},
    };
    for (const Case& c : cases) {
        // The length is given as a number because the blocks contain zero bytes, at which a string
        // function would stop.
        constexpr int64_t kBlock = 118;
        uint8_t trailer[28] = {};
        std::memcpy(trailer, c.digest, 16);
        // 118 fits in the lowest length byte, so the other seven stay zero.
        trailer[16] = kBlock;
        trailer[24] = ArchiveFlags::CompressedDefinition | ArchiveFlags::Bzip2;
        YMemoryStream stream;
        stream.Write(c.block, kBlock);
        stream.Write(trailer, 28);
        YArchive archive;
        if (c.opens) {
            archive.LoadDefinition(stream);
            EXPECT_EQ(S(archive.Name()), "r");
            // The other 14 bytes are the document around the buffer, so buffer and surroundings
            // together reach the limit exactly.
            EXPECT_EQ(archive.Value().Buffer()->size, kMaxInflatedDocument - 14);
        } else {
            try {
                archive.LoadDefinition(stream);
                ADD_FAILURE() << "opened";
            } catch (const YException& e) {
                // The message is the same as for a failed digest; a caller can't tell an oversized
                // expansion from damage.
                EXPECT_EQ(S(e.Message()), "Resource library file is corrupt.");
            }
        }
    }
}

TEST(ArchiveReaderTest, EntriesOutOfRangeOrShortAreErrors) {
    Site site;
    // Covers entries stored plain, with the default compression and with bzip2.
    for (uint32_t flags : {0u, ArchiveFlags::CompressedEntries, ArchiveFlags::CompressedEntries | ArchiveFlags::Bzip2}) {
        SCOPED_TRACE(flags);
        // One real entry, stored the way the flags say.
        YXmlNode source("Package");
        WriteFile(site.dir.Path() / "src" / "a.txt", "hello archive");
        AddFile(source, "a.txt");
        WriteArchive(site.container, Y(site.dir.Path() / "src"), source, flags);
        YArchive good;
        good.Open(Y(site.container));
        // The size of the whole container, used below to place an entry just past its end.
        const int64_t stored = ReadFile(site.container).size();
        // This node belongs to the opened archive's own tree. Changing its attributes changes what
        // the next OpenEntry is told, while the container on disk stays as written.
        YXmlNode* a = good.FirstChild();
        EXPECT_EQ(ReadEntry(good, *a), "hello archive");

        // A plain entry has no end of its own and would simply read on into the bytes behind it,
        // so this check is limited to the compressed forms.
        if (flags != 0) {
            // The compressed stream ends one byte before the recorded size.
            a->SetAttribute(YHashedName::FromLiteral("filesize"), Int(14));
            try {
                ReadEntry(good, *a);
                ADD_FAILURE() << "short entry read as whole";
            } catch (const YException& e) {
                EXPECT_EQ(S(e.Message()), "Archive entry \"a.txt\" ends after 13 of its 14 bytes.");
            }
        }
        // The true size goes back in, which leaves the start as the one wrong value in the checks
        // that follow.
        a->SetAttribute(YHashedName::FromLiteral("filesize"), Int(13));
        // One byte past the end, a negative start and one far beyond any file written here.
        // OpenEntry itself must refuse them, before a read is tried.
        for (int64_t start : {stored + 1, int64_t{-1}, int64_t{1} << 40}) {
            a->SetAttribute(YHashedName::FromLiteral("filestart"), Int(start));
            EXPECT_THROW(good.OpenEntry(*a), YException) << start;
        }
        a->RemoveAttribute(YHashedName::FromLiteral("filestart"));
        try {
            good.OpenEntry(*a);
            ADD_FAILURE();
        } catch (const YException& e) {
            EXPECT_EQ(S(e.Message()), "Could not find required attribute (filestart).");
        }
    }

    // An uncompressed entry at the very end of the file reads nothing; with a size it is short.
    WriteHandmade(site.container, "", 0, [](YXmlNode& root) { AddPlaced(root, "x", 0, 0); });
    YArchive archive;
    archive.Open(Y(site.container));
    const int64_t end = static_cast<int64_t>(ReadFile(site.container).size());
    // A start equal to the file size is the last one accepted, and the entry is then empty; the
    // loop above showed that one more is refused.
    archive.FirstChild()->SetAttribute(YHashedName::FromLiteral("filestart"), Int(end));
    EXPECT_EQ(ReadEntry(archive, *archive.FirstChild()), "");
    // Five bytes from the end of the file can't be there, so the read must fail instead of
    // returning less.
    archive.FirstChild()->SetAttribute(YHashedName::FromLiteral("filesize"), Int(5));
    EXPECT_THROW(ReadEntry(archive, *archive.FirstChild()), YException);
}

TEST(ArchiveReaderTest, OnlyStoredEntriesSeek) {
    Site site;
    // Each digit equals its own offset, so the character read shows where a seek landed.
    WriteFile(site.dir.Path() / "src" / "a.txt", "0123456789");
    for (uint32_t flags : {0u, ArchiveFlags::CompressedEntries}) {
        YXmlNode source("Package");
        AddFile(source, "a.txt");
        WriteArchive(site.container, Y(site.dir.Path() / "src"), source, flags);
        YArchive archive;
        archive.Open(Y(site.container));
        std::unique_ptr<YArchiveEntryStream> entry = archive.OpenEntry(*archive.FirstChild());
        char c = 0;
        if (flags == 0) {
            // The second argument 0 counts from the start of the entry.
            entry->Seek(7, 0);
            EXPECT_EQ(entry->Read(&c, 1), 1);
            EXPECT_EQ(c, '7');
            // Seeking past the end does not throw; the position stops at the entry's size, 10.
            entry->Seek(100, 0);
            EXPECT_EQ(entry->GetPosition(), 10);
        } else {
            entry->Seek(0, 0);  // where it is: allowed
            // The compressed entry refuses even a forward move, although it could get there by
            // decoding.
            EXPECT_THROW(entry->Seek(7, 0), YException);
        }
    }
}

// An existing folder becomes a "dir" entry. A path that isn't a folder becomes a "file" entry even
// when nothing exists there, so a missing file does not fail at this stage.
TEST(ArchiveWriterTest, AddEntryNamesFoldersAndFiles) {
    TempDir dir;
    stdfs::create_directories(dir.Path() / "folder");
    YArray<YString> paths;
    paths.Append_String(Y(dir.Path() / "folder"));
    paths.Append_String(Y(dir.Path() / "missing.txt"));
    YXmlNode root("Backup");
    YArchive::AddEntries(paths, root);
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(S(root.FirstChild()->Name()), "dir");
    EXPECT_EQ(S(root.LastChild()->Name()), "file");
    // The path is stored as it was given, not shortened to its last part.
    EXPECT_EQ(Attr(*root.LastChild(), "path"), paths[1]);
}

// ---- extraction ----

TEST(ArchiveExtractTest, ExtractsFoldersAndFilesWithProgressAndLog) {
    Site site;
    // Large enough to need three progress steps: 1,048,576 twice and then 402,848.
    WriteFile(site.dir.Path() / "src" / "big.bin", Content(7, 2500000));
    WriteFile(site.dir.Path() / "src" / "empty.txt", "");
    WriteFile(site.dir.Path() / "src" / "Sub" / "s.txt", "sample");
    WriteFile(site.destination / "big.bin", Content(9, 3000000));  // larger old file: replaced, not appended to
    YXmlNode root("Package");
    YXmlNode* main = root.AddChild("Main");
    main->AddChild("dir")->SetAttribute(YHashedName::FromLiteral("path"), Str("Made/Deep"));
    AddFile(*main, "big.bin");
    AddFile(*main, "empty.txt");
    // The backslash is a folder separator here, just like the slash in Samples below. Both entries
    // name the same file on disk, while messages and log keep the spelling of the entry.
    AddFile(*main, "Sub\\s.txt");
    YXmlNode* samples = root.AddChild("Samples");
    AddFile(*samples, "Sub/s.txt");
    // A section with a folder and no files, for the case in which there are no bytes to count.
    YXmlNode* none = root.AddChild("Nothing");
    none->AddChild("dir")->SetAttribute(YHashedName::FromLiteral("path"), Str("Only"));
    WriteArchive(site.container, Y(site.dir.Path() / "src"), root,
                 ArchiveFlags::CompressedEntries | ArchiveFlags::CompressedDefinition);

    YArchive archive;
    archive.Open(Y(site.container));
    // Both section logs hang under one document, so the test can see the totals of two extractions
    // add up in their parent.
    YXmlNode logDocument("Installation");
    YXmlNode* mainLog = logDocument.AddChild("Main");
    YXmlNode* samplesLog = logDocument.AddChild("Samples");
    RecordingWindow window;
    RecordingBar bar;
    RecordingText text;
    ProgressReporter reporter;
    reporter.window = &window;
    reporter.bar = &bar;
    reporter.text = &text;
    // Naming a section limits the extraction to its entries; the other sections are not touched.
    archive.Extract(site.Dest(), reporter, archive.FindSubItem("Main"), mainLog, false);

    EXPECT_TRUE(ReadFile(site.destination / "big.bin") == Content(7, 2500000));
    EXPECT_EQ(ReadFile(site.destination / "empty.txt"), "");
    EXPECT_EQ(ReadFile(site.destination / "Sub" / "s.txt"), "sample");
    EXPECT_TRUE(stdfs::is_directory(site.destination / "Made" / "Deep"));
    // The range is the sum of the file sizes, 2,500,000 + 0 + 6. The folder entry has no row text
    // of its own, and the empty file still reports a step of 0.
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"range 0 2500006 0 '' forced", "text Extracting big.bin", "add 1048576",
                                        "add 1048576", "add 402848", "text Extracting empty.txt", "add 0",
                                        "text Extracting Sub\\s.txt", "add 6"}));
    EXPECT_EQ(bar.maximum, 2500006);
    // The increments reach the maximum exactly, with nothing skipped or counted twice.
    EXPECT_EQ(bar.value, 2500006);
    EXPECT_EQ(text.captions.front(), "");

    // The log: folders as made, each file followed by its folder when that folder was new.
    std::vector<std::string> logged;
    for (YXmlNode* e = mainLog->FirstChild(); e; e = e->NextSibling())
        logged.push_back(S(e->Name()) + " " + S(e->Value().ToString()));
    EXPECT_EQ(logged,
              (std::vector<std::string>{"dir Made/Deep", "file big.bin", "file empty.txt", "file Sub\\s.txt", "dir Sub"}));

    // "Sub" was made by the first extraction, so this log gets the file without a folder entry
    // after it.
    archive.Extract(site.Dest(), reporter, archive.FindSubItem("Samples"), samplesLog, false);
    EXPECT_EQ(samplesLog->ChildCount(), 1) << "the folder existed already";
    EXPECT_EQ(Attr(*mainLog, "size").ToInt64(), 2500006);
    EXPECT_EQ(Attr(*mainLog, "count").ToInt64(), 3);
    EXPECT_EQ(Attr(*samplesLog, "size").ToInt64(), 6);
    // The parent gathers both sections: 2,500,006 + 6 bytes and 3 + 1 files.
    EXPECT_EQ(Attr(logDocument, "size").ToInt64(), 2500012);
    EXPECT_EQ(Attr(logDocument, "count").ToInt64(), 4);

    // A section without files still makes its folders; the range is 0..1 and no row text shows.
    window.calls.clear();
    // The log is optional; a null one is accepted.
    archive.Extract(site.Dest(), reporter, archive.FindSubItem("Nothing"), nullptr, false);
    EXPECT_TRUE(stdfs::is_directory(site.destination / "Only"));
    EXPECT_EQ(window.calls, (std::vector<std::string>{"range 0 1 0 '' forced"}));
    EXPECT_EQ(site.Outside().count((site.outside / "keep.txt").string()), 1u);
}

TEST(ArchiveExtractTest, HostileEntryPathsAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* kind;
        const char* path;
    };
    // The paths step upwards with either separator, start at a root, a drive or a share, contain
    // an empty or "." part, or are empty altogether. The last three hold no suspicious text and
    // lead out through links that already stand in the destination.
    for (const Case c : {Case{"file", "../outside/keep.txt"}, Case{"file", "a/../../outside/keep.txt"},
                         Case{"file", "..\\outside\\keep.txt"}, Case{"file", "/tmp/evil.txt"}, Case{"file", "C:/evil.txt"},
                         Case{"file", "a//b.txt"}, Case{"file", "./b.txt"}, Case{"file", ""}, Case{"dir", "../made"},
                         Case{"dir", "\\\\server\\share"}, Case{"file", "link/keep.txt"}, Case{"dir", "link/new"},
                         Case{"file", "filelink"}}) {
        SCOPED_TRACE(c.path);
        Site site;
        // Both links point outside. Writing through either would change the outside folder
        // although the path itself looks harmless.
        stdfs::create_directory_symlink(site.outside, site.destination / "link");
        stdfs::create_symlink(site.outside / "keep.txt", site.destination / "filelink");
        WriteFile(site.destination / "old.txt", "old");
        // Taken after the links are made and before the extraction, so that any difference comes
        // from Extract.
        const auto before = site.Outside();
        WriteHandmade(site.container, "EVIL", 0, [&](YXmlNode& root) {
            // A good entry comes before the bad one, which shows how far the extraction got when
            // it was refused.
            AddPlaced(root, "old.txt", 0, 4);
            YXmlNode* entry = root.AddChild(c.kind);
            entry->SetAttribute(YHashedName::FromLiteral("path"), Str(c.path));
            entry->SetAttribute(YHashedName::FromLiteral("filestart"), Int(0));
            entry->SetAttribute(YHashedName::FromLiteral("filesize"), Int(4));
        });
        YArchive archive;
        archive.Open(Y(site.container));
        YXmlNode log("Log");
        ProgressReporter reporter;
        try {
            archive.Extract(site.Dest(), reporter, nullptr, &log, false);
            ADD_FAILURE() << "accepted";
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), YException::kInvalidArgument);
            // The message must quote the path as the entry spells it, so that a user can find the
            // entry.
            EXPECT_NE(S(e.Message()).find(std::string("\"") + c.path + "\""), std::string::npos) << S(e.Message());
        }
        EXPECT_EQ(site.Outside(), before);
        EXPECT_EQ(site.DestinationEntries(), (std::vector<std::string>{"filelink", "link", "old.txt"}));
        // Folders are made before files. A bad "file" is therefore met after old.txt has been
        // replaced with "EVIL", while a bad "dir" stops the run before any file is written.
        EXPECT_EQ(ReadFile(site.destination / "old.txt"), std::string(c.kind) == "file" ? "EVIL" : "old");
    }
}

// Names whose characters are plain but whose UTF-8 was once "../": the raw-byte escapes of '.',
// '.' and '/' (U+10FE2E U+10FE2E U+10FE2F) as a definition from outside can hold them (the
// program's writer never makes them), and ".." with a lone low surrogate.
TEST(ArchiveExtractTest, DisguisedStepsStayInsideTheirFolders) {
    Site site;
    const std::string escaped = "\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAF";
    // The document is passed as raw text so that these exact bytes reach the reader.
    WriteHandmadeDocument(site.container, "DATA",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Package>\n\t<dir path=\"" + escaped +
                              "made\"/>\n\t<file path=\"" + escaped +
                              "name\" filestart=\"0\" filesize=\"4\"/>\n</Package>\n");
    const auto before = site.Outside();
    YArchive archive;
    archive.Open(Y(site.container));
    ProgressReporter reporter;
    archive.Extract(site.Dest(), reporter, nullptr, nullptr, false);
    EXPECT_EQ(site.Outside(), before);
    // Each escape turns into U+FFFD, whose UTF-8 is EF BF BD. The three together are an ordinary
    // part of a name, so both entries land directly in the destination.
    const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    EXPECT_EQ(site.DestinationEntries(), (std::vector<std::string>{replaced + "made", replaced + "name"}));

    // The writer's "srcpath" reads below its base only.
    YXmlNode root("Package");
    YXmlNode* file = AddFile(root, "x");
    // The surrogate is added as a number because C++ does not allow one as an escape in a string
    // literal.
    const std::u16string srcpath = std::u16string(u"..") + char16_t(0xDC00) + u"/outside/keep.txt";
    file->SetAttribute(YHashedName::FromLiteral("srcpath"), Str(YString::FromUtf16(srcpath)));
    // If the surrogate were dropped on the way to a file name, this path would reach keep.txt,
    // which exists, and the open would succeed.
    EXPECT_THROW(YArchive::OpenSourceFile(site.Dest(), *file), YException) << "read ../outside/keep.txt";
}

// A destination spelled with a step back ("new/../dest") is compared in its resolved form, so a
// link inside it still counts as leading out.
TEST(ArchiveExtractTest, ALinkBehindAStepBackInTheDestinationIsFound) {
    Site site;
    stdfs::create_directory_symlink(site.outside, site.destination / "link");
    // The folder "new" is never created, so the path can't be resolved by following it on disk
    // step by step.
    const YString destination = Y(site.dir.Path() / "new" / ".." / "dest");
    const auto before = site.Outside();
    // The plain name shows that this spelling of the destination is accepted as such; the link is
    // what gets refused.
    for (const char* name : {"link/evil.txt", "ok.txt"}) {
        SCOPED_TRACE(name);
        WriteHandmade(site.container, "DATA", 0, [&](YXmlNode& root) { AddPlaced(root, name, 0, 4); });
        YArchive archive;
        archive.Open(Y(site.container));
        ProgressReporter reporter;
        const std::string message = filetest::MessageOf(
            [&] { archive.Extract(destination, reporter, nullptr, nullptr, false); });
        if (std::string(name) == "ok.txt") {
            EXPECT_EQ(message, "(no exception)");
            EXPECT_EQ(ReadFile(site.destination / "ok.txt"), "DATA");
        } else {
            EXPECT_NE(message.find("leads out of its destination folder"), std::string::npos) << message;
            // Had the link been followed, evil.txt would now appear in the outside folder.
            EXPECT_EQ(site.Outside(), before) << "nothing made or written outside";
        }
    }
}

// A negative "filesize" is refused before the progress total is summed (the most negative one
// made the total negate INT64_MIN, which the sanitizer build aborts on), so nothing is made.
TEST(ArchiveExtractTest, NegativeFileSizesAreRefusedBeforeAnything) {
    YVariant lowest;
    lowest.SetInt64(INT64_MIN);
    // The sizes come both as an integer and as text, the form an attribute has in an XML document,
    // so that neither way round the check stays open.
    for (const YVariant& size : {lowest, Str("-9223372036854775808"), Str("-1")}) {
        SCOPED_TRACE(S(size.ToString()));
        Site site;
        WriteHandmade(site.container, "DATA", 0, [&](YXmlNode& root) {
            // Folders are made before files, so an empty destination at the end proves that the
            // sizes were checked before the first folder.
            root.AddChild("dir")->SetAttribute(YHashedName::FromLiteral("path"), Str("made"));
            // AddPlaced sets a valid size of 4, which is then overwritten with the bad one.
            AddPlaced(root, "a.txt", 0, 4)->SetAttribute(YHashedName::FromLiteral("filesize"), size);
        });
        YArchive archive;
        archive.Open(Y(site.container));
        RecordingBar bar;
        ProgressReporter reporter;
        reporter.bar = &bar;
        try {
            archive.Extract(site.Dest(), reporter, nullptr, nullptr, false);
            ADD_FAILURE() << "accepted";
        } catch (const YException& e) {
            EXPECT_EQ(S(e.Message()), "Archive entry \"a.txt\" lies outside the file.");
            EXPECT_EQ(e.Code(), YException::kIo);
        }
        EXPECT_EQ(site.DestinationEntries(), std::vector<std::string>{});
    }
}

// A name too long for the file system fails its entry, and the folders made for that entry go
// again: nothing of it stays behind (the parents of the long name stayed).
TEST(ArchiveExtractTest, AFailedEntryLeavesNoFoldersBehind) {
    // Common Linux file systems allow 255 bytes for one name, so 300 makes the creation itself
    // fail.
    const std::string tooLong(300, 'n');
    for (const char* kind : {"dir", "file"}) {
        SCOPED_TRACE(kind);
        Site site;
        // "kept" exists beforehand, so the clean-up must remove the new "a/b" below it and stop
        // there.
        WriteFile(site.destination / "kept" / "old.txt", "old");
        WriteHandmade(site.container, "DATA", 0, [&](YXmlNode& root) {
            AddPlaced(root, "kept/new.txt", 0, 4);
            root.AddChild("dir")->SetAttribute(YHashedName::FromLiteral("path"), Str("made"));
            YXmlNode* entry = AddPlaced(root, Y("kept/a/b/" + tooLong), 0, 4);
            // AddPlaced makes a "file" entry; renaming it gives the "dir" case with the same long
            // path.
            entry->SetName(YString(kind));
        });
        YArchive archive;
        archive.Open(Y(site.container));
        ProgressReporter reporter;
        EXPECT_THROW(archive.Extract(site.Dest(), reporter, nullptr, nullptr, false), YException);
        // What earlier entries made stays (folders come before files); the failed entry's
        // "kept/a" and "kept/a/b" are gone.
        std::vector<std::string> expected{"kept", "kept/old.txt", "made"};
        // In the "dir" case the failure comes before any file is written, so new.txt is missing.
        // Inserting at the second place keeps the list sorted, as DestinationEntries returns it.
        if (std::string(kind) == "file") expected.insert(expected.begin() + 1, "kept/new.txt");
        EXPECT_EQ(site.DestinationEntries(), expected);
    }
}

TEST(ArchiveExtractTest, DamagedOrShortEntriesLeaveOldFilesWhole) {
    Site site;
    const std::string big = Content(5, 1500000);
    WriteFile(site.dir.Path() / "src" / "data.bin", big);
    for (uint32_t flags : {0u, ArchiveFlags::CompressedEntries, ArchiveFlags::CompressedEntries | ArchiveFlags::Bzip2,
                           ArchiveFlags::CompressedEntries | ArchiveFlags::Scrambled}) {
        SCOPED_TRACE(flags);
        YXmlNode root("Package");
        AddFile(root, "data.bin");
        WriteArchive(site.container, Y(site.dir.Path() / "src"), root, flags);
        // Put back for each storage form, since the checks compare against this text.
        WriteFile(site.destination / "data.bin", "old contents");

        // Short: the compressed entry claims one byte more than it holds.
        if (flags & ArchiveFlags::CompressedEntries) {
            YArchive archive;
            archive.Open(Y(site.container));
            // The claim is changed in the opened archive alone; the container on disk stays whole
            // for the damage test below.
            archive.FirstChild()->SetAttribute(YHashedName::FromLiteral("filesize"),
                                               Int(static_cast<int64_t>(big.size()) + 1));
            ProgressReporter reporter;
            EXPECT_THROW(archive.Extract(site.Dest(), reporter, nullptr, nullptr, false), YException);
            // The old file must survive although most of the new one could be decoded before the
            // end was missed. The new contents may therefore replace it only once they are
            // complete.
            EXPECT_EQ(ReadFile(site.destination / "data.bin"), "old contents");
            EXPECT_EQ(site.DestinationEntries(), std::vector<std::string>{"data.bin"}) << "no temporary file left";
        }
        // Damaged: a flipped bit in the middle of the compressed entry.
        if (flags & ArchiveFlags::CompressedEntries) {
            std::string bytes = ReadFile(site.container);
            // A third of the way in lies well before the definition at the end of the file, so
            // Open still succeeds and Extract is the one to meet the damage.
            bytes[bytes.size() / 3] = static_cast<char>(bytes[bytes.size() / 3] ^ 0x04);
            WriteFile(site.container, bytes);
            YArchive archive;
            archive.Open(Y(site.container));
            ProgressReporter reporter;
            EXPECT_THROW(archive.Extract(site.Dest(), reporter, nullptr, nullptr, false), YException);
            EXPECT_EQ(ReadFile(site.destination / "data.bin"), "old contents");
            EXPECT_EQ(site.DestinationEntries(), std::vector<std::string>{"data.bin"});
        }
    }
}

TEST(ArchiveExtractTest, ACancelInTheMiddleKeepsTheOldFileAndTheLogEntry) {
    Site site;
    WriteFile(site.dir.Path() / "src" / "first.txt", "first");
    // 3,500,000 bytes make four progress steps, so a cancel after the first falls inside the file.
    WriteFile(site.dir.Path() / "src" / "big.bin", Content(11, 3500000));
    YXmlNode root("Package");
    AddFile(root, "first.txt");
    AddFile(root, "big.bin");
    WriteArchive(site.container, Y(site.dir.Path() / "src"), root, ArchiveFlags::CompressedEntries);
    WriteFile(site.destination / "big.bin", "old big");

    YArchive archive;
    archive.Open(Y(site.container));
    RecordingWindow window;
    // The third step, big.bin's second block, is the one that throws.
    window.cancelAfter = 2;  // first.txt's block, then big.bin's first block
    ProgressReporter reporter;
    reporter.window = &window;
    YXmlNode log("Log");
    try {
        archive.Extract(site.Dest(), reporter, nullptr, &log, false);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(S(e.Message()), "Processing has been cancelled.");
    }
    EXPECT_EQ(ReadFile(site.destination / "first.txt"), "first");
    EXPECT_EQ(ReadFile(site.destination / "big.bin"), "old big");
    // Two names and nothing else: the partly written copy of big.bin was removed when the cancel
    // passed through.
    EXPECT_EQ(site.DestinationEntries(), (std::vector<std::string>{"big.bin", "first.txt"}));
    // The entry for big.bin is there although the file was never finished, so a file is logged
    // before its contents are written.
    ASSERT_EQ(log.ChildCount(), 2);
    EXPECT_EQ(S(log.LastChild()->Value().ToString()), "big.bin");
    EXPECT_TRUE(Attr(log, "size").IsEmpty()) << "no totals after a failure";
}

TEST(ArchiveExtractTest, PresetsFilesAreMergedWhenAsked) {
    Site site;
    // The upper-case name shows that the extension is matched without regard to case,
    // "new.presets" has no old file to merge into, and "b.presets.bak" has the extension in the
    // wrong place.
    for (const char* name : {"A.PRESETS", "new.presets", "b.presets.bak", "c.txt"})
        WriteFile(site.dir.Path() / "src" / name, std::string("new ") + name);
    for (const char* name : {"A.PRESETS", "b.presets.bak", "c.txt"}) WriteFile(site.destination / name, "old");
    YXmlNode root("Package");
    for (const char* name : {"A.PRESETS", "new.presets", "b.presets.bak", "c.txt"}) AddFile(root, name);
    WriteArchive(site.container, Y(site.dir.Path() / "src"), root, ArchiveFlags::CompressedEntries);
    YArchive archive;
    archive.Open(Y(site.container));

    SetPresetFileMerger(&RecordMerge);
    g_merges.clear();
    RecordingBar bar;
    ProgressReporter reporter;
    reporter.bar = &bar;
    archive.Extract(site.Dest(), reporter, nullptr, nullptr, true);
    // Of the four files one qualifies: it ends in the extension, and a file of that name is
    // already there.
    ASSERT_EQ(g_merges.size(), 1u);
    // The hook receives the reporter's bar itself, the control through which a merge could ask the
    // user.
    EXPECT_EQ(g_merges[0].owner, &bar);
    EXPECT_EQ(g_merges[0].path, (site.destination / "A.PRESETS").string());
    EXPECT_EQ(g_merges[0].bytes, "new A.PRESETS");
    // RecordMerge writes nothing, so the old text proves that the extraction left this file to the
    // hook.
    EXPECT_EQ(ReadFile(site.destination / "A.PRESETS"), "old");
    for (const char* name : {"new.presets", "b.presets.bak", "c.txt"})
        EXPECT_EQ(ReadFile(site.destination / name), std::string("new ") + name);

    // Without merging every file is written; a merge with only a text control cannot ask anyone.
    archive.Extract(site.Dest(), reporter, nullptr, nullptr, false);
    EXPECT_EQ(ReadFile(site.destination / "A.PRESETS"), "new A.PRESETS");
    RecordingText text;
    ProgressReporter textOnly;
    textOnly.text = &text;
    YXmlNode log("Log");
    try {
        // The folder is new, so no file needs a merge and having only a text control does no harm.
        archive.Extract(Y(site.destination / "again"), textOnly, nullptr, &log, true);
    } catch (const YException&) {
        ADD_FAILURE() << "nothing to merge in a new folder";
    }
    // Now there is an old file, so the same call has to merge and finds neither a window nor a
    // bar.
    WriteFile(site.destination / "again" / "A.PRESETS", "old");
    YXmlNode log2("Log");
    try {
        archive.Extract(Y(site.destination / "again"), textOnly, nullptr, &log2, true);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(S(e.Message()), "Error retrieving progress control.");
    }
    // A.PRESETS comes first and is logged before its merge fails; the three entries after it are
    // not reached.
    EXPECT_EQ(log2.ChildCount(), 1);
    // The hook outlives this test, so it is taken out again for whatever runs next in the process.
    SetPresetFileMerger(nullptr);
}

TEST(InstallLogTest, TheInstallLogFolderIsThePerUserInstalledProductsFolderAndExists) {
    const char* root = std::getenv("VELTRANE_ROOT");
    // Without the variable there is no known root to compare the path with.
    if (!root || !*root) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    const std::string path = S(GetInstalledProductsPath());
    // rfind with position 0 can match at the very start alone, so this checks that the path begins
    // with the root.
    EXPECT_EQ(path.rfind(root, 0), 0u) << path;
    EXPECT_EQ(stdfs::path(path).filename(), "InstalledProducts");
    EXPECT_TRUE(stdfs::is_directory(path));
    // A second call finds the folder already there and must return the same path.
    EXPECT_EQ(S(GetInstalledProductsPath()), path);
}

}  // namespace
