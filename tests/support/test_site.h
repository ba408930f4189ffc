#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/test_server/loopback_server.h"

using namespace veltrane;

namespace veltrane::test {

/// A loopback site for one test: a temp folder with the served files ("site/") and a scratch
/// folder ("local/"), a fresh CA ("ca.pem") and a running server.
class TestSite {
public:
    enum class Certificate {
        kLoopback,   // names 127.0.0.1 and localhost
        kOtherHost,  // names only "other.invalid"
    };
    explicit TestSite(bool tls = true, Certificate certificate = Certificate::kLoopback);

    LoopbackServer& Server() { return *server_; }
    std::string Url(const std::string& name) const { return server_->Url(name); }
    /// The CA that signed the server's certificate.
    const std::string& CaFile() const { return caFile_; }
    /// A CA file of an unrelated authority, which does not vouch for the server.
    std::string UntrustedCaFile();

    /// Puts a file into the served folder; returns its path.
    std::string Publish(const std::string& name, const std::string& bytes);
    /// A path in the scratch folder (nothing is created).
    std::string LocalPath(const std::string& name) const;
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    std::string caFile_;
    std::unique_ptr<LoopbackServer> server_;
};

/// Deterministic pseudo-random bytes.
std::string PatternBytes(size_t size, uint32_t seed);
/// MD5 of every 1 MiB block, as hexadecimal text (upper case unless asked otherwise).
std::vector<std::string> BlockDigests(const std::string& bytes, bool lowerCase = false);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace veltrane::test
