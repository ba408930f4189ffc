/*
 * Sets up a folder, certificates and a running loopback server for one test, and supplies the
 * bytes and digests to check transfers with. The constructor prepares the files first and starts
 * the server last. Publish then adds files below the served root, while LocalPath names places
 * beside it that are not served.
 */
#include "tests/support/test_site.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "tools/test_server/test_pki.h"

using namespace veltrane;

namespace veltrane::test {

TestSite::TestSite(bool tls, Certificate certificate) {
    std::filesystem::create_directories(dir_.Path() / "site");
    std::filesystem::create_directories(dir_.Path() / "local");
    LoopbackServer::Options options;
    options.root = dir_.File("site");
    options.tls = tls;
    if (tls) {
        // The authority lives for this block alone; what remains of it are the files it wrote,
        // whose paths go to the server and to CaFile().
        TestCertificateAuthority ca("Loopback Test CA");
        caFile_ = dir_.File("ca.pem");
        ca.WriteCertificate(caFile_);
        options.certFile = dir_.File("server.pem");
        options.keyFile = dir_.File("server.key");
        if (certificate == Certificate::kLoopback)
            ca.IssueServerCertificate({"localhost"}, {"127.0.0.1"}, options.certFile, options.keyFile);
        else ca.IssueServerCertificate({"other.invalid"}, {}, options.certFile, options.keyFile);
    }
    // The options must be complete here, certificate files included. server_ is declared after
    // dir_ and so is destroyed first, which keeps the folder in place for as long as the server
    // exists.
    server_ = std::make_unique<LoopbackServer>(options);
}

std::string TestSite::UntrustedCaFile() {
    std::string path = dir_.File("untrusted-ca.pem");
    TestCertificateAuthority("Unrelated Test CA").WriteCertificate(path);
    return path;
}

std::string TestSite::Publish(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = dir_.Path() / "site" / name;
    // The name may contain folders, such as "a/b.bin"; they are made on the way.
    std::filesystem::create_directories(path.parent_path());
    WriteWholeFile(path.string(), bytes);
    return path.string();
}

std::string TestSite::LocalPath(const std::string& name) const { return (dir_.Path() / "local" / name).string(); }

std::string PatternBytes(size_t size, uint32_t seed) {
    // The standard fixes the output of mt19937, so equal size and seed give equal bytes on every
    // platform.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::vector<std::string> BlockDigests(const std::string& bytes, bool lowerCase) {
    constexpr size_t kBlock = 1 << 20;
    std::vector<std::string> digests;
    // The last block may be short: 2,500,000 bytes give two blocks of 1,048,576 and one of
    // 402,848. Empty input gives an empty list, not the digest of nothing.
    for (size_t start = 0; start < bytes.size(); start += kBlock) {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(bytes.data() + start, std::min(kBlock, bytes.size() - start), md, &length, EVP_md5(), nullptr);
        static const char* const kUpper = "0123456789ABCDEF";
        static const char* const kLower = "0123456789abcdef";
        const char* hex = lowerCase ? kLower : kUpper;
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            // The high half of the byte comes first: 0xAF gives index 10 and then 15, so "AF".
            text += hex[md[i] >> 4];
            text += hex[md[i] & 15];
        }
        digests.push_back(text);
    }
    return digests;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    // For an empty file this inserts nothing and sets the fail bit of out, but str() still returns
    // the empty text.
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace veltrane::test
