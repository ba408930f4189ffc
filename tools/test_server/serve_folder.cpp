// Serves a folder over HTTPS on 127.0.0.1 for the demo:
//
//   serve_folder <folder> <certificate.pem> <key.pem>
//
// Prints "port <n>" on a line of its own once it listens, then reads commands from standard
// input, one a line, each answered "ok": "folder <path>" serves another folder from the next
// request on; "down" stops listening (connections are refused, as by a server that is off) and
// "up" listens again on the same port; "stop" (or the end of the input) stops the server and ends
// the program.

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "tools/test_server/loopback_server.h"

using namespace veltrane;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: serve_folder <folder> <certificate.pem> <key.pem>\n");
        return 2;
    }
    try {
        veltrane::test::LoopbackServer::Options options{.root = argv[1],
                                                        .tls = true,
                                                        .certFile = argv[2],
                                                        .keyFile = argv[3]};
        auto server = std::make_unique<veltrane::test::LoopbackServer>(options);
        options.port = server->Port();
        std::cout << "port " << options.port << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "stop") break;
            const std::string command = "folder ";
            if (line.compare(0, command.size(), command) == 0) {
                options.root = line.substr(command.size());
                if (server) server->SetRoot(options.root);
            } else if (line == "down") {
                server.reset();
            } else if (line == "up") {
                if (!server) server = std::make_unique<veltrane::test::LoopbackServer>(options);
            } else {
                if (!line.empty()) std::cout << "unknown command: " << line << std::endl;
                continue;
            }
            std::cout << "ok" << std::endl;
        }
        server.reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "serve_folder: %s\n", error.what());
        return 1;
    }
    return 0;
}
