// Signature verification and big-integer exponentiation beside their references (libsodium and
// OpenSSL), on the same inputs in the same run, five repetitions each. Prints the medians through
// the comparison table with the ratio ours / reference and its goal.

#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <sodium.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "io/crypto/big_integer.h"
#include "io/crypto/ed25519.h"

using namespace veltrane;

namespace {

// Times two signature verifiers and two modular exponentiations on inputs generated from fixed
// seeds and cached in function-local statics, so both members of a pair see equal data. The inputs
// exist before a timed loop starts. libsodium makes the keys and signatures, and both verifiers
// have to accept them. The exponentiation pair is compared for equal results before OpenSSL is
// timed. At the end main picks the medians by benchmark name.
struct SignedMessage {
    uint8_t publicKey[32];
    uint8_t signature[64];
    std::vector<uint8_t> message;
};

const std::vector<SignedMessage>& Signed() {
    static const std::vector<SignedMessage> all = [] {
        // sodium_init returns a negative value only on failure (1 means it was already
        // initialised), and it has to run before the other libsodium calls.
        if (sodium_init() < 0) std::abort();
        std::vector<SignedMessage> out(16);
        for (size_t i = 0; i < out.size(); ++i) {
            uint8_t seed[32], secret[64];
            for (int j = 0; j < 32; ++j) seed[j] = static_cast<uint8_t>(i * 31 + j);
            crypto_sign_seed_keypair(out[i].publicKey, secret, seed);
            // Lengths differ per message, from 64 bytes for i = 0 to 64 + 37 * 15 = 619 for the
            // last, so the verifiers hash both short and longer input.
            out[i].message.resize(64 + 37 * i);
            for (size_t j = 0; j < out[i].message.size(); ++j) out[i].message[j] = static_cast<uint8_t>(j ^ i);
            crypto_sign_detached(out[i].signature, nullptr, out[i].message.data(), out[i].message.size(), secret);
        }
        return out;
    }();
    return all;
}

void Ed25519Ours(benchmark::State& state) {
    const auto& all = Signed();
    size_t i = 0;
    for (auto _ : state) {
        const auto& s = all[i++ % all.size()];
        if (Ed25519Verifier(s.signature, s.message.data(), s.message.size(), s.publicKey) != 1) {
            // SkipWithError does not leave a range-for loop by itself, so the break ends the
            // timing at the first refusal.
            state.SkipWithError("valid signature refused");
            break;
        }
    }
}
BENCHMARK(Ed25519Ours)->Repetitions(5)->ReportAggregatesOnly(true);

void Ed25519Libsodium(benchmark::State& state) {
    const auto& all = Signed();
    size_t i = 0;
    for (auto _ : state) {
        const auto& s = all[i++ % all.size()];
        if (crypto_sign_verify_detached(s.signature, s.message.data(), s.message.size(), s.publicKey) != 0) {
            state.SkipWithError("valid signature refused");
            break;
        }
    }
}
BENCHMARK(Ed25519Libsodium)->Repetitions(5)->ReportAggregatesOnly(true);

// 2048-bit base, exponent and odd modulus, the same bytes for both sides.
struct PowInputs {
    YBigInteger base{64}, exponent{64}, modulus{64};
};

const PowInputs& Pow2048() {
    static const PowInputs inputs = [] {
        PowInputs in;
        uint64_t x = 0x9E3779B97F4A7C15ULL;
        auto next = [&x] {
            // A 64-bit xorshift step; the state must start non-zero, since zero would only produce
            // zeros. The low 32 bits become the next word.
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            return static_cast<uint32_t>(x);
        };
        for (int i = 0; i < 64; ++i) {
            in.base.Words()[i] = next();
            in.exponent.Words()[i] = next();
            in.modulus.Words()[i] = next();
        }
        // Words run from least to most significant, so bit 0 of word 0 makes the modulus odd and
        // the top bit of word 63 makes it exactly 2048 bits long.
        in.modulus.Words()[0] |= 1;
        in.modulus.Words()[63] |= 0x80000000u;
        // With its top bit cleared the base is below the modulus, so neither side starts by
        // reducing it.
        in.base.Words()[63] &= 0x7FFFFFFFu;
        return in;
    }();
    return inputs;
}

// Lays the words out as little-endian bytes, whatever the host's byte order: 0x80000001 becomes 01
// 00 00 80. The caller owns the result and frees it with BN_free.
BIGNUM* ToBignum(const YBigInteger& n) {
    std::vector<uint8_t> bytes(4 * n.Count());
    for (int i = 0; i < n.Count(); ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(n.Words()[i] >> (8 * b));
    return BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

void ModPowOurs(benchmark::State& state) {
    // A private copy keeps the cached inputs as generated, whatever the calls do with their
    // arguments.
    PowInputs in = Pow2048();
    YBigInteger result;
    for (auto _ : state) {
        result.ModPow(in.base, in.exponent, in.modulus);
        benchmark::DoNotOptimize(result.Words());
    }
}
BENCHMARK(ModPowOurs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void ModPowOpenSsl(benchmark::State& state) {
    const PowInputs& in = Pow2048();
    BIGNUM *base = ToBignum(in.base), *exponent = ToBignum(in.exponent), *modulus = ToBignum(in.modulus);
    BIGNUM* result = BN_new();
    BN_CTX* context = BN_CTX_new();
    // Same answer as ours, or the comparison means nothing.
    PowInputs copy = in;
    YBigInteger ours;
    ours.ModPow(copy.base, copy.exponent, copy.modulus);
    BN_mod_exp(result, base, exponent, modulus, context);
    BIGNUM* expected = ToBignum(ours);
    // An error set before the loop makes the loop run zero times, so a mismatch yields no timing.
    if (BN_cmp(result, expected) != 0) state.SkipWithError("results differ");
    BN_free(expected);
    for (auto _ : state) {
        BN_mod_exp(result, base, exponent, modulus, context);
        benchmark::DoNotOptimize(result);
    }
    BN_CTX_free(context);
    BN_free(result);
    BN_free(base);
    BN_free(exponent);
    BN_free(modulus);
}
BENCHMARK(ModPowOpenSsl)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// The lookup names contain the repetition count and the aggregate suffix: changing Repetitions(5)
// on a benchmark means changing "repeats:5" here too.
int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "crypto", "reference",
                  {{"Ed25519 verify / libsodium", "Ed25519Ours/repeats:5_median", "Ed25519Libsodium/repeats:5_median",
                    "-"},
                   {"ModPow 2048 / BN_mod_exp", "ModPowOurs/repeats:5_median", "ModPowOpenSsl/repeats:5_median", "3"}});
    return 0;
}
