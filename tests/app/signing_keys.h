#pragma once
// An Ed25519 key pair made for one test, with signatures as hexadecimal text as ".sig" files hold
// them.

#include <sodium.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/download/setup_statement.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

struct KeyPair {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    KeyPair() {
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(publicKey, secretKey);
    }
    static std::string Hex(const unsigned char* bytes, size_t size) {
        std::string text(size * 2 + 1, '\0');
        sodium_bin2hex(text.data(), text.size(), bytes, size);
        text.pop_back();
        return text;
    }
    YString Public() const { return FromNative(Hex(publicKey, sizeof publicKey)); }
    std::string Sign(const std::string& bytes) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             secretKey);
        return Hex(signature, sizeof signature);
    }
    /// A program setup's signature: its name, version and bytes together.
    std::string SignSetup(const std::string& name, const std::string& version, const std::string& bytes) const {
        return Sign(SetupStatement(name, version, bytes));
    }
};

/// The update key the program uses while this lives: $VELTRANE_UPDATE_KEY, which outranks a key
/// built into the program (an empty text: no key at all); the variable's earlier value comes
/// back at the end.
class UpdateKeyVariable {
public:
    explicit UpdateKeyVariable(const std::string& key) {
        if (const char* value = std::getenv(kName)) saved_ = value;
        Set(key);
    }
    ~UpdateKeyVariable() {
        if (saved_) setenv(kName, saved_->c_str(), 1);
        else unsetenv(kName);
    }
    UpdateKeyVariable(const UpdateKeyVariable&) = delete;
    UpdateKeyVariable& operator=(const UpdateKeyVariable&) = delete;
    void Set(const std::string& key) { setenv(kName, key.c_str(), 1); }

private:
    static constexpr const char* kName = "VELTRANE_UPDATE_KEY";
    std::optional<std::string> saved_;
};
