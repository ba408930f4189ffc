/*
 * Runs DownloadItem against a loopback HTTPS server and checks the requests, the files on disk,
 * the status text and the item's flags. A download needs a side file with the size and the block
 * digests first; blocks on disk that match it are kept, the request asks for the rest, and a
 * complete file goes to the install callback. The fixture replaces the clock, the sleep and the
 * installers in the context, so waiting times are stepped by hand. Attempts and waits carry over
 * from call to call, which makes the order of downloads and clock steps matter. Status, progress
 * and the abort request are shared through g_managerDownload under its lock.
 */
#include "app/download/item_download.h"

#include <chrono>
#include <filesystem>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/package_item.h"
#include "core/text/utf8_codec.h"
#include "xml/dom/widget_xml.h"
#include "tests/app/download/download_fixture.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

// A side file holds the digest of the whole file, the size, an empty line, and then one digest for
// each block of 1048576 bytes. Fewer than two lines are unreadable; a size that is zero, negative
// or no number counts as zero size. A size of 10 needs one block, so of A, B and C only A is
// taken. A size of 3145728 needs three, but the empty line after B ends the list at two, and the
// result is still kOk.
TEST(SecurityInfo, SideFileLines) {
    struct Case {
        std::string text;
        SecurityInfoRead result;
        int64_t size;
        int digests;
    } cases[] = {
        {"", SecurityInfoRead::kUnreadable, 0, 0},
        {"abc", SecurityInfoRead::kUnreadable, 0, 0},
        {"abc\n", SecurityInfoRead::kUnreadable, 0, 0},
        {"abc\n0\n\nAA\n", SecurityInfoRead::kZeroSize, 0, 0},
        {"abc\n-5\n", SecurityInfoRead::kZeroSize, -5, 0},
        {"abc\nsize\n", SecurityInfoRead::kZeroSize, 0, 0},
        {"abc\n12", SecurityInfoRead::kOk, 12, 0},
        {"abc\r\n12 bytes\r\n\r\n  aa  \r\n", SecurityInfoRead::kOk, 12, 1},
        {"abc\n3145728\n\nA\nB\n\nC\n", SecurityInfoRead::kOk, 3145728, 2},  // ends at an empty line
        {"abc\n10\n\nA\nB\nC\n", SecurityInfoRead::kOk, 10, 1},              // no more than the size needs
    };
    for (const Case& c : cases) {
        // A new object for each case, so that digests of the case before cannot add to the count.
        SecurityInfo info;
        EXPECT_EQ(ParseSecurityInfo(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), info), c.result)
            << c.text;
        EXPECT_EQ(info.size, c.size) << c.text;
        EXPECT_EQ(info.digests.Count(), c.digests) << c.text;
    }
    SecurityInfo info;
    // Spaces and the carriage return around a digest are trimmed. The short values show that the
    // parser checks no length and keeps small letters as they are.
    const std::string text = "abc\n12\n\n  d41d8cd9 \r\n";
    ParseSecurityInfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), info);
    EXPECT_EQ(info.digests[0], YString("d41d8cd9"));
    EXPECT_EQ(info.fileDigest, YString("abc"));
}

// Writes the layout that ParseSecurityInfo reads. With 3 * 1048576 + 10 bytes there are four
// blocks, the last one ten bytes long.
std::string SideFile(const std::string& bytes, bool lowerCase = false) {
    // The whole file's digest is not checked by the download.
    std::string text = std::string(32, '0') + "\n" + std::to_string(bytes.size()) + "\n\n";
    for (const std::string& line : BlockDigests(bytes, lowerCase)) text += line + "\n";
    return text;
}

class ItemDownloadTest : public DownloadTest {
protected:
    void SetUp() override {
        // Goes first: it starts the server and clears the abort request that an earlier test may
        // have left set.
        DownloadTest::SetUp();
        context.model = &model;
        context.site = &server;
        // Reads the member at each call, so a test moves time on by adding to `now`.
        context.nowMs = [this] { return now; };
        // Records the pause instead of waiting, which keeps the tests fast and lets them check its
        // length.
        context.sleepMs = [this](int32_t ms) { slept.push_back(ms); };
        // Nothing is installed; the recorded path tells which file was handed over and how often.
        context.installAddon = [this](AddonItem*, const YString& path) { installed.push_back(path); };
        context.installDownloadedPackages = [this] { installed.push_back(YString("packages")); };
    }
    // Makes a pack that is marked for both download and installation and publishes its bytes. The
    // catalogue path "/download/packs/Drums.pack" corresponds to the local file
    // "packs/Drums.pack". Without the published side file a test must supply a local one, or the
    // download ends at the missing security info.
    AddonItem& Pack(const std::string& bytes, bool publishSideFile = true) {
        product = &catalogue.AddContentPack("Drums", "/download/packs/Drums.pack");
        pack = std::make_unique<AddonItem>(&model, product, &CatalogueBuilder::AddSettingsItem(model.settings, "Drums"));
        pack->download = 1;
        pack->install = 1;
        web.Publish("download/packs/Drums.pack", bytes);
        if (publishSideFile) web.Publish("download/packs/Drums.pack.md5", SideFile(bytes));
        return *pack;
    }
    // With the side file already on disk none is requested, so injected faults and the list of
    // requests concern the pack alone.
    void LocalSideFile(const std::string& bytes) {
        std::filesystem::create_directories(dir.File("packs"));
        WriteWholeFile(LocalFile() + ".md5", SideFile(bytes));
    }
    std::string LocalFile() const { return dir.File("packs/Drums.pack"); }
    std::string Status() {
        ScopedLock lock(g_managerDownload.lock);
        return ToNative(g_managerDownload.statusText);
    }

    // One context serves the whole test, because it carries the attempt count and the next due
    // time between calls.
    ItemDownloadContext context;
    YXmlNode* product = nullptr;
    std::unique_ptr<AddonItem> pack;
    std::vector<YString> installed;
    std::vector<int32_t> slept;
    int64_t now = 1000000;
};

TEST_F(ItemDownloadTest, ResumesAfterTheVerifiedBlocks) {
    const std::string bytes = PatternBytes(10000000, 7);
    AddonItem& item = Pack(bytes);
    std::filesystem::create_directories(dir.File("packs"));
    // 3500000 bytes are three whole blocks, 3145728 bytes, and 354272 bytes of a fourth. The tail
    // has no complete block to check against a digest, so it is cut off before the transfer
    // resumes.
    WriteWholeFile(LocalFile(), bytes.substr(0, 3500000));
    WriteWholeFile(LocalFile() + ".md5", SideFile(bytes, true));  // small letters match
    DownloadItem(context, &item);
    ASSERT_EQ(web.Server().Requests().size(), 1u);
    // The range is open-ended and starts at the first byte that was not verified.
    EXPECT_EQ(web.Server().Requests()[0].range, "bytes=3145728-");
    EXPECT_EQ(ReadWholeFile(LocalFile()), bytes);
    EXPECT_EQ(installed, std::vector<YString>{Text(LocalFile())});
    EXPECT_EQ(item.download, 0);
    EXPECT_EQ(item.downloaded, 1);
    const std::string log = Log();
    EXPECT_NE(log.find("  already exists, 3500000 bytes"), std::string::npos);
    EXPECT_NE(log.find("  fixing to 3145728 bytes"), std::string::npos);
    EXPECT_EQ(Status(), "Product Drums has been downloaded.");
}

TEST_F(ItemDownloadTest, CompleteFileIsInstalledWithoutARequestEvenOffline) {
    const std::string bytes = PatternBytes(2000, 3);
    AddonItem& item = Pack(bytes);
    std::filesystem::create_directories(dir.File("packs"));
    WriteWholeFile(LocalFile(), bytes);
    WriteWholeFile(LocalFile() + ".md5", SideFile(bytes));
    // Offline no request may be made, so the install can only come from the local file passing its
    // check.
    model.state.OfflineMode = true;
    DownloadItem(context, &item);
    EXPECT_TRUE(Paths().empty());
    EXPECT_EQ(installed.size(), 1u);
    EXPECT_EQ(Status(), "Download of Drums finished succesfully");
}

TEST_F(ItemDownloadTest, BadBlockKeepsTheEarlierBlocksAndTheNextAttemptResumes) {
    const std::string bytes = PatternBytes(3 * 1048576 + 10, 5);
    AddonItem& item = Pack(bytes);
    LocalSideFile(bytes);
    // Byte 1548576 lies in the second block, which runs from 1048576 to 2097151, so the first
    // block passes and the second fails. The fault covers one request, which leaves the second
    // attempt with correct data.
    web.Server().SetFaults({.corruptByte = 1048576 + 500000, .requests = 1});
    DownloadItem(context, &item);
    // The bad block and what follows it are cut off; the verified first block stays as the point
    // to resume from.
    EXPECT_EQ(std::filesystem::file_size(LocalFile()), 1048576u);
    EXPECT_EQ(item.download, 1);
    EXPECT_NE(Status().find("MD5 mismatch"), std::string::npos);
    // The first failure sets a wait of 1000 ms, and the clock has not moved yet.
    EXPECT_FALSE(context.AttemptDue(&item));
    now += 1000;
    EXPECT_TRUE(context.AttemptDue(&item));
    DownloadItem(context, &item);
    EXPECT_EQ(web.Server().Requests().back().range, "bytes=1048576-");
    EXPECT_EQ(ReadWholeFile(LocalFile()), bytes);
    EXPECT_EQ(installed.size(), 1u);
}

TEST_F(ItemDownloadTest, RetriesBackOffAndGiveUpAfterFiveAttemptsWithoutProgress) {
    AddonItem& item = Pack(PatternBytes(5000, 1));
    LocalSideFile(PatternBytes(5000, 1));
    // No request limit is set, so the fault stays on for every attempt of this test.
    web.Server().SetFaults({.status = 404});
    // The wait after each failure, in milliseconds, doubles from one attempt to the next.
    const int64_t waits[] = {1000, 2000, 4000, 8000};
    for (int attempt = 0; attempt < 4; ++attempt) {
        DownloadItem(context, &item);
        EXPECT_EQ(Status(), "The server answered 404 for Drums.");
        EXPECT_EQ(item.download, 1);
        const size_t requests = web.Server().Requests().size();
        // Stops one millisecond before the item is due. A call made too early must neither send a
        // request nor count as an attempt.
        now += waits[attempt] - 1;
        DownloadItem(context, &item);  // still waiting: nothing happens
        EXPECT_EQ(web.Server().Requests().size(), requests);
        now += 1;
    }
    ASSERT_TRUE(std::filesystem::exists(LocalFile()));  // the attempts' empty partial file
    // The fifth attempt. It takes the item out of the queue instead of setting another wait.
    DownloadItem(context, &item);
    EXPECT_EQ(item.download, 0);
    EXPECT_EQ(ToNative(context.runFailure),
              "Download of Drums failed after 5 attempts: The server answered 404 for Drums.");
    EXPECT_EQ(Status(), ToNative(context.runFailure));
    EXPECT_TRUE(installed.empty());
    // Given up, the pack leaves nothing in the download folder and is a failure of the packs'
    // run, which its end reports; its tile says so meanwhile.
    EXPECT_FALSE(std::filesystem::exists(LocalFile()));
    EXPECT_FALSE(std::filesystem::exists(LocalFile() + ".md5"));
    ASSERT_EQ(model.addonFailures.size(), 1u);
    EXPECT_EQ(ToNative(model.addonFailures[0].name), "Drums");
    EXPECT_EQ(ToNative(model.addonFailures[0].reason), ToNative(context.runFailure));
    // The failure mark changes the status of the tile, while the button still offers the download,
    // so the user can ask for the pack again.
    EXPECT_EQ(item.installFailed, 1);
    EXPECT_EQ(ToNative(item.GetRowState().status), "Installation failed");
    EXPECT_EQ(ToNative(item.GetRowState().buttonCaption), "Download & Install");
}

// Given up while the server answers 404, a pack keeps the whole verified blocks on disk and its
// side file: the next request resumes after them instead of fetching them again.
TEST_F(ItemDownloadTest, APackGivenUpKeepsItsVerifiedBlocksForTheNextRequest) {
    const std::string bytes = PatternBytes(3 * 1048576 + 10, 9);
    AddonItem& item = Pack(bytes);
    LocalSideFile(bytes);
    // Exactly two blocks and no tail: 2 * 1048576 is 2097152, the offset expected in the last
    // request.
    WriteWholeFile(LocalFile(), bytes.substr(0, 2 * 1048576));
    web.Server().SetFaults({.status = 404});
    for (int attempt = 0; attempt < 5; ++attempt) {
        DownloadItem(context, &item);
        // Longer than the longest wait of 8000 ms, so each round of the loop is a real attempt.
        now += 20000;
    }
    EXPECT_EQ(item.download, 0);
    EXPECT_EQ(ToNative(context.runFailure),
              "Download of Drums failed after 5 attempts: The server answered 404 for Drums.");
    ASSERT_EQ(model.addonFailures.size(), 1u);
    EXPECT_EQ(ToNative(model.addonFailures[0].name), "Drums");
    // Giving up removes a partial file without verified data, but here two blocks passed, so the
    // file and its side file both stay.
    EXPECT_EQ(ReadWholeFile(LocalFile()), bytes.substr(0, 2 * 1048576));
    EXPECT_EQ(ReadWholeFile(LocalFile() + ".md5"), SideFile(bytes));
    EXPECT_TRUE(installed.empty());

    // Asked for again once the server answers: the download goes on after the kept blocks.
    web.Server().ClearFaults();
    // Giving up cleared the mark, so the item has to be queued again before a call does anything.
    item.download = 1;
    // The refused requests are still in the list, so only growth proves that a new one was sent.
    const size_t before = web.Server().Requests().size();
    DownloadItem(context, &item);
    ASSERT_GT(web.Server().Requests().size(), before);
    EXPECT_EQ(web.Server().Requests().back().range, "bytes=2097152-");
    EXPECT_EQ(ReadWholeFile(LocalFile()), bytes);
    EXPECT_EQ(installed.size(), 1u);
}

// A pack collected for the offline folder (fetched with its install mark off) that is given up
// leaves the queue for good, is not taken for downloaded, and the folder's package phase starts.
TEST_F(ItemDownloadTest, AnOfflinePackGivenUpLeavesTheQueueAndThePackagePhaseStarts) {
    AddonItem& item = Pack(PatternBytes(5000, 1), false);
    LocalSideFile(PatternBytes(5000, 1));
    // With the install mark off, the pack is only collected for the offline folder, and its end
    // has to move that collection on.
    item.install = 0;
    item.downloaded = 1;  // an earlier run's flag
    int started = 0;
    // Counts the calls: the package phase must start once, at the final failure, and not at each
    // failed attempt.
    context.startOfflineDataDownload = [&] { ++started; };
    web.Server().SetFaults({.status = 404});
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Stays true before each of the five attempts, although the old downloaded flag is still
        // set at the first one.
        EXPECT_TRUE(item.NeedsDownload()) << attempt;
        DownloadItem(context, &item);
        now += 20000;
    }
    EXPECT_NE(ToNative(context.runFailure).find("failed after 5 attempts"), std::string::npos);
    EXPECT_FALSE(item.NeedsDownload());
    // The flag must be cleared, because no file remains that it could stand for.
    EXPECT_EQ(item.downloaded, 0);
    EXPECT_EQ(started, 1);
    // No partial file is left to be taken for the pack; the folder job names it missing, so it
    // is no failure of a packs' run.
    EXPECT_FALSE(std::filesystem::exists(LocalFile()));
    EXPECT_TRUE(model.addonFailures.empty());
}

// A server that stalls after a few bytes: the transfer times out without a new verified block and
// the item is given up at once, without a retry inside the transfer or a later attempt.
TEST_F(ItemDownloadTest, ATimeOutWithoutProgressGivesTheItemUpAtOnce) {
    const std::string bytes = PatternBytes(3 * 1048576, 7);
    AddonItem& item = Pack(bytes);
    LocalSideFile(bytes);
    // Ten bytes do not complete a block, so the transfer has made no progress when it stalls.
    web.Server().SetFaults({.stallAfter = 10});
    // Cuts the low-speed window to one second, since this time-out runs in real time.
    context.lowSpeedWindowSeconds = 1;
    // The steady clock is needed here, because the context's own clock stands still during the
    // call.
    const auto start = std::chrono::steady_clock::now();
    DownloadItem(context, &item);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(item.download, 0);
    // Searching backwards from position 0 matches only at the start; the reason after the colon is
    // left open.
    EXPECT_EQ(ToNative(context.runFailure).rfind("Download of Drums failed after 1 attempts: ", 0), 0u)
        << ToNative(context.runFailure);
    // A retry inside the transfer would show up as a second request.
    EXPECT_EQ(web.Server().Requests().size(), 1u);
    EXPECT_LT(seconds, 2.5) << "one time-out, no second one";
}

TEST_F(ItemDownloadTest, AnAbortedTransferIsNoFailedAttempt) {
    const std::string bytes = PatternBytes(3 * 1048576, 4);
    AddonItem& item = Pack(bytes);
    LocalSideFile(bytes);
    {
        // Set before the call, so the transfer meets the request as soon as it looks for one.
        // Progress above zero makes this an abort the user sees in the status; at zero only the
        // log tells of it.
        ScopedLock lock(g_managerDownload.lock);
        g_managerDownload.abortRequested = true;
        g_managerDownload.progress = 0.5;
    }
    DownloadItem(context, &item);
    EXPECT_EQ(Status(), "Current donwload has been aborted.");
    EXPECT_EQ(item.download, 1);
    // True without moving the clock: an abort sets no wait and uses up no attempt.
    EXPECT_TRUE(context.AttemptDue(&item));
    // Runs to the end without the test clearing the flag, so the first call must have reset the
    // abort request.
    DownloadItem(context, &item);
    EXPECT_EQ(ReadWholeFile(LocalFile()), bytes);
}

// The abort raised by a run's own start, before any progress: the status stays quiet, the log
// names the abort, and the next step resumes the transfer.
TEST_F(ItemDownloadTest, AnAbortBeforeAnyProgressIsNamedInTheLog) {
    const std::string bytes = PatternBytes(3 * 1048576, 5);
    AddonItem& item = Pack(bytes);
    LocalSideFile(bytes);
    {
        ScopedLock lock(g_managerDownload.lock);
        g_managerDownload.abortRequested = true;
        // The only difference from the abort with a status text: nothing has been transferred yet.
        g_managerDownload.progress = 0;
    }
    DownloadItem(context, &item);
    EXPECT_EQ(Status(), "");
    // A line of its own, no exception: every run's start aborts the transfer that was going on.
    EXPECT_NE(Log().find("  Current donwload has been aborted.\r\n"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
    EXPECT_EQ(item.download, 1);
    // The item stayed queued and no wait was set, so this call goes ahead at the same clock time.
    DownloadItem(context, &item);
    EXPECT_EQ(ReadWholeFile(LocalFile()), bytes);
}

TEST_F(ItemDownloadTest, SideFileFailures) {
    // Nothing is published for the side file, so the server answers 404 before the pack itself is
    // requested.
    AddonItem& item = Pack(PatternBytes(5000, 1), false);
    DownloadItem(context, &item);
    EXPECT_EQ(Status(), "Cannot download security info for Drums (Cannot download the file. The server answered 404. )");
    // A failed fetch must leave no side file, or the next attempt would read that instead of
    // asking the server again.
    EXPECT_FALSE(std::filesystem::exists(LocalFile() + ".md5"));

    web.Publish("download/packs/Drums.pack.md5", "");
    // Each failure here counts as an attempt, so the clock must pass the wait before the next
    // call. The four failures stay below the limit of five, which is why the item is still queued
    // at the end.
    now += 10000;
    DownloadItem(context, &item);
    EXPECT_EQ(Status(), "Cannot download security info for Drums (Security info is empty.)");

    // Two lines can be read but the size is zero: reported as corrupt, and the local copy is
    // deleted.
    web.Publish("download/packs/Drums.pack.md5", "abc\n0\n");
    now += 10000;
    DownloadItem(context, &item);
    EXPECT_EQ(Status(), "Corrupt security info for Drums.");
    EXPECT_FALSE(std::filesystem::exists(LocalFile() + ".md5"));

    // A single line cannot be read at all, which takes the other path: a pause and a new download
    // of the side file.
    web.Publish("download/packs/Drums.pack.md5", "one line");
    now += 20000;
    DownloadItem(context, &item);
    EXPECT_EQ(Status(), "Corrupt security info for Drums, trying to re-download!");
    // One entry in the whole list shows that the three failures before this one did not sleep.
    EXPECT_EQ(slept, std::vector<int32_t>{500});
    EXPECT_EQ(item.download, 1);
}

TEST_F(ItemDownloadTest, OfflineEndsTakeItemsOutOfTheQueue) {
    AddonItem& item = Pack(PatternBytes(5000, 1));
    model.state.OfflineMode = true;
    // The side file is on the server only, and offline the server is not asked, so the pack counts
    // as absent from the offline data.
    DownloadItem(context, &item);
    EXPECT_EQ(Status(),
              "Cannot download Drums addon in offline mode. Addon is not present in offline installation "
              "data. You have to i.e. install this addon manually by clicking button 'Install manually/3rd "
              "party addons', or include it in offline installation data.");
    EXPECT_EQ(item.download, 0);

    // The first end cleared the mark. The clock is not moved, since leaving the queue sets no
    // wait.
    item.download = 1;
    std::filesystem::create_directories(dir.File("packs"));
    // Now the side file is there but the pack is not, which leads to a different message.
    WriteWholeFile(LocalFile() + ".md5", SideFile(PatternBytes(5000, 1)));
    DownloadItem(context, &item);
    EXPECT_EQ(Status(),
              "Cannot download Drums addon in offline mode. You have to install this addon manually by "
              "clicking button 'Install manually/3rd party addons'.");
    EXPECT_EQ(item.download, 0);

    // A package whose side file is missing gets its own text, naming the .md5 and not the manual
    // installation.
    YXmlNode& files = catalogue.AddPackage("PKG/x");
    PackageItem package(&model, &files, nullptr, nullptr, "x", "PKG/x", "");
    package.download = 1;
    DownloadItem(context, &package);
    EXPECT_EQ(Status(),
              "Cannot download x package in offline mode: the offline installation data lacks its security info (.md5).");
    EXPECT_EQ(package.download, 0);
    EXPECT_TRUE(Paths().empty());
}

TEST_F(ItemDownloadTest, UpdateEntriesAreNamedByVersionOrPosition) {
    AddonItem& item = Pack(PatternBytes(5000, 1), false);
    // An installed pack takes its updates and not the base file, so the name in the log comes from
    // the update entry.
    item.installed = 1;
    item.updateNodes.Append_String(&CatalogueBuilder::AddUpdate(*product, 2, "/download/packs/Drums_2.pack"));
    // No side file exists for the update, so the download fails; the log line is written before
    // that, and only the line matters here.
    DownloadItem(context, &item);
    EXPECT_NE(Log().find("STARTING DOWNLOAD FOR ITEM Drums_Update1"), std::string::npos);

    // This entry has a URL but no version, so it must be named by its place in the list.
    YXmlNode& bare = *product->AddChild(YString("update"));
    widgetxml::SetText(bare, "url", YString("/download/packs/Drums_x.pack"));
    // Starts a new list, which puts the bare entry at position 0 and gives "Update0".
    item.updateNodes = YArray<YXmlNode*>();
    item.updateNodes.Append_String(&bare);
    item.version = 0;
    // Gets past the wait that the failed first download has set.
    now += 10000;
    DownloadItem(context, &item);
    EXPECT_NE(Log().find("STARTING DOWNLOAD FOR ITEM Drums_Update0"), std::string::npos);
}

TEST_F(ItemDownloadTest, OverrideFileIsUsedInPlaceOrReportedButNeverChanged) {
    const std::string bytes = PatternBytes(3000, 9);
    AddonItem& item = Pack(bytes);
    const std::string folder = dir.File("override");
    std::filesystem::create_directories(folder + "/packs");
    // 1000 of 3000 bytes: in the download folder such a file would be cut back and completed.
    WriteWholeFile(folder + "/packs/Drums.pack", bytes.substr(0, 1000));
    WriteWholeFile(folder + "/packs/Drums.pack.md5", SideFile(bytes));
    server.overrideFolder = Text(folder);
    DownloadItem(context, &item);
    EXPECT_EQ(Status(), "Local file " + folder + "/packs/Drums.pack does not match its security info.");
    // The override folder belongs to the user, so a mismatch is reported and the file keeps its
    // 1000 bytes.
    EXPECT_EQ(ReadWholeFile(folder + "/packs/Drums.pack"), bytes.substr(0, 1000));

    WriteWholeFile(folder + "/packs/Drums.pack", bytes);
    now += 10000;
    DownloadItem(context, &item);
    // The installer gets the path in the override folder itself; no copy is made in the download
    // folder.
    EXPECT_EQ(installed, std::vector<YString>{Text(folder + "/packs/Drums.pack")});
    // Both files are published on the server, yet neither the mismatch nor the match leads to a
    // request.
    EXPECT_TRUE(Paths().empty());
}

TEST_F(ItemDownloadTest, RestartFetchesTheSideFileAgainAndReplacesTheFile) {
    const std::string bytes = PatternBytes(3000, 2);
    AddonItem& item = Pack(bytes);
    std::filesystem::create_directories(dir.File("packs"));
    // The stale pair agrees in size, five bytes each, so the restart flag and not a size
    // difference is what has to replace it.
    WriteWholeFile(LocalFile() + ".md5", "stale\n5\n\n");
    WriteWholeFile(LocalFile(), "stale");
    item.redownload = 1;
    DownloadItem(context, &item);
    EXPECT_EQ(ReadWholeFile(LocalFile()), bytes);
    // The flag works once; left set, it would discard the finished file at the next download.
    EXPECT_EQ(item.redownload, 0);
    // The range starts at 0, so nothing of the stale file was kept. The last request is the one
    // for the pack, after the side file.
    EXPECT_EQ(web.Server().Requests().back().range, "bytes=0-");
}

TEST_F(ItemDownloadTest, OfflineCollectionWalksTheUpdatesThenStartsThePackagePhase) {
    AddonItem& item = Pack(PatternBytes(10, 1), false);
    YXmlNode& second = CatalogueBuilder::AddUpdate(*product, 2, "/download/packs/Drums_2.pack");
    YXmlNode& third = CatalogueBuilder::AddUpdate(*product, 3, "/download/packs/Drums_3.pack");
    item.updateNodes.Append_String(&second);
    item.updateNodes.Append_String(&third);
    int started = 0;
    // Written in capitals while the pack is called "Drums": the last add-on is recognised whatever
    // the case of its name.
    context.lastOfflineAddon = YString("DRUMS");
    context.startOfflineDataDownload = [&] { ++started; };
    item.install = 0;
    // Nothing is downloaded in this test; each call stands for the end of one file. The steps go
    // from the base pack to update 2, then update 3, then the end.
    AdvanceOfflineAddon(context, &item);
    EXPECT_EQ(item.currentUpdate, &second);
    AdvanceOfflineAddon(context, &item);
    EXPECT_EQ(item.currentUpdate, &third);
    EXPECT_EQ(started, 0);
    // No update is left, so the walk ends: the current update is cleared, the install mark that
    // was off during the collection is set again, and the package phase starts because this is the
    // last add-on.
    AdvanceOfflineAddon(context, &item);
    EXPECT_EQ(item.currentUpdate, nullptr);
    EXPECT_EQ(item.install, 1);
    EXPECT_EQ(started, 1);
}

}  // namespace
