/*
 * Runs YHttpClient against a loopback TestSite and checks both ends: what the client hands back
 * and what the server recorded. A typical test publishes files, gives the client the site's CA
 * file, prepares the request, calls Perform and only then reads the answer. Faults set on the
 * server shape its answers, and its list of requests grows over a test, so tests look at the last
 * entry, an index or the size. Failed transfers arrive as exceptions, which ThrownBy turns into
 * "code: message" text. PercentEncode and SplitUrl are checked from tables without a server.
 */
#include "io/net/http_client.h"
#include "io/net/connection_reuse.h"
#include "io/streams/memory_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/io/net/http_test_util.h"
#include "tests/support/test_site.h"

using namespace veltrane;

namespace veltrane::test {
namespace {

// Makes one GET with a client of its own, allowing five redirects. When Perform throws, the
// exception passes through to the caller's ThrownBy and `ok` is left as it was, so a caller that
// reads it must initialise it first.
YString Get(TestSite& site, const std::string& name, const std::string& caFile, bool* ok = nullptr) {
    YHttpClient client;
    client.SetCaFile(Wide(caFile));
    client.PrepareGet(Wide(site.Url(name)), nullptr);
    bool result = client.Perform(5);
    if (ok) *ok = result;
    return client.GetResponseText();
}

TEST(HttpClient, ReadsResponseLineByLine) {
    TestSite site;
    site.Publish("lines.txt", std::string("first\r\nsecond\n\nlast"));
    site.Publish("ok.txt", "OK\r\n");
    YHttpClient client;
    client.SetCaFile(Wide(site.CaFile()));
    client.PrepareGet(Wide(site.Url("lines.txt")), nullptr);
    ASSERT_TRUE(client.Perform(5));
    EXPECT_EQ(client.ResponseCode(), 200);
    // Lines end at LF alone and a CR before it stays in the line, hence "first\r". The empty line
    // between the two LFs and the reads past the end both give "", so the returned text alone
    // cannot tell an empty line from the end.
    const char* expected[] = {"first\r", "second", "", "last", "", ""};
    for (const char* line : expected) EXPECT_EQ(Narrow(client.ReadResponseLine()), line);

    YHttpClient ok;
    ok.SetCaFile(Wide(site.CaFile()));
    ok.PrepareGet(Wide(site.Url("ok.txt")), nullptr);
    ASSERT_TRUE(ok.Perform(5));
    EXPECT_EQ(Narrow(ok.ReadResponseLine()), "OK\r");
    EXPECT_EQ(Narrow(ok.ReadResponseLine()), "");
}

TEST(HttpClient, ResponseTextEndsAtZeroByteButCopyKeepsAll) {
    TestSite site;
    const std::string bytes("ab\xE9\0cd", 6);
    site.Publish("zero.bin", bytes);
    YHttpClient client;
    client.SetCaFile(Wide(site.CaFile()));
    client.PrepareGet(Wide(site.Url("zero.bin")), nullptr);
    ASSERT_TRUE(client.Perform(5));
    // The text stops before the zero byte at index 3, and the lone byte E9 becomes the single
    // character U+00E9, which leaves three characters.
    EXPECT_EQ(client.GetResponseText(), YString::FromUtf16(u"ab\u00E9"));
    YMemoryStream copy;
    // The stream starts with 12 bytes, twice the size of the answer. A copy that only overwrote
    // the front would leave a size of 12, so the size of 6 below shows that the old contents are
    // dropped.
    copy.Write("old contents", 12);
    client.CopyResponseToStream(copy);
    EXPECT_EQ(copy.GetPosition(), 0);
    ASSERT_EQ(copy.GetSize(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Data()), 6), bytes);
}

TEST(HttpClient, StatusAnswers) {
    TestSite site;
    site.Publish("file.txt", "content");
    // 404 arrives as the library's HTTP error; 204 is a success without a body.
    site.Server().SetFaults({.status = 404});
    EXPECT_EQ(ThrownBy([&] { Get(site, "file.txt", site.CaFile()); }), "513: HTTP response code said error");
    site.Server().SetFaults({.status = 204});
    bool ok = false;
    EXPECT_TRUE(Get(site, "file.txt", site.CaFile(), &ok).IsEmpty());
    EXPECT_TRUE(ok);
}

TEST(HttpClient, RefusesServersItCannotVerify) {
    TestSite wrongHost(true, TestSite::Certificate::kOtherHost);
    wrongHost.Publish("file.txt", "content");
    // The message says that the certificate failed, and which check.
    const std::string refused = "513: The server's certificate could not be verified (";
    const std::string otherHost = ThrownBy([&] { Get(wrongHost, "file.txt", wrongHost.CaFile()); });
    EXPECT_EQ(otherHost.rfind(refused, 0), 0u) << otherHost;
    EXPECT_NE(otherHost.find("host name"), std::string::npos) << otherHost;

    TestSite site;
    site.Publish("file.txt", "content");
    std::string untrusted = site.UntrustedCaFile();
    // The second round runs while a verified connection to the server is open and cached: a
    // client that cannot verify the server must not be handed it.
    YConnectionReuse reuse;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& ca : {untrusted, std::string()}) {  // empty: the system's CA store
            SCOPED_TRACE(ca);
            const std::string untrustedAnswer = ThrownBy([&] { Get(site, "file.txt", ca); });
            EXPECT_EQ(untrustedAnswer.rfind(refused, 0), 0u) << untrustedAnswer;
            EXPECT_NE(untrustedAnswer.find("issuer"), std::string::npos) << untrustedAnswer;
        }
        // The good request comes last in the round: in round 0 it opens the verified connection
        // that round 1 must not lend to the two failing clients. `reuse` lives outside the loop so
        // that the connection outlasts the round.
        EXPECT_EQ(Narrow(Get(site, "file.txt", site.CaFile())), "content");
    }
}

TEST(HttpClient, FollowsOnlyFewHttpsRedirectsWithoutReferrer) {
    TestSite site;
    site.Publish("file.txt", "content");
    EXPECT_EQ(Narrow(Get(site, "hop/5/file.txt", site.CaFile())), "content");
    for (const auto& request : site.Server().Requests()) EXPECT_EQ(request.referer, "") << request.path;

    EXPECT_EQ(ThrownBy([&] { Get(site, "hop/6/file.txt", site.CaFile()); }),
              "513: Number of redirects hit maximum amount");

    site.Server().SetFaults({.redirectToHttp = true, .requests = 1});
    size_t before = site.Server().Requests().size();
    EXPECT_EQ(ThrownBy([&] { Get(site, "file.txt", site.CaFile()); }), "513: Unsupported protocol");
    EXPECT_EQ(site.Server().Requests().size(), before + 1);  // the http target was never asked
}

TEST(HttpClient, MaximumRedirectsFromCaller) {
    TestSite site;
    site.Publish("file.txt", "content");
    // Three hops are tried with a limit one too small and one that just fits, which shows that
    // Perform's argument is the number of redirects allowed, not one more or less.
    for (int32_t limit : {2, 3}) {
        YHttpClient client;
        client.SetCaFile(Wide(site.CaFile()));
        client.PrepareGet(Wide(site.Url("hop/3/file.txt")), nullptr);
        if (limit == 2) EXPECT_EQ(ThrownBy([&] { client.Perform(limit); }), "513: Number of redirects hit maximum amount");
        else EXPECT_TRUE(client.Perform(limit));
    }
}

TEST(HttpClient, SendsFixedAndAddedHeaders) {
    TestSite site;
    site.Publish("file.txt", "0123456789");
    YHttpClient client;
    client.SetCaFile(Wide(site.CaFile()));
    client.PrepareGet(Wide(site.Url("file.txt")), nullptr);
    client.AddHeader("Range", "bytes=4-");  // after Prepare: Perform installs the list
    ASSERT_TRUE(client.Perform(5));
    EXPECT_EQ(client.ResponseCode(), 206);
    EXPECT_EQ(Narrow(client.GetResponseText()), "456789");

    // A request without a Range header serves as the control: it does announce encodings, so the
    // empty Accept-Encoding of the first request is due to the range.
    Get(site, "file.txt", site.CaFile());
    auto requests = site.Server().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].userAgent, "Corvanta tessaly.");
    EXPECT_EQ(requests[0].range, "bytes=4-");
    // A compressed answer to a range would not match the file's bytes.
    EXPECT_EQ(requests[0].acceptEncoding, "");
    EXPECT_NE(requests[1].acceptEncoding, "");
}

// A header value from outside must not start a header of its own: neither through the escapes of
// CR and LF (U+10FE0D U+10FE0A) nor through the characters themselves.
TEST(HttpClient, AnAddedHeaderStaysOneLine) {
    TestSite site;
    site.Publish("file.txt", "0123456789");
    for (const std::u16string& value : {std::u16string(u"x\U0010FE0D\U0010FE0ARange: bytes=4-"),
                                        std::u16string(u"x\r\nRange: bytes=4-"), std::u16string(u"x\nRange: bytes=4-")}) {
        YHttpClient client;
        client.SetCaFile(Wide(site.CaFile()));
        client.PrepareGet(Wide(site.Url("file.txt")), nullptr);
        client.AddHeader("X-Note", YString::FromUtf16(value));
        ASSERT_TRUE(client.Perform(5));
        // Had the value been split, the server would have seen a Range header and answered 206
        // with "456789". Status 200, the full body and an empty recorded range together rule that
        // out.
        EXPECT_EQ(client.ResponseCode(), 200);
        EXPECT_EQ(Narrow(client.GetResponseText()), "0123456789");
        EXPECT_EQ(site.Server().Requests().back().range, "");
    }
}

TEST(HttpClient, QueryValuesAndUrlTextsTravelAsUtf8) {
    TestSite site;
    std::u16string name = u"\u00FC\u4E2D\U0001F600.txt";
    // The file is published under the UTF-8 bytes of the name. U+1F600 takes two UTF-16 units but
    // must travel as the one sequence F0 9F 98 80; encoding each unit by itself would give six
    // bytes and miss the file.
    site.Publish("\xC3\xBC\xE4\xB8\xAD\xF0\x9F\x98\x80.txt", "unicode");

    YHttpClient client;
    client.SetCaFile(Wide(site.CaFile()));
    std::vector<YFormField> fields = {{"q", YString::FromUtf16(u"a b\u00E9")}, {"e", YString::FromUtf16(u"\U0001F600")}};
    client.PrepareGetWithQuery(Wide(site.Url("")), YString::FromUtf16(name), &fields);
    ASSERT_TRUE(client.Perform(5));
    EXPECT_EQ(Narrow(client.GetResponseText()), "unicode");
    EXPECT_EQ(site.Server().Requests().back().query, "q=a%20b%C3%A9&e=%F0%9F%98%80");

    YHttpClient noFields;
    noFields.SetCaFile(Wide(site.CaFile()));
    std::vector<YFormField> none;
    noFields.PrepareGetWithQuery(Wide(site.Url("")), YString::FromUtf16(name), &none);
    ASSERT_TRUE(noFields.Perform(5));
    EXPECT_EQ(site.Server().Requests().back().query, "");
}

TEST(HttpClient, PostGoesToThePortOfTheHost) {
    TestSite site;
    site.Publish("form.php", "OK\nanswer");
    const std::string port = std::to_string(site.Server().Port());
    std::vector<YFormField> fields = {{"id", YString("Echo")}, {"text", YString::FromUtf16(u"a b\u00E9")}};
    for (const char* host : {"127.0.0.1:", "https://127.0.0.1:"}) {
        YHttpClient client;
        client.SetCaFile(Wide(site.CaFile()));
        client.PreparePost(Wide(host + port), YString("/form.php"), &fields);
        ASSERT_TRUE(client.Perform(5)) << host;
        EXPECT_EQ(Narrow(client.GetResponseText()), "OK\nanswer");
        const RecordedRequest request = site.Server().Requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/form.php");
        EXPECT_EQ(request.body, "id=Echo&text=a%20b%C3%A9");
    }
    // Without a port the request goes to 443, where the loopback server does not listen.
    YHttpClient noPort;
    noPort.SetCaFile(Wide(site.CaFile()));
    noPort.SetTimeouts(2, 5);
    noPort.PreparePost(YString("127.0.0.1"), YString("/form.php"), &fields);
    // Only the code is compared, because the text depends on how the machine answers on port 443.
    // The request count then stays at the two posts from the loop.
    EXPECT_EQ(ThrownBy([&] { noPort.Perform(0); }).rfind("513: ", 0), 0u);
    EXPECT_EQ(site.Server().Requests().size(), 2u);
}

TEST(HttpClient, UnreachableServerIsTriedTwice) {
    int port;
    {
        TestSite site(false);
        port = site.Server().Port();
    }  // stopped: nothing listens there now
    YHttpClient client;
    client.PrepareGet(Wide("http://127.0.0.1:" + std::to_string(port) + "/x"), nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ThrownBy([&] { client.Perform(5); }), "513: Couldn't connect to server");
    // No server is left to count attempts, so time is the evidence: a refused loopback connection
    // fails almost at once, and a pause before the second attempt is what brings the total to 950
    // ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
}

TEST(HttpClient, AnswersInMemoryAreBounded) {
    TestSite site;
    const int64_t limit = YHttpClient::kMaxResponseSize;
    // Sparse files: the server reads zeros without 64 MiB being written.
    std::filesystem::resize_file(site.Publish("limit.bin", ""), limit);
    // Two bytes over the limit leave room for the third case to cut the body at limit + 1, one
    // byte too many. With no length announced there, the client has to count what arrives instead
    // of refusing from the header.
    std::filesystem::resize_file(site.Publish("over.bin", ""), limit + 2);
    struct Case {
        const char* name;
        ServerFaults faults;
        const char* error;
    } cases[] = {
        {"limit.bin", {}, "no exception"},
        {"over.bin", {}, "513: The server's answer is larger than 64 MiB."},                       // announced length
        {"over.bin", {.cutAfter = limit + 1}, "513: The server's answer is larger than 64 MiB."},  // none announced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.Server().SetFaults(c.faults);
        YHttpClient client;
        client.SetCaFile(Wide(site.CaFile()));
        client.PrepareGet(Wide(site.Url(c.name)), nullptr);
        EXPECT_EQ(ThrownBy([&] { client.Perform(5); }), c.error);
    }
    EXPECT_EQ(site.Server().Requests().size(), 3u);  // the limit is not retried
}

TEST(HttpClient, DeadSlowServerFailsLikeAStalledOne) {
    TestSite site;
    site.Publish("slow.txt", std::string(1000, 'x'));
    site.Server().SetFaults({.dripBytesPerSecond = 200});  // the whole answer would take 5 s
    YHttpClient client;
    client.SetCaFile(Wide(site.CaFile()));
    // At 200 bytes per second data keeps trickling in, so a check for complete silence would let
    // the transfer run. It stays below 1024 bytes per second for one second, which is what ends
    // it.
    client.SetLowSpeedLimit(1024, 1);
    client.PrepareGet(Wide(site.Url("slow.txt")), nullptr);
    EXPECT_EQ(ThrownBy([&] { client.Perform(5); }), "513: Timeout was reached");
    EXPECT_EQ(site.Server().Requests().size(), 2u);  // tried once more, as after a stall
}

TEST(HttpClient, PercentEncode) {
    // Letters and digits pass unchanged, and the table also expects the marks - . _ ~ to be
    // escaped, although URLs may carry them as they are. The last three rows have two, three and
    // four UTF-8 bytes per character.
    struct Case {
        std::u16string text;
        const char* encoded;
    } cases[] = {
        {u"", ""},
        {u"Az09", "Az09"},
        {u"-._~", "%2D%2E%5F%7E"},
        {u"a b", "a%20b"},
        {u"\u00E9", "%C3%A9"},
        {u"\u4E2D", "%E4%B8%AD"},
        {u"\U0001F600", "%F0%9F%98%80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(YHttpClient::PercentEncode(YString::FromUtf16(c.text))), c.encoded) << c.encoded;
}

TEST(HttpClient, SplitUrl) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        int16_t port;
    } cases[] = {
        {"https://hostname/c/d", "hostname", "/c/d", 443},
        {"hostname:8080", "hostname", "/", 8080},
        {"hostname:0/x", "hostname", "/x", 443},
        {"http://h:/p", "h", "/p", 443},
        {"h:80x/p", "h", "/p", 80},
    };
    for (const Case& c : cases) {
        YString host, path;
        int16_t port = 0;
        YHttpClient::SplitUrl(c.url, host, path, port);
        EXPECT_EQ(Narrow(host), c.host) << c.url;
        EXPECT_EQ(Narrow(path), c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}

TEST(HttpClient, ProgressDisplayFollowsTransfer) {
    // Records the last value and row. The start values of -1 cannot pass for a report, and the
    // overrides that call ADD_FAILURE make the test fail if the client reports through another
    // channel.
    struct Window : YProgressWindowControl {
        double last = -1;
        int32_t row = -1;
        void SetProgress(double value, int32_t r, int32_t) override { last = value, row = r; }
        void SetRange(int32_t, double, double, double, const YString&, bool) override { ADD_FAILURE(); }
        void SetRowText(int32_t, const YString&, bool) override { ADD_FAILURE(); }
        void AddProgress(int32_t, double, bool) override { ADD_FAILURE(); }
    } window;
    struct Bar : YProgressBarControl {
        double last = -1;
        // Starts as true so that the final EXPECT_FALSE holds only if SetValue was called with
        // force off.
        bool forced = true;
        void SetValue(double value, bool force) override { last = value, forced = force; }
        void SetRangeAndValue(double, double, double, bool) override { ADD_FAILURE(); }
        void Increment(double, bool) override { ADD_FAILURE(); }
    } bar;
    TestSite site;
    site.Publish("big.bin", PatternBytes(3 << 20, 7));
    ProgressReporter display;
    display.window = &window;
    display.bar = &bar;
    YHttpClient client;
    client.SetCaFile(Wide(site.CaFile()));
    client.PrepareGet(Wide(site.Url("big.bin")), &display);
    ASSERT_TRUE(client.Perform(5));
    EXPECT_DOUBLE_EQ(window.last, 1.0);
    EXPECT_EQ(window.row, 0);
    EXPECT_DOUBLE_EQ(bar.last, 1.0);
    EXPECT_FALSE(bar.forced);
}

}  // namespace
}  // namespace veltrane::test
