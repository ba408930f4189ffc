#pragma once
#include <string>
#include <vector>

namespace veltrane::test {

/// A certificate authority made on the spot for loopback TLS tests. Keys are P-256; certificates
/// are valid from a day ago for thirty days. Throws std::runtime_error when OpenSSL fails.
class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& commonName);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    /// Writes the CA certificate (PEM) to a file, for clients to trust.
    void WriteCertificate(const std::string& path) const;

    /// Issues a server certificate for the given DNS names and IP addresses (text form) and writes
    /// it and its private key as PEM files.
    void IssueServerCertificate(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses,
                                const std::string& certPath, const std::string& keyPath) const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace veltrane::test
