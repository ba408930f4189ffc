/*
 * Runs the file stream, the mapped file and the console stream against real files, mostly in a
 * temporary directory that the test creates. Tests write through a stream and then compare the
 * bytes on disk, which is why a Close or Flush comes before ReadFile: until then bytes may still
 * sit in a buffer. Failures are checked by text and by code: 257 for a file that could not be
 * opened or created, 256 for a failed operation on an open file, 258 for a stream with no open
 * file, and 0 for an empty name or a refused mapping.
 */
#include "io/streams/file_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/base/exception.h"
#include "io/streams/console_stream.h"
#include "io/streams/mapped_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using veltrane::test::Ascii;
using veltrane::test::ReadFile;
using veltrane::test::TempDir;
using veltrane::test::WriteFile;

// Each byte becomes one character without UTF-8 decoding. The loop variable is unsigned so that a
// byte above 0x7F could not be sign-extended into a wrong character.
YString Path(const std::string& utf8) {
    YString text;
    for (unsigned char c : utf8) text.AppendChar(c);  // the test paths are ASCII
    return text;
}

TEST(FileStream, WriteReadSeekAndSizes) {
    TempDir dir;
    const std::string path = dir.File("data.bin");
    {
        YFileStream file(Path(path), YFileStream::kWrite | YFileStream::kCreate);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Name(), Path(path));
        file.Write("hello world", 11);
        // The second argument of Seek is the origin: 0 counts from the start, 1 from the current
        // position, 2 from the end.
        file.Seek(6, 0);
        char buffer[16] = {};
        EXPECT_EQ(file.Read(buffer, 16), 5);  // write then read on one handle
        EXPECT_EQ(std::string(buffer, 5), "world");
        file.Seek(0, 0);
        EXPECT_EQ(file.Read(buffer, 5), 5);
        // No Seek stands between the read and this write, so the stream has to handle the change
        // of direction itself. The byte lands at offset 5, over the space.
        file.Write("_", 1);  // read then write
        EXPECT_EQ(file.GetPosition(), 6);
        EXPECT_EQ(file.GetSize(), 11);
        EXPECT_EQ(file.GetPosition(), 6);  // size leaves the position
        // Truncate cuts at the current position: with the position at 6, "hello_" stays and the
        // other five of the 11 bytes go.
        file.Truncate();
        EXPECT_EQ(file.GetSize(), 6);
        try {
            // A target before the start is an error here, whereas the mapped file clamps it to 0.
            // FAIL() returns from the test, so it is reached just when the expected exception did
            // not come.
            file.Seek(-5, 0);
            FAIL();
        } catch (const YException& e) {
            EXPECT_EQ(Ascii(e.Message()), "Error performing seek \"" + path + "\", error \"Invalid argument\".");
            EXPECT_EQ(e.Code(), 256);
        }
        file.Close();
        file.Close();  // twice does nothing
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadFile(path), "hello_");

    YFileStream reader(Path(path), YFileStream::kRead);
    char buffer[16];
    EXPECT_EQ(reader.Read(buffer, 16), 6);  // a short read at the end is no error
    EXPECT_EQ(reader.Read(buffer, 16), 0);
    EXPECT_TRUE(reader.IsEnd());
    reader.Seek(0, 0);
    EXPECT_FALSE(reader.IsEnd());
    EXPECT_THROW(reader.Write("x", 1), YException);  // read-only handle
}

// The file has 4 bytes when opened and 8 after the write. At position 4 four bytes still follow,
// yet IsEnd is true because it compares with the 4 noted at open. A caller that extends a file
// cannot use IsEnd to find its new end.
TEST(FileStream, IsEndComparesWithTheSizeAtOpen) {
    TempDir dir;
    const std::string path = dir.File("grow.bin");
    WriteFile(path, "0123");
    YFileStream file(Path(path), YFileStream::kWrite);
    file.Seek(0, 2);
    file.Write("4567", 4);
    file.Seek(4, 0);
    EXPECT_TRUE(file.IsEnd());
}

TEST(FileStream, OpenFailuresNameTheFileAndTheError) {
    TempDir dir;
    const std::string missing = dir.File("missing.txt");
    try {
        YFileStream file(Path(missing), YFileStream::kRead);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(Ascii(e.Message()), "File \"" + missing +
                                          "\" could not be opened. Make sure that it exists.\nError: \"No such file "
                                          "or directory\".");
        EXPECT_EQ(e.Code(), 257);
    }
    // Write mode alone does not create a file; kCreate is needed for that.
    EXPECT_THROW(YFileStream(Path(missing), YFileStream::kWrite), YException);
    try {
        // Creating a file does not create its parent directories, and a failure with kCreate has a
        // message of its own, although the code is the same 257.
        YFileStream file(Path(dir.File("no/such/dir.txt")), YFileStream::kWrite | YFileStream::kCreate);
        FAIL();
    } catch (const YException& e) {
        EXPECT_NE(Ascii(e.Message()).find("could not be created. Make sure there is no write-protected file"),
                  std::string::npos);
        EXPECT_EQ(e.Code(), 257);
    }
    YFileStream fresh;
    try {
        // An empty name stands for the name used before, and a fresh stream has none, so this
        // fails before any file is touched.
        fresh.Open(YString(), YFileStream::kRead);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Empty filename cannot be created. This is an internal error."));
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_THROW(fresh.Open(Path(missing), 0), YException);  // no mode
    try {
        // The failed opens above must leave the stream closed, which the separate code 258
        // reports.
        fresh.GetPosition();
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("File stream is not initialized."));
        EXPECT_EQ(e.Code(), 258);
    }
}

// Reading opens regular files only, whatever the flags: a FIFO with no writer is refused at once
// (the alarm ends a run whose open blocks), a device or a link to one is never read.
TEST(FileStream, ReadingOpensRegularFilesOnly) {
    TempDir dir;
    const std::string fifo = dir.File("fifo.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zeroLink = dir.File("zero.xml");
    ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
    const std::string regular = dir.File("plain.xml");
    WriteFile(regular, "<a/>");
    const std::string regularLink = dir.File("link.xml");
    ASSERT_EQ(::symlink(regular.c_str(), regularLink.c_str()), 0);
    struct Case {
        std::string path;
        const char* error;  // null: opens
    };
    const Case cases[] = {
        {fifo, "Invalid argument"},
        {zeroLink, "Invalid argument"},
        {"/dev/zero", "Invalid argument"},
        {dir.Path().string(), "Is a directory"},
        {regular, nullptr},
        {regularLink, nullptr},
    };
    ::alarm(30);
    for (const Case& c : cases) {
        // Each path is opened with and without kRegularOnly, and both runs must end the same way,
        // since plain reading already refuses anything but a regular file.
        for (const int32_t flags : {int32_t{YFileStream::kRead}, YFileStream::kRead | YFileStream::kRegularOnly}) {
            SCOPED_TRACE(c.path + " flags " + std::to_string(flags));
            try {
                YFileStream file(Path(c.path), flags);
                // Links are followed before the kind of file is judged: the link to plain.xml
                // opens, the link to /dev/zero is refused.
                EXPECT_EQ(c.error, nullptr);
                char bytes[8] = {};
                EXPECT_EQ(file.Read(bytes, 8), 4);
            } catch (const YException& e) {
                // This has to be an ASSERT: a null error appended to the string below would be
                // undefined behaviour, so the test must return first.
                ASSERT_NE(c.error, nullptr) << Ascii(e.Message());
                EXPECT_EQ(Ascii(e.Message()), "File \"" + c.path +
                                                  "\" could not be opened. Make sure that it exists.\nError: \"" +
                                                  c.error + "\".");
                EXPECT_EQ(e.Code(), 257);
            }
        }
    }
    ::alarm(0);
}

TEST(FileStream, CreateReplacesAReadOnlyFileAndEmptyPathReopens) {
    TempDir dir;
    const std::string path = dir.File("locked.txt");
    WriteFile(path, "old contents");
    // Without write permission an ordinary user could not open the old file for writing, so
    // kCreate has to replace it. The old text is longer than the new one, so leftover bytes would
    // show in the last check.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    {
        YFileStream file(Path(path), YFileStream::kWrite | YFileStream::kCreate);
        file.Write("new", 3);
        file.Close();
        file.Open(YString(), YFileStream::kRead);  // the earlier name
        char buffer[8];
        EXPECT_EQ(file.Read(buffer, 8), 3);
    }
    EXPECT_EQ(ReadFile(path), "new");
}

// The flag of WriteLine picks the line end: true writes a line feed, false a carriage return and
// line feed. The second OpenForAppend must keep the first line, unlike an open with kCreate.
TEST(FileStream, AppendCreatesOrContinues) {
    TempDir dir;
    const std::string path = dir.File("log.txt");
    YFileStream log;
    log.OpenForAppend(Path(path));
    log.WriteLine("one", true);
    log.Close();
    log.OpenForAppend(Path(path));
    log.WriteLine("two", false);
    log.Close();
    EXPECT_EQ(ReadFile(path), "one\ntwo\r\n");
}

// Two writers appending to one file (two processes' logs) never write over each other's lines.
TEST(FileStream, AppendingWritersKeepEachOthersLines) {
    TempDir dir;
    const std::string path = dir.File("log.txt");
    YFileStream first(Path(path), YFileStream::kWrite | YFileStream::kCreate | YFileStream::kAppend);
    first.Write("first\n", 6);
    first.Flush();
    YFileStream second;
    second.OpenForAppend(Path(path));
    second.Write("second\n", 7);
    second.Flush();
    // The first writer last stood at offset 6, but the file has grown to 13 bytes. The write must
    // go to the current end; at the remembered offset it would overwrite "second".
    first.Write("third\n", 6);
    first.Flush();
    EXPECT_EQ(ReadFile(path), "first\nsecond\nthird\n");
    first.Close();
    // kCreate empties an existing file even together with kAppend; OpenForAppend is the call that
    // continues one.
    YFileStream anew(Path(path), YFileStream::kWrite | YFileStream::kCreate | YFileStream::kAppend);
    anew.Close();
    EXPECT_EQ(ReadFile(path), "");  // created anew
}

// /dev/full accepts the open and refuses every byte with ENOSPC: a full disk.
TEST(FileStream, FullDiskIsAnError) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const std::string expected = "Error writing to file \"/dev/full\", error \"No space left on device\".";
    {
        // The stream is destroyed after the failed Flush, with the bytes still unwritten. The
        // destructor must swallow that second failure, because an exception leaving it would end
        // the process.
        YFileStream file(YString("/dev/full"), YFileStream::kWrite);
        file.Write("small", 5);  // still in the runtime's buffer
        try {
            file.Flush();
            FAIL() << "flush reported success";
        } catch (const YException& e) {
            EXPECT_EQ(Ascii(e.Message()), expected);
            EXPECT_EQ(e.Code(), 256);
        }
    }
    {
        YFileStream file(YString("/dev/full"), YFileStream::kWrite);
        const std::string big(1 << 20, 'x');  // larger than any buffer: written at once
        EXPECT_THROW(file.Write(big.data(), static_cast<int64_t>(big.size())), YException);
    }
    {
        YFileStream file(YString("/dev/full"), YFileStream::kWrite);
        file.Write("small", 5);
        EXPECT_THROW(file.Close(), YException);  // the last bytes could not be written out
        // Close throws but still gives up the handle, so a caller that catches the error need not
        // close again.
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(MappedFile, ReadsAndClampsSeeks) {
    TempDir dir;
    const std::string path = dir.File("map.bin");
    std::string bytes(4096, '\0');  // exactly one page
    // The values repeat every 256 bytes and neighbours differ, so a read shifted by a byte would
    // not compare equal.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    WriteFile(path, bytes);

    YMappedFile map;
    map.Open(Path(path));
    EXPECT_TRUE(map.IsOpen());
    EXPECT_EQ(map.GetSize(), 4096);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.View()), 4096), bytes);
    std::string out(5000, '\0');
    // The request passes the end by 904 bytes and is cut to the 4096 that exist. With a file of
    // exactly one page, no padding follows the data in the mapping.
    EXPECT_EQ(map.Read(out.data(), 5000), 4096);
    EXPECT_EQ(out.substr(0, 4096), bytes);
    EXPECT_EQ(map.Read(out.data(), 10), 0);
    EXPECT_TRUE(map.IsEnd());
    map.Seek(-10, 0);
    EXPECT_EQ(map.GetPosition(), 0);
    // Ten past the end would be 4106 and is held at 4096; the relative step back by one then gives
    // 4095, the last byte.
    map.Seek(10, 2);
    EXPECT_EQ(map.GetPosition(), 4096);
    map.Seek(-1, 1);
    char last;
    EXPECT_EQ(map.Read(&last, 1), 1);
    EXPECT_EQ(last, bytes[4095]);
    // Origins other than 0, 1 and 2 throw; only the offset is clamped. A negative length throws
    // too, and the map is read-only, so the writing services fail.
    EXPECT_THROW(map.Seek(0, 5), YException);
    EXPECT_THROW(map.Read(&last, -1), YException);
    EXPECT_THROW(map.Write("x", 1), YException);
    EXPECT_THROW(map.Flush(), YException);
    EXPECT_THROW(map.Truncate(), YException);

    // The same file through backslashes; the name keeps what was passed.
    std::string backslashed = path;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    YMappedFile again;
    again.Open(Path(backslashed));
    EXPECT_EQ(again.Name(), Path(backslashed));
    EXPECT_EQ(again.GetSize(), 4096);
    again.Close();
    EXPECT_FALSE(again.IsOpen());
    // Close forgets the name, while the file stream keeps it so that an empty path can reopen the
    // file.
    EXPECT_TRUE(again.Name().IsEmpty());
}

TEST(MappedFile, EmptyAndMissingFilesAreRefused) {
    TempDir dir;
    const std::string empty = dir.File("empty.bin");
    WriteFile(empty, "");
    YMappedFile map;
    try {
        // POSIX refuses to map zero bytes, so an empty file fails although it exists. Just the
        // start of the message is compared, which leaves the system's error text open.
        map.Open(Path(empty));
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(Ascii(e.Message()).rfind("Could not create file mapping for " + empty + ". Error: ", 0), 0u)
            << Ascii(e.Message());
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_FALSE(map.IsOpen());
    char c;
    // Reading a map that is not open gives 0 bytes and does not throw.
    EXPECT_EQ(map.Read(&c, 1), 0);
    try {
        map.Open(Path(dir.File("missing.bin")));
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(Ascii(e.Message()),
                  "Could not open file " + dir.File("missing.bin") + " for mapping. Error: No such file or directory");
    }
}

}  // namespace

namespace {

// Standard input replaced by a file for the length of the test (each test runs in its own
// process).
TEST(ConsoleStream, ReadsLinesFromStandardInput) {
    TempDir dir;
    const std::string path = dir.File("stdin.txt");
    WriteFile(path, "ab\r\n" + std::string(10, 'x') + "\nlast");
    // The stream has to be redirected before the console stream reads anything, and it is opened
    // as binary so that the carriage return reaches ReadLine, which drops it.
    ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    YConsoleStream console;
    char buffer[8];
    EXPECT_EQ(console.ReadLine(buffer, 8), 0);
    EXPECT_STREQ(buffer, "ab");
    // A buffer of 8 holds 7 characters and the terminator, so ten x's arrive as 7 and 3. Both
    // pieces return 0, so the result does not tell a cut line from a whole one. A result of 2
    // means nothing was left to read.
    EXPECT_EQ(console.ReadLine(buffer, 8), 0);  // a long line comes in pieces
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(console.ReadLine(buffer, 8), 0);
    EXPECT_STREQ(buffer, "xxx");
    EXPECT_EQ(console.ReadLine(buffer, 8), 0);
    EXPECT_STREQ(buffer, "last");
    EXPECT_EQ(console.ReadLine(buffer, 8), 2);
    EXPECT_TRUE(console.IsOpen());
}  // the console stream leaves the standard handles open

}  // namespace
