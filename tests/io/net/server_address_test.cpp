/*
 * Checks that the server address and the CA file path follow two environment variables when set
 * and fall back to built-in values otherwise; the values change between calls in one process, so
 * neither may be cached after the first read.
 */
#include "io/net/server_address.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/io/net/http_test_util.h"

using namespace veltrane;

namespace veltrane::test {
namespace {

TEST(ServerAddress, BuiltInUnlessTheEnvironmentNamesOne) {
    unsetenv("VELTRANE_SERVER");
    unsetenv("VELTRANE_CA_FILE");
    EXPECT_EQ(Narrow(ServerBaseAddress()), kServerBaseAddress);
    EXPECT_EQ(Narrow(ServerBaseAddress()).rfind("https://", 0), 0u);
    EXPECT_EQ(Narrow(ServerCaFile()), "");

    // The two trailing slashes must be stripped from the answer.
    setenv("VELTRANE_SERVER", "https://127.0.0.1:4433//", 1);
    setenv("VELTRANE_CA_FILE", "/tmp/ca.pem", 1);
    EXPECT_EQ(Narrow(ServerBaseAddress()), "https://127.0.0.1:4433");
    EXPECT_EQ(Narrow(ServerCaFile()), "/tmp/ca.pem");
    unsetenv("VELTRANE_SERVER");
    unsetenv("VELTRANE_CA_FILE");
}

}  // namespace
}  // namespace veltrane::test
