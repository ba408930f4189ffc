#pragma once
// Unsigned multi-word integers with the arithmetic that RSA needs.

#include <cstdint>
#include <vector>

namespace veltrane::inline io {

/// An unsigned integer of `Count()` 32-bit words, least significant first; leading zero words are
/// allowed. Operations that take several integers first bring them to a common count by appending
/// zero words (their values do not change). One thread at a time.
class YBigInteger {
public:
    /// Modular multiplication, exponentiation and the primality test work in fixed scratch space
    /// up to this many words; the modular inverse up to kMaxInverseWords. Larger operands throw
    /// YException (code 2).
    static constexpr int32_t kMaxModularWords = 201;
    static constexpr int32_t kMaxInverseWords = 202;

    YBigInteger() = default;
    explicit YBigInteger(int32_t count) { Resize(count); }

    int32_t Count() const noexcept { return static_cast<int32_t>(words_.size()); }
    uint32_t* Words() noexcept { return words_.data(); }
    const uint32_t* Words() const noexcept { return words_.data(); }

    /// Keeps the low words; new words are zero.
    void Resize(int32_t count);
    /// Sets the value to `value`, keeping the count (at least one word).
    void Assign(uint32_t value);
    bool IsZero() const noexcept;
    /// Compares values, ignoring leading zero words.
    bool operator==(const YBigInteger& other) const noexcept;

    /// this = a * b; a and b get their common count n, the result has 2n words.
    void Multiply(YBigInteger& a, YBigInteger& b);
    /// A zero divisor gives quotient and remainder zero. A shorter dividend is brought to the
    /// divisor's count; quotient and remainder get the larger count of the two.
    static void DivMod(YBigInteger& quotient, YBigInteger& dividend, YBigInteger& divisor, YBigInteger& remainder);
    /// this = base ^ exponent mod modulus, all at the largest count among the three inputs.
    /// Throws YException (code 2) for a zero exponent or more than kMaxModularWords words.
    void ModPow(YBigInteger& base, YBigInteger& exponent, YBigInteger& modulus);
    /// this = a^-1 mod modulus when a and modulus are coprime (not checked: callers verify).
    /// Throws YException (code 2) beyond kMaxInverseWords words.
    void ModInverse(YBigInteger& a, YBigInteger& modulus);
    /// Replaces the value with a random probable prime of the current count, its two highest bits
    /// set, drawn from the system's random source. Throws YException "Big integer object has not
    /// been initialized." (code 0) for a count of 0.
    void RandomPrime(int32_t rounds);

private:
    std::vector<uint32_t> words_;
};

// Routines on word arrays of n words. Outputs must not overlap inputs unless said.

/// Long division; quotient and remainder get n words each. Returns 0, or -1 for a zero divisor
/// (quotient and remainder zero).
int32_t DivideWords(uint32_t* quotient, uint32_t* remainder, const uint32_t* dividend, int32_t n, const uint32_t* divisor,
                    int32_t divisorWords);
/// (high:low) / divisor for a divisor with its highest bit set. When high is not below the
/// divisor it is first reduced by it and 1 is returned, else 0; an unnormalised divisor gives -1
/// with quotient and remainder 0.
int32_t DivideTwoWords(uint32_t* quotient, uint32_t* remainder, uint32_t high, uint32_t low, uint32_t divisor);
/// result = a * b mod modulus; result may be a or b. Throws YException beyond kMaxModularWords.
void ModMulWords(uint32_t* result, const uint32_t* a, const uint32_t* b, const uint32_t* modulus, int32_t n);
/// result = base ^ exponent mod modulus; result may be base. Returns -1 for n = 0, else 0.
/// Throws YException for a zero exponent or beyond kMaxModularWords.
int32_t ModPowWords(uint32_t* result, const uint32_t* base, const uint32_t* exponent, const uint32_t* modulus, int32_t n);
/// Extended Euclid; throws YException beyond kMaxInverseWords.
void ModInverseWords(uint32_t* result, const uint32_t* a, const uint32_t* modulus, int32_t n);
/// Trial division by the odd primes 3 to 107 (which therefore count as not prime), then `rounds`
/// Miller-Rabin rounds with bases from the system's random source. Even numbers, 0 and 1 are not
/// prime. Throws YException beyond kMaxModularWords.
bool IsProbablePrime(const uint32_t* words, int32_t n, int32_t rounds);

}  // namespace veltrane::inline io
