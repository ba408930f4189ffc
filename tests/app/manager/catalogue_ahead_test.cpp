/*
 * Checks a store that downloads the catalogue files in one go and hands them out later. Fetch asks
 * the server for three paths and keeps each result, failures included; Take then moves one result
 * into the caller's stream if server and path both match. A second Take of the same path fails,
 * and Forget drops whatever is left.
 */
#include "app/manager/catalogue_ahead.h"

#include <gtest/gtest.h>

#include <string>

#include "io/streams/memory_stream.h"
#include "tests/app/download/download_fixture.h"

using namespace veltrane;

namespace {

std::string StreamBytes(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
}

using CatalogueAheadTest = DownloadTest;

// Each file is taken once, rewound, with its transfer's error; only by a fetch that would ask the
// same source for the same path.
TEST_F(CatalogueAheadTest, AFileIsTakenOnceFromTheSourceItCameFrom) {
    web.Publish("download/YInstallerDefinition.ybx", "definition");
    web.Publish("download/YINSTALLERDATABASE.xml", "<database/>");
    CatalogueAhead ahead;
    ahead.Fetch(server);
    // PRODUCTSX.xml is requested although it was not published, which sets up the 404 checked
    // below.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/download/YInstallerDefinition.ybx", "/download/PRODUCTSX.xml",
                                                 "/download/YINSTALLERDATABASE.xml"}));

    YMemoryStream stream;
    // The error starts with a text of its own to show that a refused Take leaves it untouched,
    // while a successful one clears it.
    YString error("left over");
    ServerSite elsewhere = server;
    elsewhere.catalogueServerBase = YString("https://elsewhere.invalid");
    EXPECT_FALSE(ahead.Take(elsewhere, "/download/YINSTALLERDATABASE.xml", stream, error));
    EXPECT_FALSE(ahead.Take(server, "/download/YInstallerDefinition.install", stream, error));
    EXPECT_EQ(error, YString("left over"));

    ServerSite otherPackages = server;  // the packages' base plays no part in a catalogue fetch
    otherPackages.serverBase = YString("https://packages.invalid");
    ASSERT_TRUE(ahead.Take(otherPackages, "/download/YINSTALLERDATABASE.xml", stream, error));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(StreamBytes(stream), "<database/>");
    EXPECT_FALSE(ahead.Take(server, "/download/YINSTALLERDATABASE.xml", stream, error));

    // A failed transfer can be taken too: Take returns true, the error carries the server's answer
    // and the stream is empty.
    ASSERT_TRUE(ahead.Take(server, "/download/PRODUCTSX.xml", stream, error));
    EXPECT_EQ(error, YString("Cannot download the file. The server answered 404. "));
    EXPECT_EQ(stream.GetSize(), 0);

    ahead.Forget();
    // The definition was fetched but not taken, so this refusal comes from Forget.
    EXPECT_FALSE(ahead.Take(server, "/download/YInstallerDefinition.ybx", stream, error));
}

}  // namespace
