/*
 * Checks how a download path is answered by the web server or by a local override folder, how
 * failures come back as texts, and how the program decides whether it is offline. Apart from the
 * test of the configured base address, the cases work through the fixture's server site, changing
 * its fields or the files published for it between calls. The results are compared with the
 * requests the test server saw and with the log. Published files, site fields and log build up
 * within a case, so its steps depend on their order.
 */
#include "app/download/server_access.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "tests/app/download/download_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using veltrane::test::WriteWholeFile;

// Copies by size and not up to a terminator, so zero bytes in a download would be kept.
std::string Bytes(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Data()), size_t(stream.GetSize()));
}

class ServerAccessTest : public DownloadTest {
protected:
    // Returns the error text, which is empty on success. The error variable is filled beforehand,
    // so a call that handed old text back after a success would fail the tests. A bound of -1 is
    // left open: 5 alone asks for bytes=5-, while 2 and 4 ask for bytes=2-4.
    YString Fetch(const char* path, YMemoryStream& target, int64_t first = -1, int64_t last = -1) {
        YString error("left over");
        return HttpDownloadFile(server, error, YString(path), target, true, nullptr, first, last);
    }
};

TEST_F(ServerAccessTest, RangesReachTheServerAndTheLog) {
    web.Publish("download/file.txt", "0123456789");
    YMemoryStream stream;
    // Earlier content must be replaced by the download, not extended; the same stream is then
    // reused for the shorter ranges.
    stream.Write("old", 3);
    EXPECT_TRUE(Fetch("/download/file.txt", stream).IsEmpty());
    EXPECT_EQ(Bytes(stream), "0123456789");
    EXPECT_TRUE(Fetch("/download/file.txt", stream, 5).IsEmpty());
    EXPECT_EQ(Bytes(stream), "56789");
    EXPECT_TRUE(Fetch("/download/file.txt", stream, 2, 4).IsEmpty());
    // Both bounds are inclusive, so 2 to 4 gives three bytes.
    EXPECT_EQ(Bytes(stream), "234");
    const auto requests = web.Server().Requests();
    ASSERT_EQ(requests.size(), 3u);
    // With both bounds open no range is sent at all.
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].range, "bytes=5-");
    EXPECT_EQ(requests[2].range, "bytes=2-4");
    const std::string log = Log();
    EXPECT_NE(log.find("\nDownloading file /download/file.txt"), std::string::npos);
    // The log shows the open end as the plain -1 it was given.
    EXPECT_NE(log.find("  range 5 to -1"), std::string::npos);
    EXPECT_NE(log.find("  range 2 to 4"), std::string::npos);
    EXPECT_NE(log.find("  success"), std::string::npos);
}

TEST_F(ServerAccessTest, FailuresBecomeErrorTexts) {
    YMemoryStream stream;
    EXPECT_EQ(Fetch("/download/missing.txt", stream), YString("Cannot download the file. The server answered 404. "));
    EXPECT_NE(Log().find("  Cannot download the file. The server answered 404. "), std::string::npos);
    // With nobody listening, the fetch fails with an exception instead of a status. The caller
    // still gets it as a returned text, and the log marks it as an exception.
    web.Server().Stop();
    EXPECT_FALSE(Fetch("/download/missing.txt", stream).IsEmpty());
    EXPECT_NE(Log().find("  Exception "), std::string::npos);
}

TEST_F(ServerAccessTest, OverrideFolderStandsInForDownloadPathsOnly) {
    const std::string local = dir.File("override");
    std::filesystem::create_directories(local + "/sub");
    WriteWholeFile(local + "/sub/a.txt", "local bytes");
    web.Publish("catalogue.txt", "from the server");
    server.overrideFolder = Text(local);
    YMemoryStream stream;
    // The prefix is matched in any letter case, while the rest of the path names a file below the
    // folder.
    EXPECT_TRUE(Fetch("/DOWNLOAD/sub/a.txt", stream).IsEmpty());
    EXPECT_EQ(Bytes(stream), "local bytes");
    // A file the folder lacks is an error; the server is not asked in its place.
    EXPECT_FALSE(Fetch("/download/sub/missing.txt", stream).IsEmpty());
    EXPECT_FALSE(Fetch("/download/../../etc/passwd", stream).IsEmpty());  // confined to the folder
    // None of the three fetches above made a request, the failed ones included.
    EXPECT_TRUE(Paths().empty());
    stream.Clear();
    // This path lies outside /download/, so it goes to the server although the folder is still
    // set.
    EXPECT_TRUE(Fetch("/catalogue.txt", stream).IsEmpty());
    EXPECT_EQ(Bytes(stream), "from the server");
}

// The result is true for offline, so the first expectations describe a failed test. A file that
// arrives but is empty counts as a failure too.
TEST_F(ServerAccessTest, ConnectionTestDecidesOfflineMode) {
    EXPECT_TRUE(ConnectionTest(server));  // 404
    web.Publish("download/ConnectionTest.pkgy", "");
    EXPECT_TRUE(ConnectionTest(server));  // empty
    web.Publish("download/ConnectionTest.pkgy", "ok");
    EXPECT_FALSE(ConnectionTest(server));
    EXPECT_NE(Log().find("TLS available: 1"), std::string::npos);

    const std::string local = dir.File("override");
    std::filesystem::create_directories(local);
    server.overrideFolder = Text(local);
    // The server still publishes a good file, but with an override folder set only the folder
    // counts, and it holds none yet.
    EXPECT_TRUE(ConnectionTest(server));
    WriteWholeFile(local + "/ConnectionTest.pkgy", "x");
    EXPECT_FALSE(ConnectionTest(server));
    server.overrideFolder = YString();

    web.Server().Stop();
    EXPECT_TRUE(ConnectionTest(server));
}

// A probe's answer is the test of its own site; for another site the test is made when asked.
TEST_F(ServerAccessTest, AProbeAnswersForTheSiteItTested) {
    web.Publish("download/ConnectionTest.pkgy", "ok");
    const std::string local = dir.File("override");
    std::filesystem::create_directories(local);
    // Differs from server in the override folder alone, which gives the two sites opposite
    // answers: server is online, elsewhere is offline.
    ServerSite elsewhere = server;
    elsewhere.overrideFolder = Text(local);  // holds no ConnectionTest.pkgy
    {
        ConnectionProbe probe(server);
        EXPECT_FALSE(probe.OfflineFor(server));
    }
    {
        ConnectionProbe probe(server);
        EXPECT_TRUE(probe.OfflineFor(elsewhere));
    }
    {
        ConnectionProbe probe(elsewhere);
        EXPECT_TRUE(probe.OfflineFor(elsewhere));
        EXPECT_FALSE(probe.OfflineFor(server));
    }
    EXPECT_TRUE(SameSite(server, server));
    for (YString ServerSite::*field :
         {&ServerSite::serverBase, &ServerSite::catalogueServerBase, &ServerSite::overrideFolder, &ServerSite::caFile}) {
        // A fresh copy in each round, so exactly one field differs from the original.
        ServerSite other = server;
        other.*field = YString("/elsewhere");
        EXPECT_FALSE(SameSite(server, other));
        // A catalogue fetch asks the same source whatever the server base of packages says.
        EXPECT_EQ(SameCatalogueSource(server, other), field == &ServerSite::serverBase);
    }
}

// What the probe is given runs on its thread only after a test that passed, over the site tested,
// and is done once the probe has answered; what it throws leaves the answer as it was.
TEST_F(ServerAccessTest, AProbeRunsItsFollowUpOnlyWhenOnline) {
    const std::thread::id caller = std::this_thread::get_id();
    // Offline has to come first, because the file published for the online round stays on the
    // server.
    for (bool online : {false, true}) {
        if (online) web.Publish("download/ConnectionTest.pkgy", "ok");
        // The probe's thread writes these locals without a lock, so they are read only after
        // OfflineFor has returned. They are also declared before the probe and so outlive it.
        bool ran = false;
        bool elsewhere = false;
        YString tested;
        ConnectionProbe probe(server, [&](const ServerSite& site) {
            ran = true;
            elsewhere = std::this_thread::get_id() != caller;
            tested = site.serverBase;
        });
        EXPECT_EQ(probe.OfflineFor(server), !online);
        EXPECT_EQ(ran, online);
        if (!online) continue;
        EXPECT_TRUE(elsewhere);
        EXPECT_EQ(tested, server.serverBase);
    }
    // The throw has to be caught on the probe's own thread. If it escaped there, std::terminate
    // would end the whole test run.
    ConnectionProbe failing(server, [](const ServerSite&) { throw YException(YString("dropped"), YException::kGeneral); });
    EXPECT_FALSE(failing.OfflineFor(server));
}

// The scheme may be in any letter case, and a port or a path may follow the host. A missing host,
// user name, query, fragment or blank rules an address out.
TEST_F(ServerAccessTest, OnlyPlainHttpsAddressesAreTaken) {
    struct Case {
        const char* address;
        bool plain;
    } cases[] = {
        {"https://downloads.example", true},
        {"HTTPS://host:8443/base", true},
        {"http://host", false},
        {"https://", false},
        {"https://user@host", false},
        {"https://host/?q=1", false},
        {"https://host/#part", false},
        {"ftp://host", false},
        {"https://host/a b", false},
        {"file:///etc", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainHttpsAddress(YString(c.address)), c.plain) << c.address;

    const YString before = server.serverBase;
    EXPECT_FALSE(AdoptProductsServer(server, YString("http://plain.example")));
    EXPECT_EQ(server.serverBase, before);
    EXPECT_NE(Log().find("Ignoring server address http://plain.example: only https addresses are used."),
              std::string::npos);
    // An empty address is turned down as well.
    EXPECT_FALSE(AdoptProductsServer(server, YString()));
    EXPECT_TRUE(AdoptProductsServer(server, YString("https://mirror.example/")));
    // The slash at the end is dropped; download paths bring their own at the front.
    EXPECT_EQ(server.serverBase, YString("https://mirror.example"));
    // Only the base for packages moves. Comparing with before works because both bases start out
    // equal in the fixture.
    EXPECT_EQ(server.catalogueServerBase, before);
}

TEST_F(ServerAccessTest, EnvironmentThenSettingThenBuiltInBase) {
    const char* saved = std::getenv("VELTRANE_SERVER");
    // Copied before the environment changes, since the pointer from getenv need not stay valid
    // after setenv or unsetenv. From here on, saved only tells whether the variable was set.
    const std::string keep = saved ? saved : "";
    YXmlNode settings(YString("Settings"));
    widgetxml::SetText(settings, "ServerAddress", YString("https://setting.example/"));
    // The variable outranks the setting, so it must be gone before the setting can be tested.
    unsetenv("VELTRANE_SERVER");
    EXPECT_EQ(ConfiguredServerBase(&settings), YString("https://setting.example"));
    EXPECT_EQ(ConfiguredServerBase(nullptr), YString("https://downloads.veltrane.example"));
    widgetxml::SetText(settings, "ServerAddress", YString("http://setting.example"));
    // A setting that is not https is passed over in favour of the built-in base.
    EXPECT_EQ(ConfiguredServerBase(&settings), YString("https://downloads.veltrane.example"));
    setenv("VELTRANE_SERVER", "https://env.example", 1);
    EXPECT_EQ(ConfiguredServerBase(&settings), YString("https://env.example"));
    // The environment belongs to the whole process, so later tests would otherwise see the changed
    // address.
    if (saved) setenv("VELTRANE_SERVER", keep.c_str(), 1);
    else unsetenv("VELTRANE_SERVER");
}

}  // namespace
