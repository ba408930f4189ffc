/*
 * Tests file downloads whose content is checked against one MD5 digest per MiB block. A typical
 * test publishes a package, which records its bytes and yields the digests, sets a server fault if
 * needed, runs an attempt through the fixture's Download and then looks at the error text, the
 * local file and the requests the server saw. Apart from a full disk, a transfer that breaks off
 * leaves only whole verified blocks in the file, so the next attempt can resume at a multiple of 1
 * MiB. A download succeeds only if its expected size is known and reached.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sys/mount.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <regex>

#include "io/net/download_state.h"
#include "io/net/http_client.h"
#include "io/streams/memory_stream.h"
#include "tests/io/net/http_test_util.h"
#include "tests/support/test_site.h"

using namespace veltrane;

namespace veltrane::test {
namespace {

constexpr size_t kMiB = 1 << 20;

// The MD5 of the whole file, lowercase hexadecimal.
std::string FileMd5(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_md5(), nullptr);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += "0123456789abcdef"[md[i] >> 4];
        text += "0123456789abcdef"[md[i] & 15];
    }
    return text;
}

YArray<YString> Texts(const std::vector<std::string>& digests) {
    YArray<YString> texts;
    for (const auto& d : digests) texts.Append_String(Wide(d));
    return texts;
}

class HttpDownload : public ::testing::Test {
protected:
    HttpDownload() { std::filesystem::create_directories(site_.LocalPath("downloads")); }

    // Publishes `bytes` as "pkg.bin" and returns its digests.
    YArray<YString> PublishPackage(const std::string& bytes, bool lowerCase = false) {
        // Kept for later: Download takes the expected size from content_ when it gets no state,
        // and tests compare the local file with it. Publishing therefore has to come before
        // Download.
        content_ = bytes;
        site_.Publish("pkg.bin", bytes);
        return Texts(BlockDigests(bytes, lowerCase));
    }

    // One attempt the way the worker makes it: Range from the offset, then Perform. Without a
    // state the caller gives the file's size.
    bool Download(uint64_t offset, const YArray<YString>& digests, DownloadState* state = nullptr,
                  YHttpClient* configured = nullptr) {
        YHttpClient own;
        YHttpClient& client = configured ? *configured : own;
        client.SetCaFile(Wide(site_.CaFile()));
        client.PrepareFileDownload(Wide(site_.Url("pkg.bin")), Wide(local_), offset, digests, state);
        // With a state the size comes from its totalSize, which the test must have filled in;
        // Perform refuses to start when neither source gives one.
        if (!state) client.SetExpectedSize(content_.size());
        client.AddHeader("Range", Wide("bytes=" + std::to_string(offset) + "-"));
        return client.Perform(5);
    }

    std::string Local() const { return ReadWholeFile(local_); }

    TestSite site_;
    // Initialised from site_, so it has to stay declared after it: members are initialised in
    // declaration order.
    std::string local_ = site_.LocalPath("downloads/pkg.bin");
    std::string content_;
};

TEST_F(HttpDownload, CompleteFilesOfEverySize) {
    struct Case {
        // The sizes sit around the block edges: less than a block, exactly three, one byte more.
        // For 3 MiB + 1 the rounded-up division gives 4 digests, the last covering a single byte.
        // The fourth row feeds digests in lower case, which must match too.
        size_t size;
        bool lowerCase;
    } cases[] = {{1, false}, {3 * kMiB, false}, {3 * kMiB + 1, false}, {2 * kMiB + 77, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto digests = PublishPackage(PatternBytes(c.size, static_cast<uint32_t>(c.size)), c.lowerCase);
        EXPECT_EQ(static_cast<size_t>(digests.Count()), (c.size + kMiB - 1) / kMiB);
        YHttpClient client;
        EXPECT_TRUE(Download(0, digests, nullptr, &client));
        EXPECT_EQ(client.BytesWritten(), c.size);
        EXPECT_TRUE(Local() == content_);
        EXPECT_EQ(client.FileDigest(), FileMd5(content_));  // hashed on the way in
    }
}

TEST_F(HttpDownload, ResumesAfterVerifiedBlocks) {
    auto digests = PublishPackage(PatternBytes(5 * kMiB + 300, 1));
    WriteWholeFile(local_, content_.substr(0, 2 * kMiB));
    YHttpClient client;
    EXPECT_TRUE(Download(2 * kMiB, digests, nullptr, &client));
    EXPECT_TRUE(Local() == content_);
    EXPECT_EQ(site_.Server().Requests().back().range, "bytes=2097152-");
    // The whole-file digest covers the bytes the file held before, as they are on disk: a
    // damaged earlier block shows up in it.
    EXPECT_EQ(client.FileDigest(), FileMd5(content_));
    std::string damaged = content_.substr(0, 2 * kMiB);
    // Flips one bit in the second block, which is already on disk. Only blocks that arrive are
    // compared with their digests, so the resume still succeeds, and the whole-file digest is
    // where the damage shows.
    damaged[kMiB + 7] ^= 1;
    WriteWholeFile(local_, damaged);
    EXPECT_TRUE(Download(2 * kMiB, digests, nullptr, &client));
    EXPECT_EQ(client.FileDigest(), FileMd5(damaged + content_.substr(2 * kMiB)));
    EXPECT_NE(client.FileDigest(), FileMd5(content_));
}

TEST_F(HttpDownload, CorruptBlockKeepsTheBlocksBeforeItAndRetrySucceeds) {
    auto digests = PublishPackage(PatternBytes(6 * kMiB + 5, 2));
    // The bad byte lies in the fourth block. The three blocks before it have passed their digests,
    // so the file is cut to 3 MiB and no whole-file digest is given out.
    site_.Server().SetFaults({.corruptByte = 3 * kMiB + 12345});
    YHttpClient failed;
    EXPECT_EQ(ThrownBy([&] { Download(0, digests, nullptr, &failed); }), "513: MD5 mismatch detected, retrying.");
    EXPECT_EQ(Local().size(), 3 * kMiB);
    EXPECT_TRUE(Local() == content_.substr(0, 3 * kMiB));
    EXPECT_EQ(failed.FileDigest(), "");

    site_.Server().ClearFaults();
    YHttpClient resumed;
    EXPECT_TRUE(Download(3 * kMiB, digests, nullptr, &resumed));
    EXPECT_TRUE(Local() == content_);
    EXPECT_EQ(resumed.FileDigest(), FileMd5(content_));
}

TEST_F(HttpDownload, MissingDigestsFail) {
    // With 3 MiB + 10 bytes the dropped digest belongs to the 10-byte tail, which can be checked
    // only once the transfer has ended and has its own message. With exactly 3 MiB it belongs to a
    // full block, which fails with the message of an ordinary mismatch and leaves 2 MiB.
    struct Case {
        size_t size;
        const char* error;
        size_t kept;
    } cases[] = {
        {3 * kMiB + 10, "513: MD5 mismatch detected after retries.", 3 * kMiB},  // partial last block
        {3 * kMiB, "513: MD5 mismatch detected, retrying.", 2 * kMiB},           // whole last block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto digests = PublishPackage(PatternBytes(c.size, 3));
        digests.RemoveAt_String(digests.Count() - 1, false, false);
        EXPECT_EQ(ThrownBy([&] { Download(0, digests); }), c.error);
        EXPECT_EQ(Local().size(), c.kept);
    }
}

TEST_F(HttpDownload, ShortBodyIsNeverComplete) {
    auto digests = PublishPackage(PatternBytes(4 * kMiB + 9, 4));
    struct Case {
        bool keepsLength;
        const char* error;
    } cases[] = {
        {false, "513: The download ended before the whole file arrived."},  // looks like a clean end
        {true, "513: Transferred a partial file"},                          // a dropped connection
    };
    for (const Case& c : cases) {
        // The cut falls on a block edge, so both received blocks match their digests and no MD5
        // error hides the short length. Without a kept length the transfer looks finished to the
        // library, and the client's own size check has to catch it.
        site_.Server().SetFaults({.cutAfter = 2 * kMiB, .cutKeepsLength = c.keepsLength});
        EXPECT_EQ(ThrownBy([&] { Download(0, digests); }), c.error);
        EXPECT_EQ(Local().size(), 2 * kMiB);
    }
}

TEST_F(HttpDownload, CompleteOnlyAgainstAKnownSize) {
    // The side file lists only two digests and the server ends the body cleanly after them:
    // nothing but the expected size shows that the file is not whole.
    auto digests = PublishPackage(PatternBytes(4 * kMiB + 9, 11));
    while (digests.Count() > 2) digests.RemoveAt_String(digests.Count() - 1, false, false);
    site_.Server().SetFaults({.cutAfter = 2 * kMiB});
    struct Case {
        bool withState;
        double stateSize;     // the side file's size, as the worker puts it into the state
        uint64_t callerSize;  // 0: not given
        const char* error;
    } cases[] = {
        {false, 0, 0, "513: The expected size of the download is not known."},
        {true, 0, 0, "513: The expected size of the download is not known."},
        {false, 0, 4 * kMiB + 9, "513: The download ended before the whole file arrived."},
        {true, 4 * kMiB + 9, 0, "513: The download ended before the whole file arrived."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withState << " " << c.stateSize << " " << c.callerSize);
        const size_t requestsBefore = site_.Server().Requests().size();
        DownloadState state;
        state.totalSize = c.stateSize;
        YHttpClient client;
        client.SetCaFile(Wide(site_.CaFile()));
        client.PrepareFileDownload(Wide(site_.Url("pkg.bin")), Wide(local_), 0, digests, c.withState ? &state : nullptr);
        if (c.callerSize > 0) client.SetExpectedSize(c.callerSize);
        EXPECT_EQ(ThrownBy([&] { client.Perform(5); }), c.error);
        // Without a size from either source Perform throws before it sends anything, hence no
        // request and an empty file. With a size one request is made, and the two verified blocks
        // stay.
        const bool refused = c.callerSize == 0 && c.stateSize == 0;
        EXPECT_EQ(site_.Server().Requests().size() - requestsBefore, refused ? 0u : 1u);
        EXPECT_EQ(Local().size(), refused ? 0 : 2 * kMiB);
    }
}

TEST_F(HttpDownload, IgnoredRangeStartsTheFileAgain) {
    auto digests = PublishPackage(PatternBytes(4 * kMiB + 1, 5));
    WriteWholeFile(local_, content_.substr(0, 2 * kMiB));
    // The server sends the file from byte 0 although the request skips 2 MiB. Appending that would
    // make a file of 6 MiB + 1, so the client has to empty the file, restart at the first block
    // and set bytesBefore back to 0.
    site_.Server().SetFaults({.ignoreRange = true});
    DownloadState state;
    state.totalSize = static_cast<double>(content_.size());
    state.bytesBefore = 2 * kMiB;
    YHttpClient client;
    EXPECT_TRUE(Download(2 * kMiB, digests, &state, &client));
    EXPECT_TRUE(Local() == content_);
    EXPECT_EQ(client.BytesWritten(), content_.size());
    EXPECT_EQ(state.bytesBefore, 0);
    EXPECT_EQ(client.FileDigest(), FileMd5(content_));
}

TEST_F(HttpDownload, RetryAfterTimeoutResumesFromLastVerifiedBlock) {
    auto digests = PublishPackage(PatternBytes(4 * kMiB + 3, 6));
    // Only the first request stalls, half way through the third block. The retry inside the same
    // Perform drops that half block, goes on from 2 MiB = 2097152 and replaces the caller's
    // "bytes=0-" header; the digest must not count the dropped bytes twice.
    site_.Server().SetFaults({.stallAfter = 2 * kMiB + kMiB / 2, .requests = 1});
    YHttpClient client;
    client.SetTimeouts(30, 2);
    EXPECT_TRUE(Download(0, digests, nullptr, &client));
    EXPECT_TRUE(Local() == content_);
    EXPECT_EQ(client.FileDigest(), FileMd5(content_));
    auto requests = site_.Server().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "bytes=0-");
    EXPECT_EQ(requests[1].range, "bytes=2097152-");
}

TEST_F(HttpDownload, WriteErrorEndsTheDownload) {
    auto digests = PublishPackage(PatternBytes(5 * kMiB, 8));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. At 2.5 MiB it
    // breaks a write inside the third block, which is why 2 MiB remain.
    limited.rlim_cur = 2 * kMiB + kMiB / 2;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) GTEST_SKIP() << "cannot limit the file size here";
    struct sigaction ignore {
    }, old{};
    // A write past the limit also raises SIGXFSZ, whose default action ends the process; ignored,
    // it leaves the write to fail with an error the client can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    std::string error = ThrownBy([&] { Download(0, digests); });
    // The limit holds for the whole process, so it is lifted before anything is checked, and
    // before the old signal handling returns.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_EQ(error.substr(0, 5), "256: ") << error;
    EXPECT_EQ(Local().size(), 2 * kMiB);  // only whole verified blocks stay
    EXPECT_TRUE(Local() == content_.substr(0, 2 * kMiB));
}

// A full disk (a 1 MiB memory file system, where the system lets the test mount one) ends the
// download and removes the partial file: kept for a resume it would only hold the space.
TEST_F(HttpDownload, AFullDiskRemovesThePartialFile) {
    const std::string disk = site_.LocalPath("small-disk");
    std::filesystem::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    auto digests = PublishPackage(PatternBytes(3 * kMiB, 9));
    local_ = disk + "/pkg.bin";
    const std::string error = ThrownBy([&] { Download(0, digests); });
    // Has to be read while the disk is still mounted, since unmounting takes its files out of
    // sight.
    const bool left = std::filesystem::exists(local_);
    umount2(disk.c_str(), MNT_DETACH);
    EXPECT_EQ(error.substr(0, 5), "256: ") << error;
    EXPECT_FALSE(left);
}

TEST_F(HttpDownload, PrepareOpensTheFile) {
    auto digests = PublishPackage("new");
    // A resume needs the partial file.
    YHttpClient missing;
    EXPECT_EQ(ThrownBy(
                  [&] { missing.PrepareFileDownload(Wide(site_.Url("pkg.bin")), Wide(local_), kMiB, digests, nullptr); }),
              "513: Failed to open file " + local_ + " for writing.");
    // A fresh download creates the missing folders and truncates an old file.
    std::filesystem::remove_all(site_.LocalPath("downloads"));
    local_ = site_.LocalPath("downloads/a/b/pkg.bin");
    EXPECT_TRUE(Download(0, digests));
    // Longer than the three new bytes, so a download that did not truncate would leave "newer and
    // longer".
    WriteWholeFile(local_, "older and longer");
    EXPECT_TRUE(Download(0, digests));
    EXPECT_EQ(Local(), "new");
}

TEST_F(HttpDownload, PublishesProgressOncePerMiB) {
    auto digests = PublishPackage(PatternBytes(4 * kMiB + 2, 9));
    struct Case {
        // Chooses the word in the log and status text, and the range of the progress: a package
        // reports between progressStart and progressEnd, an addon is checked against the whole of
        // 0 to 1.
        bool package;
        const char* kind;
    } cases[] = {{true, "package"}, {false, "addon"}};
    for (const Case& c : cases) {
        DownloadState state;
        state.totalSize = static_cast<double>(content_.size());
        state.itemName = "X";
        state.itemIsPackage = c.package;
        state.progressStart = 0.25f;
        state.progressEnd = 0.5f;
        YMemoryStream log;
        YHttpClient client;
        client.SetLogStream(&log);
        EXPECT_TRUE(Download(0, digests, &state, &client));
        std::string lines(reinterpret_cast<const char*>(log.Data()), static_cast<size_t>(log.GetSize()));
        std::regex line(std::string("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Downloading ") + c.kind +
                        " X [^\r\n]*\r\n");
        size_t count = std::distance(std::sregex_iterator(lines.begin(), lines.end(), line), std::sregex_iterator());
        EXPECT_GE(count, 1u) << lines;
        EXPECT_LE(count, 4u) << lines;  // at most one line per MiB
        EXPECT_EQ(std::regex_replace(lines, line, ""), "");
        std::string status = Narrow(state.statusText);
        EXPECT_TRUE(std::regex_match(status, std::regex(std::string("Downloading ") + c.kind +
                                                        " X \\.\\.\\. [0-9]+\\.[0-9]{2} MB/s, downloaded [0-9]+ MB, "
                                                        "remaining .*")))
            << status;
        EXPECT_GE(state.lastPublished, kMiB);
        double low = c.package ? 0.25 : 0.0;
        double high = c.package ? 0.5 : 1.0;
        EXPECT_GE(state.progress, low);
        EXPECT_LE(state.progress, high);
    }
}

TEST_F(HttpDownload, RaisedAbortFlagStopsTheTransfer) {
    auto digests = PublishPackage(PatternBytes(3 * kMiB, 10));
    struct Case {
        // The progress at the time of the abort picks the message: at 0 the exception carries an
        // empty text, at 0.5 it says that the download was aborted.
        double progress;
        const char* error;
    } cases[] = {{0.0, "513: "}, {0.5, "513: Current donwload has been aborted."}};
    for (const Case& c : cases) {
        DownloadState state;
        state.totalSize = static_cast<double>(content_.size());
        state.abortRequested = true;
        state.progress = c.progress;
        EXPECT_EQ(ThrownBy([&] { Download(0, digests, &state); }), c.error);
        // The client lowers the flag when it obeys, so the flag does not stop a later attempt with
        // the same state.
        EXPECT_FALSE(state.abortRequested);
    }
}

}  // namespace
}  // namespace veltrane::test
