#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_site.h"

using namespace veltrane;

namespace veltrane::test {
namespace {

int PortOf(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return got == 0 && address.sin_family == AF_INET ? ntohs(address.sin_port) : -1;
}

// The server's end of the connection from clientPort, found among this process's descriptors.
int AcceptedSocket(int serverPort, int clientPort) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        if (PortOf(fd, false) == serverPort && PortOf(fd, true) == clientPort) return fd;
    }
    return -1;
}

// Answers leave without Nagle's delay: a small answer never waits for the client's delayed
// acknowledgement.
TEST(LoopbackServer, AnswersWithNagleOff) {
    TestSite site(false);
    site.Publish("small.txt", "ok");
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(site.Server().Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::write(client, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::string answer;
    char buffer[512];
    while (answer.find("\r\n\r\nok") == std::string::npos) {
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        answer.append(buffer, static_cast<size_t>(got));
    }
    // The connection is kept alive after the answer, so the server's socket is still open.
    const int accepted = AcceptedSocket(site.Server().Port(), PortOf(client, false));
    ASSERT_GE(accepted, 0);
    int noDelay = 0;
    socklen_t length = sizeof noDelay;
    ASSERT_EQ(::getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    EXPECT_NE(noDelay, 0);
    ::close(client);
}

}  // namespace
}  // namespace veltrane::test
