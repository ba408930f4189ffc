/*
 * Drives the self-update from the published version list to the start of the new setup. The cases
 * put a list, a setup and a signature text on a test web server, run SelfUpdateCheck over a
 * context of site, settings and messages, and read the outcome from the state, the messages, the
 * log and the downloads folder. LaunchSelfUpdate works from the state a check has left, so the
 * check has to come first. State, messages and published files carry over between checks within
 * one test, so a repeated check needs a Reset and, where texts are compared, a cleared message
 * list.
 */
#include "app/download/self_update.h"
#include "app/install/installation_engine.h"
#include "app/download/self_update_launch.h"

#include <cstdlib>
#include <filesystem>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "xml/dom/widget_xml.h"
#include "io/files/system_folders.h"
#include "io/streams/memory_stream.h"
#include "tests/app/download/download_fixture.h"
#include "tests/app/signing_keys.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

// Plays the user at the message boxes. Texts of every kind go into one list in the order shown, so
// an empty list proves that there was neither a notice, an error nor a question.
class RecordingMessages : public ManagerMessages {
public:
    void ShowInformationOk(const YString& text) override { shown.push_back(ToNative(text)); }
    void ShowInformation(const YString& text) override { shown.push_back(ToNative(text)); }
    void ShowErrorMessage(const YString& text) override { shown.push_back(ToNative(text)); }
    // The unnamed bool has no effect here: the reply comes from answer alone, which a test sets
    // before the check runs.
    bool AskQuestion(const YString& text, bool) override {
        shown.push_back(ToNative(text));
        return answer;
    }
    std::vector<std::string> shown;
    // Yes unless a test says otherwise, so a declined update has to be set up explicitly.
    bool answer = true;
};

// The entries go in as raw XML without escaping, so callers must pass well-formed elements. Their
// order matters, because the parser judges the list by its last child.
std::string Database(const std::string& entries) {
    return "<?xml version=\"1.0\"?>\n<root><yveltrane_installers name=\"AVAILABLE_VERSIONS_PC\">" + entries +
           "</yveltrane_installers></root>";
}

// The last child decides even against a higher number before it: 03.00 followed by 02.09 gives
// 02.09. If the last child is some other element, parsing throws instead of falling back to the
// entry before it. Element names and the list name match in any letter case, a list under another
// name is not used, and a setup name that is absent or holds a path part throws.
TEST(SelfUpdateVersions, OnlyTheLastChildOfTheListCounts) {
    struct Case {
        std::string document;
        const char* version;  // null: throws
        const char* setup;
    } cases[] = {
        {Database("<yveltrane version=\"03.00\" setupname=\"a.exe\"/><yveltrane version=\"02.09\" setupname=\"b.exe\"/>"),
         "02.09", "b.exe"},
        {Database("<yveltrane version=\"03.00\" setupname=\"a.exe\"/><other/>"), nullptr, nullptr},
        {"<root><YVELTRANE_INSTALLERS name=\"available_versions_pc\"><YVeltrane version=\"2.10\" setupname=\"c.exe\"/>"
         "</YVELTRANE_INSTALLERS></root>",
         "2.10", "c.exe"},
        {"<root><yveltrane_installers name=\"MAC\"><yveltrane version=\"9\" setupname=\"m.dmg\"/></yveltrane_installers>"
         "</root>",
         nullptr, nullptr},
        {Database("<yveltrane version=\"03.00\" setupname=\"../evil.exe\"/>"), nullptr, nullptr},
        {Database("<yveltrane version=\"03.00\" setupname=\"sub/evil.exe\"/>"), nullptr, nullptr},
        {Database("<yveltrane version=\"03.00\"/>"), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        stream.Write(c.document.data(), int64_t(c.document.size()));
        // Parsing reads from the same stream that was just written, so it has to go back to the
        // start first.
        stream.Seek(0, 0);
        YXmlNode document;
        document.ParseText(stream);
        YString setup;
        // The rows that throw hold null for both expected texts; the continue keeps those null
        // pointers away from the comparisons below.
        if (c.version == nullptr) {
            EXPECT_THROW(ParseAvailableVersions(document, setup), YException) << c.document;
            continue;
        }
        EXPECT_EQ(ToNative(ParseAvailableVersions(document, setup)), c.version);
        EXPECT_EQ(ToNative(setup), c.setup);
    }
}

// The signature travels as text. Blanks and line ends around it are ignored, but its own length is
// exact: cut to 127 characters or one character longer, it fails.
TEST(SelfUpdateVersions, SignatureTexts) {
    const KeyPair keys;
    const std::string setup = "setup bytes";
    const std::string good = keys.Sign(setup);
    const YString key = keys.Public();
    // Signature and content are passed with their lengths, and the key is the same in each call,
    // so the cases differ only in the two texts given.
    auto valid = [&](const std::string& signature, const std::string& bytes) {
        return SetupSignatureValid(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   reinterpret_cast<const uint8_t*>(signature.data()), signature.size(), key);
    };
    EXPECT_TRUE(valid(good, setup));
    // A signature file that ends in a line break must still verify.
    EXPECT_TRUE(valid("  " + good + "\r\n", setup));
    EXPECT_FALSE(valid(good, setup + "x"));
    EXPECT_FALSE(valid(good.substr(0, 127), setup));
    EXPECT_FALSE(valid(good + "0", setup));
    EXPECT_FALSE(valid("", setup));
    std::string flipped = good;
    // Choosing between two letters guarantees a real change. Writing 'a' regardless would leave a
    // signature that already has 'a' at index 10 intact, and it would rightly verify.
    flipped[10] = flipped[10] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(valid(flipped, setup));
    // An empty key accepts nothing, not even the pair of setup and signature that passed above.
    EXPECT_FALSE(SetupSignatureValid(reinterpret_cast<const uint8_t*>(setup.data()), setup.size(),
                                     reinterpret_cast<const uint8_t*>(good.data()), good.size(), YString()));
}

// Ties the update check to the test server, a recording user and a real downloads folder. Because
// that folder comes from the system folders and not from a temporary one, the setup file is
// removed both before and after each test.
class SelfUpdateTest : public DownloadTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so downloads stays empty and the context is not
        // filled in.
        if (std::getenv("VELTRANE_ROOT") == nullptr) GTEST_SKIP() << "needs the test root";
        DownloadTest::SetUp();
        downloads = ToNative(GetSystemFolder(kSystemFolderDownloads));
        std::filesystem::create_directories(downloads);
        // A setup left by an earlier run could be taken for a finished download and change which
        // requests a check makes. Removing a file that does not exist is no error.
        std::filesystem::remove(downloads + "/setup_0300.exe");
        // The context holds plain pointers to the fixture's own objects, so a test changes
        // settings or messages in place and the next check sees the change.
        context.site = &server;
        context.packageSettings = &settings;
        context.messages = &messages;
        // Keeps the text and hands back a null reporter, so the check must get through a download
        // without one.
        context.openProgress = [this](const YString& text) {
            progressText = ToNative(text);
            return static_cast<ProgressReporter*>(nullptr);
        };
        // Counted and not just flagged, so a test can tell one close from two.
        context.closeProgress = [this] { ++closed; };
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip in SetUp. Without the test for empty, the
        // path would then be /setup_0300.exe in the root folder.
        if (!downloads.empty()) std::filesystem::remove(downloads + "/setup_0300.exe");
        DownloadTest::TearDown();
    }
    // Offers version 03.00 with the given setup bytes. An empty signature publishes no signature
    // file, but it does not withdraw one from an earlier call; a test that goes from signed to
    // unsigned must delete that file itself.
    void PublishRelease(const std::string& setup, const std::string& signature) {
        web.Publish("download/YVELTRANEDATABASE.xml",
                    Database("<yveltrane version=\"03.00\" setupname=\"setup_0300.exe\"/>"));
        web.Publish("download/yveltrane/setup_0300.exe", setup);
        if (!signature.empty()) web.Publish("download/yveltrane/setup_0300.exe.sig", signature);
    }
    // Prepares the state for another check, leaving messages, counters and files on disk alone.
    // upToDate goes back to true, so a later expectation of true shows that the check offered no
    // setup, not that it wrote the value.
    void Reset() {
        state.versionsDocument.Clear();
        state.newestVersion = state.setupPath = YString();
        state.upToDate = true;
    }
    std::string SetupFile() const { return downloads + "/setup_0300.exe"; }

    KeyPair keys;
    // Its public half is not configured anywhere, so its signatures are well formed but must be
    // refused.
    KeyPair otherKeys;
    // Built from keys and therefore declared after it, since members are initialised in the order
    // of declaration.
    UpdateKeyVariable updateKey{ToNative(keys.Public())};  // whatever key the build carries
    // Starts without CheckAutoSelfUpdate, and in that state an update goes ahead without a
    // question.
    YXmlNode settings{YString("Settings")};
    RecordingMessages messages;
    SelfUpdateContext context;
    SelfUpdateState state;
    std::string downloads;
    std::string progressText;
    int closed = 0;
};

TEST_F(SelfUpdateTest, ASignedSetupIsWrittenAndStarted) {
    PublishRelease("new setup", keys.SignSetup("setup_0300.exe", "03.00", "new setup"));
    SelfUpdateCheck(context, state);
    EXPECT_FALSE(state.upToDate);
    EXPECT_EQ(ToNative(state.newestVersion), "03.00");
    EXPECT_EQ(ToNative(state.setupPath), SetupFile());
    EXPECT_EQ(ReadWholeFile(SetupFile()), "new setup");
    EXPECT_EQ(progressText, "A new version 03.00 of YVeltrane is available. Updating now...");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(messages.shown.empty());  // automatic updates: no question
    const std::string log = Log();
    // The 0 answers the logged question with no: the installed 02.09 is older than the offered
    // 03.00.
    EXPECT_NE(log.find("Veltrane update check, is this version up to date? : 0"), std::string::npos);
    EXPECT_NE(log.find("Veltrane installed version: 02.09, Veltrane newest version: 03.00"), std::string::npos);

    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    // The launcher is handed in as a function, so the test records program and arguments and no
    // process is started.
    LaunchSelfUpdate(state, [&](const YString& program, const YArray<YString>& arguments) {
        std::vector<std::string> texts;
        for (const YString& argument : arguments) texts.push_back(ToNative(argument));
        started.emplace_back(ToNative(program), texts);
    });
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, SetupFile());
    EXPECT_EQ(started[0].second, (std::vector<std::string>{"/silent", "/run"}));
    const std::string launchLog = Log();
    const size_t launching = launchLog.find("Launching new Veltrane setup for update.");
    ASSERT_NE(launching, std::string::npos);
    // The search begins where the first text was found, so it checks the order as well: the
    // launched line has to follow the launching line.
    EXPECT_NE(launchLog.find("Launched new Veltrane setup for update.", launching), std::string::npos);
}

TEST_F(SelfUpdateTest, BadOrMissingSignaturesStartNothing) {
    const std::string text = "The setup setup_0300.exe has no valid signature; it was not started.";
    // Three ways to fail with the same outcome: a proper signature by another key, no signature
    // file at all, and a text that is no signature.
    for (const std::string& signature :
         {otherKeys.SignSetup("setup_0300.exe", "03.00", "new setup"), std::string(), std::string("zz")}) {
        PublishRelease("new setup", signature);
        // The signature from the round before is still on the server, because PublishRelease skips
        // an empty one. Deleting it makes this the missing case.
        if (signature.empty()) std::filesystem::remove(web.Dir().File("site/download/yveltrane/setup_0300.exe.sig"));
        Reset();
        messages.shown.clear();
        SelfUpdateCheck(context, state);
        EXPECT_TRUE(state.upToDate);
        EXPECT_FALSE(std::filesystem::exists(SetupFile()));
        EXPECT_EQ(messages.shown, std::vector<std::string>{text});
        int started = 0;
        // A refused check leaves a state that cannot be launched: the call throws before it
        // reaches the launcher.
        EXPECT_THROW(LaunchSelfUpdate(state, [&](const YString&, const YArray<YString>&) { ++started; }), YException);
        EXPECT_EQ(started, 0);
    }
}

// The signature covers the setup's name and version with its bytes: an older signed setup offered
// again under a newer version (renamed or not), or a signature of the bytes alone, starts nothing.
TEST_F(SelfUpdateTest, AnOlderSignedSetupOfferedAsANewerVersionIsRefused) {
    const std::string old = "old setup 02.05";
    // Each signature is made with the configured key over the real bytes. Against the offer of
    // setup_0300.exe as 03.00, the first has both name and version wrong, the second only the
    // version, the third only the name, and the last covers neither.
    for (const std::string& signature :
         {keys.SignSetup("setup_0205.exe", "02.05", old), keys.SignSetup("setup_0300.exe", "02.05", old),
          keys.SignSetup("setup_0205.exe", "03.00", old), keys.Sign(old)}) {
        PublishRelease(old, signature);
        Reset();
        messages.shown.clear();
        SelfUpdateCheck(context, state);
        EXPECT_TRUE(state.upToDate);
        EXPECT_FALSE(std::filesystem::exists(SetupFile()));
        EXPECT_EQ(messages.shown,
                  std::vector<std::string>{"The setup setup_0300.exe has no valid signature; it was not started."});
    }
}

// A fresh account without a Downloads folder: the folder is made and the setup written there,
// with no error in the log.
TEST_F(SelfUpdateTest, AMissingDownloadsFolderIsMadeWithoutAnError) {
    // SetUp has already made the folder, so it is taken away again here.
    std::filesystem::remove_all(downloads);
    PublishRelease("new setup", keys.SignSetup("setup_0300.exe", "03.00", "new setup"));
    SelfUpdateCheck(context, state);
    EXPECT_FALSE(state.upToDate);
    EXPECT_EQ(ToNative(state.setupPath), SetupFile());
    EXPECT_EQ(ReadWholeFile(SetupFile()), "new setup");
    EXPECT_EQ(Log().find("Cannot perform Veltrane self update"), std::string::npos) << Log();
}

TEST_F(SelfUpdateTest, WithoutAKeyNoSetupIsFetched) {
    updateKey.Set("");  // no key, whatever the build carries
    PublishRelease("new setup", keys.SignSetup("setup_0300.exe", "03.00", "new setup"));
    SelfUpdateCheck(context, state);
    EXPECT_TRUE(state.upToDate);
    // The list is still read, but without a key no setup could be verified, so neither setup nor
    // signature is requested.
    EXPECT_EQ(Paths(), std::vector<std::string>{"/download/YVELTRANEDATABASE.xml"});
    EXPECT_NE(Log().find("No update key is configured; setup_0300.exe was not started."), std::string::npos);
}

TEST_F(SelfUpdateTest, ASetupInDownloadsStartsOnlyWhenItVerifies) {
    PublishRelease("new setup", keys.SignSetup("setup_0300.exe", "03.00", "new setup"));
    // Has the name of the release but other bytes, so the published signature does not fit it.
    WriteWholeFile(SetupFile(), "stale setup");
    SelfUpdateCheck(context, state);
    EXPECT_FALSE(state.upToDate);
    EXPECT_EQ(ReadWholeFile(SetupFile()), "new setup");  // replaced by the verified download

    web.Server().ClearFaults();
    // Paths returns the requests of the whole test; those past this count belong to the second
    // check.
    const size_t before = web.Server().Requests().size();
    Reset();
    SelfUpdateCheck(context, state);
    EXPECT_FALSE(state.upToDate);
    const auto paths = Paths();
    // The setup itself is not fetched again, but its signature is: a file already in the folder
    // has to verify before it is offered for launch.
    EXPECT_EQ(std::vector<std::string>(paths.begin() + long(before), paths.end()),
              (std::vector<std::string>{"/download/YVELTRANEDATABASE.xml", "/download/yveltrane/setup_0300.exe.sig"}));
    EXPECT_NE(Log().find("for self update already exists!"), std::string::npos);
}

TEST_F(SelfUpdateTest, QuestionOfflineAndUpToDateCases) {
    PublishRelease("new setup", keys.SignSetup("setup_0300.exe", "03.00", "new setup"));
    // With automatic updates off the check asks first, and the preset answer declines.
    widgetxml::SetText(settings, "CheckAutoSelfUpdate", YString("0"));
    messages.answer = false;
    SelfUpdateCheck(context, state);
    EXPECT_TRUE(state.upToDate);
    EXPECT_EQ(messages.shown,
              std::vector<std::string>{"A new version 03.00 of YVeltrane is available.Would you like to update now ? "});
    EXPECT_FALSE(std::filesystem::exists(SetupFile()));

    const size_t before = web.Server().Requests().size();
    context.offlineMode = true;
    Reset();
    SelfUpdateCheck(context, state);
    EXPECT_TRUE(state.upToDate);
    // Offline, not even the version list is requested.
    EXPECT_EQ(web.Server().Requests().size(), before);
    context.offlineMode = false;

    web.Publish("download/YVELTRANEDATABASE.xml", Database("<yveltrane version=\"02.09.7\" setupname=\"s.exe\"/>"));
    Reset();
    SelfUpdateCheck(context, state);
    EXPECT_TRUE(state.upToDate);

    web.Publish("download/YVELTRANEDATABASE.xml", Database("<yveltrane version=\"03\" setupname=\"s.exe\"/><x/>"));
    // Drops the question recorded earlier, so that the count below is that of this check alone.
    messages.shown.clear();
    Reset();
    SelfUpdateCheck(context, state);
    EXPECT_TRUE(state.upToDate);
    ASSERT_EQ(messages.shown.size(), 1u);
    // Position 0 ties the text to the start of the message and leaves open what follows it.
    EXPECT_EQ(messages.shown[0].find("Downloaded list of available Veltrane versions is corrupt"), 0u);
}

TEST_F(SelfUpdateTest, ProgramSetupsForTheOfflineFolder) {
    web.Publish("download/yveltrane/s.exe", "setup");
    const std::string folder = dir.File("offline");
    std::filesystem::create_directories(folder);
    DownloadProgramSetup(server, FromNative(folder), YString("s.exe"), &messages);
    EXPECT_EQ(ReadWholeFile(folder + "/s.exe"), "setup");
    const size_t before = web.Server().Requests().size();
    DownloadProgramSetup(server, FromNative(folder), YString("s.exe"), &messages);
    // The file is already in the folder, so the second call makes no request.
    EXPECT_EQ(web.Server().Requests().size(), before);
    // From the offline folder this name would lead one level up, into dir itself. It is turned
    // down before any request, and no file appears there.
    DownloadProgramSetup(server, FromNative(folder), YString("../s.exe"), &messages);
    EXPECT_FALSE(std::filesystem::exists(dir.File("s.exe")));
    EXPECT_EQ(web.Server().Requests().size(), before);
}

}  // namespace
