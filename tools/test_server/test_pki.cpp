/*
 * Builds a throwaway certificate authority in memory with OpenSSL and signs server certificates
 * with it, written out as PEM files. Both kinds take the same path: a new key, a bare certificate
 * from NewCertificate, the issuer name, the extensions, and the signature last, because it covers
 * all the rest. The authority's key, certificate and next serial number live in Impl and are used
 * for each certificate issued. Check turns a failed step into an exception.
 */
#include "tools/test_server/test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace veltrane;

namespace veltrane::test {
namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what + " failed");
}

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key generation");
    return key;
}

// The context gives OpenSSL the certificates that values such as "hash" and "keyid:always" are
// computed from, so the subject's public key must already be set. X509_add_ext stores a copy,
// which is why ext is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// The result is unsigned and has no issuer yet; the caller sets both and owns the certificate.
X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, long serial) {
    X509* cert = X509_new();
    Check(cert != nullptr, "certificate allocation");
    // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
    X509_set_pubkey(cert, key);
    // Points into the certificate, so the entry added below changes it directly and nothing is
    // freed.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    return cert;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

std::unique_ptr<FILE, FileCloser> OpenForWriting(const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    Check(file != nullptr, "opening a PEM file");
    return file;
}

}  // namespace

struct TestCertificateAuthority::Impl {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // Starts at 2 because the authority's own certificate takes 1; serials must differ within one
    // issuer. Mutable so that the const IssueServerCertificate can advance it.
    mutable long nextSerial = 2;
};

TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName) : impl_(new Impl) {
    try {
        impl_->key = NewKey();
        impl_->cert = NewCertificate(impl_->key, commonName, 1);
        X509_set_issuer_name(impl_->cert, X509_get_subject_name(impl_->cert));
        AddExtension(impl_->cert, impl_->cert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(impl_->cert, impl_->cert, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(impl_->cert, impl_->cert, NID_subject_key_identifier, "hash");
        Check(X509_sign(impl_->cert, impl_->key, EVP_sha256()) > 0, "CA signature");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the cleanup is repeated
        // here. Both free functions accept null, which covers a failure before either field was
        // set.
        X509_free(impl_->cert);
        EVP_PKEY_free(impl_->key);
        delete impl_;
        throw;
    }
}

TestCertificateAuthority::~TestCertificateAuthority() {
    X509_free(impl_->cert);
    EVP_PKEY_free(impl_->key);
    delete impl_;
}

void TestCertificateAuthority::WriteCertificate(const std::string& path) const {
    auto file = OpenForWriting(path);
    Check(PEM_write_X509(file.get(), impl_->cert) == 1, "writing the CA certificate");
}

void TestCertificateAuthority::IssueServerCertificate(const std::vector<std::string>& dnsNames,
                                                      const std::vector<std::string>& ipAddresses,
                                                      const std::string& certPath, const std::string& keyPath) const {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(NewKey(), EVP_PKEY_free);
    std::string commonName = dnsNames.empty() ? (ipAddresses.empty() ? "server" : ipAddresses[0]) : dnsNames[0];
    std::unique_ptr<X509, decltype(&X509_free)> cert(NewCertificate(key.get(), commonName, impl_->nextSerial++),
                                                     X509_free);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(impl_->cert));
    std::string altNames;
    for (const auto& dns : dnsNames) altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
    for (const auto& ip : ipAddresses) altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    Check(!altNames.empty(), "a server certificate needs a name");
    AddExtension(cert.get(), impl_->cert, NID_subject_alt_name, altNames);
    AddExtension(cert.get(), impl_->cert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), impl_->cert, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), impl_->cert, NID_ext_key_usage, "serverAuth");
    // Copies the authority's subject key identifier, so this fails unless the constructor has
    // added that extension.
    AddExtension(cert.get(), impl_->cert, NID_authority_key_identifier, "keyid:always");
    Check(X509_sign(cert.get(), impl_->key, EVP_sha256()) > 0, "server certificate signature");

    // Opening truncates an existing file, so both are opened only after signing has succeeded.
    auto certFile = OpenForWriting(certPath);
    Check(PEM_write_X509(certFile.get(), cert.get()) == 1, "writing the server certificate");
    auto keyFile = OpenForWriting(keyPath);
    // No cipher is passed, so the key is written unencrypted and loads without a passphrase.
    Check(PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "writing the server key");
}

}  // namespace veltrane::test
