#include "io/crypto/big_integer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "core/base/exception.h"
#include "platform/secure_random.h"

namespace veltrane::inline io {

namespace {

constexpr int32_t kMaxModular = YBigInteger::kMaxModularWords;
constexpr int32_t kMaxInverse = YBigInteger::kMaxInverseWords;

void ThrowTooLarge() { throw YException("Number is too large for the modular arithmetic.", YException::kInvalidArgument); }

void CheckModularSize(int32_t n) {
    if (n > kMaxModular) ThrowTooLarge();
}

int32_t SignificantWords(const uint32_t* w, int32_t n) {
    while (n > 0 && w[n - 1] == 0) --n;
    return n;
}

bool IsZeroWords(const uint32_t* w, int32_t n) { return SignificantWords(w, n) == 0; }

// -1, 0 or 1 as a is below, equal to or above b (both n words).
int CompareWords(const uint32_t* a, const uint32_t* b, int32_t n) {
    for (int32_t i = n - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// out (na + nb words) = a * b; out must not overlap a or b.
void MultiplyWords(uint32_t* out, const uint32_t* a, int32_t na, const uint32_t* b, int32_t nb) {
    std::fill(out, out + na + nb, 0u);
    for (int32_t i = 0; i < na; ++i) {
        uint64_t carry = 0;
        const uint64_t ai = a[i];
        if (ai == 0) continue;
        for (int32_t j = 0; j < nb; ++j) {
            const uint64_t t = ai * b[j] + out[i + j] + carry;
            out[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        out[i + nb] = static_cast<uint32_t>(carry);
    }
}

// a -= b over n words; returns the borrow.
uint32_t SubtractWords(uint32_t* a, const uint32_t* b, int32_t n) {
    int64_t borrow = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t t = static_cast<int64_t>(a[i]) - b[i] - borrow;
        a[i] = static_cast<uint32_t>(t);
        borrow = t < 0 ? 1 : 0;
    }
    return static_cast<uint32_t>(borrow);
}

// a += b over n words; returns the carry.
uint32_t AddWords(uint32_t* a, const uint32_t* b, int32_t n) {
    uint64_t carry = 0;
    for (int32_t i = 0; i < n; ++i) {
        carry += static_cast<uint64_t>(a[i]) + b[i];
        a[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    return static_cast<uint32_t>(carry);
}

uint32_t RandomWord() {
    uint32_t value;
    if (!veltrane::platform::SecureRandomBytes(&value, sizeof value))
        throw YException("Could not draw random numbers from the system.", YException::kGeneral);
    return value;
}

// Word buffer on the stack for the usual sizes; larger divisions take the heap.
class Scratch {
public:
    explicit Scratch(int32_t words) {
        if (words > kStackWords) heap_ = std::make_unique<uint32_t[]>(words);
    }
    uint32_t* Data() { return heap_ ? heap_.get() : stack_; }

private:
    static constexpr int32_t kStackWords = 2 * kMaxInverse + 2;
    uint32_t stack_[kStackWords];
    std::unique_ptr<uint32_t[]> heap_;
};

// ---- Montgomery exponentiation (odd moduli) ----
//
// Numbers of L 64-bit limbs, least significant first, kept as x * R mod m with R = 2^(64 L), so
// that a modular product needs no division: MontgomeryMultiply gives a * b / R mod m. The
// exponent is read from the top in windows of kWindowBits bits over a table of the base's powers.

__extension__ typedef unsigned __int128 Wide;

constexpr int32_t kMaxLimbs = (kMaxModular + 1) / 2;
constexpr int kWindowBits = 5;

struct Montgomery {
    int32_t limbs = 0;
    uint64_t modulus[kMaxLimbs] = {};
    uint64_t inverse = 0;  // -modulus^-1 mod 2^64
};

void ToLimbs(uint64_t* out, const uint32_t* words, int32_t n, int32_t limbs) {
    for (int32_t i = 0; i < limbs; ++i) {
        const uint64_t lo = 2 * i < n ? words[2 * i] : 0, hi = 2 * i + 1 < n ? words[2 * i + 1] : 0;
        out[i] = lo | (hi << 32);
    }
}

// A three-word column sum for the product-scanning multiplication.
struct Column {
    Wide low = 0;
    uint64_t high = 0;
    void Add(Wide product) {
        low += product;
        high += low < product ? 1 : 0;
    }
    void Add(const Column& other) {
        low += other.low;
        high += other.high + (low < other.low ? 1 : 0);
    }
    void Double() {
        high = high << 1 | static_cast<uint64_t>(low >> 127);
        low <<= 1;
    }
    uint64_t Shift() {  // returns the lowest word and drops it
        const uint64_t word = static_cast<uint64_t>(low);
        low = (low >> 64) | (static_cast<Wide>(high) << 64);
        high = 0;
        return word;
    }
};

// out = t - m when t (L + 1 words, below 2m) is m or more, else t.
void ReduceOnce(uint64_t* out, const uint64_t* t, const Montgomery& m) {
    const int32_t L = m.limbs;
    bool subtract = t[L] != 0;
    if (!subtract) {
        subtract = true;
        for (int32_t j = L - 1; j >= 0; --j)
            if (t[j] != m.modulus[j]) {
                subtract = t[j] > m.modulus[j];
                break;
            }
    }
    if (subtract) {
        uint64_t borrow = 0;
        for (int32_t j = 0; j < L; ++j) {
            const Wide d = static_cast<Wide>(t[j]) - m.modulus[j] - borrow;
            out[j] = static_cast<uint64_t>(d);
            borrow = static_cast<uint64_t>(d >> 64) & 1;
        }
    } else {
        std::copy(t, t + L, out);
    }
}

// out = a * b / R mod m, below m; out may be a or b. a and b below m. Product scanning: each
// column of a * b + q * m is summed in registers, and q's words are found as the columns pass.
void MontgomeryMultiply(uint64_t* out, const uint64_t* a, const uint64_t* b, const Montgomery& m) {
    const int32_t L = m.limbs;
    uint64_t q[kMaxLimbs], t[kMaxLimbs + 1];
    Column column;
    for (int32_t i = 0; i < L; ++i) {
        for (int32_t j = 0; j < i; ++j) {
            column.Add(static_cast<Wide>(a[j]) * b[i - j]);
            column.Add(static_cast<Wide>(q[j]) * m.modulus[i - j]);
        }
        column.Add(static_cast<Wide>(a[i]) * b[0]);
        q[i] = static_cast<uint64_t>(column.low) * m.inverse;
        column.Add(static_cast<Wide>(q[i]) * m.modulus[0]);
        column.Shift();
    }
    for (int32_t i = L; i < 2 * L - 1; ++i) {
        for (int32_t j = i - L + 1; j < L; ++j) {
            column.Add(static_cast<Wide>(a[j]) * b[i - j]);
            column.Add(static_cast<Wide>(q[j]) * m.modulus[i - j]);
        }
        t[i - L] = column.Shift();
    }
    t[L - 1] = column.Shift();
    t[L] = column.Shift();
    ReduceOnce(out, t, m);
}

// out = a * a / R mod m: as MontgomeryMultiply, with each product of two different words of a
// taken once and doubled.
void MontgomerySquare(uint64_t* out, const uint64_t* a, const Montgomery& m) {
    const int32_t L = m.limbs;
    uint64_t q[kMaxLimbs], t[kMaxLimbs + 1];
    Column column;
    // The column's products a[j] * a[i - j] for j below i - j, doubled, and the square in the middle.
    auto addSquareColumn = [&](int32_t i, int32_t from) {
        Column pairs;
        const int32_t to = (i + 1) / 2;  // j < i - j
        for (int32_t j = from; j < to; ++j) pairs.Add(static_cast<Wide>(a[j]) * a[i - j]);
        pairs.Double();
        if ((i & 1) == 0) pairs.Add(static_cast<Wide>(a[i / 2]) * a[i / 2]);
        column.Add(pairs);
    };
    for (int32_t i = 0; i < L; ++i) {
        addSquareColumn(i, 0);
        for (int32_t j = 0; j < i; ++j) column.Add(static_cast<Wide>(q[j]) * m.modulus[i - j]);
        q[i] = static_cast<uint64_t>(column.low) * m.inverse;
        column.Add(static_cast<Wide>(q[i]) * m.modulus[0]);
        column.Shift();
    }
    for (int32_t i = L; i < 2 * L - 1; ++i) {
        addSquareColumn(i, i - L + 1);
        for (int32_t j = i - L + 1; j < L; ++j) column.Add(static_cast<Wide>(q[j]) * m.modulus[i - j]);
        t[i - L] = column.Shift();
    }
    t[L - 1] = column.Shift();
    t[L] = column.Shift();
    ReduceOnce(out, t, m);
}

// result (n words) = base ^ exponent mod modulus for an odd modulus of n words and a base below
// it; the exponent has ne significant words.
void MontgomeryPow(uint32_t* result, const uint32_t* base, const uint32_t* exponent, int32_t ne, const uint32_t* modulus,
                   int32_t n) {
    Montgomery m;
    const int32_t significant = SignificantWords(modulus, n);
    m.limbs = (significant + 1) / 2;
    const int32_t L = m.limbs;
    ToLimbs(m.modulus, modulus, significant, L);
    uint64_t x = m.modulus[0];  // Newton's iteration; an odd number is its own inverse mod 8
    for (int i = 0; i < 5; ++i) x *= 2 - m.modulus[0] * x;
    m.inverse = 0 - x;

    // R^2 mod m by one long division of 2^(128 L).
    const int32_t wide = 4 * L + 1;
    uint32_t power[4 * kMaxLimbs + 1] = {}, quotient[4 * kMaxLimbs + 1], remainder[4 * kMaxLimbs + 1];
    power[4 * L] = 1;
    DivideWords(quotient, remainder, power, wide, modulus, significant);
    uint64_t rr[kMaxLimbs], one[kMaxLimbs] = {};
    ToLimbs(rr, remainder, 2 * L, L);
    one[0] = 1;

    // table[k] = base^k in Montgomery form, k < 2^kWindowBits.
    constexpr int32_t kTable = 1 << kWindowBits;
    uint64_t table[kTable][kMaxLimbs];
    ToLimbs(table[1], base, significant, L);
    MontgomeryMultiply(table[1], table[1], rr, m);
    MontgomeryMultiply(table[0], one, rr, m);
    for (int32_t k = 2; k < kTable; ++k) MontgomeryMultiply(table[k], table[k - 1], table[1], m);

    auto bit = [exponent](int32_t i) { return (exponent[i >> 5] >> (i & 31)) & 1u; };
    const int32_t bits = (ne - 1) * 32 + 32 - std::countl_zero(exponent[ne - 1]);
    uint64_t acc[kMaxLimbs];
    // The top window is partial when the bit count is not a multiple of the window.
    int32_t position = bits - 1 - (bits - 1) % kWindowBits;
    uint32_t window = 0;
    for (int32_t i = bits - 1; i >= position; --i) window = window << 1 | bit(i);
    std::copy(table[window], table[window] + L, acc);
    while (position > 0) {
        position -= kWindowBits;
        window = 0;
        for (int32_t i = position + kWindowBits - 1; i >= position; --i) {
            MontgomerySquare(acc, acc, m);
            window = window << 1 | bit(i);
        }
        if (window != 0) MontgomeryMultiply(acc, acc, table[window], m);
    }
    MontgomeryMultiply(acc, acc, one, m);  // out of Montgomery form
    std::fill(result, result + n, 0u);
    for (int32_t i = 0; i < L; ++i) {
        if (2 * i < n) result[2 * i] = static_cast<uint32_t>(acc[i]);
        if (2 * i + 1 < n) result[2 * i + 1] = static_cast<uint32_t>(acc[i] >> 32);
    }
}

}  // namespace

// ---- word routines ----

int32_t DivideTwoWords(uint32_t* quotient, uint32_t* remainder, uint32_t high, uint32_t low, uint32_t divisor) {
    if ((divisor & 0x80000000u) == 0) {
        *quotient = 0;
        *remainder = 0;
        return -1;
    }
    int32_t result = 0;
    if (high >= divisor) {
        high -= divisor;
        result = 1;
    }
    const uint64_t num = (static_cast<uint64_t>(high) << 32) | low;
    *quotient = static_cast<uint32_t>(num / divisor);
    *remainder = static_cast<uint32_t>(num % divisor);
    return result;
}

int32_t DivideWords(uint32_t* quotient, uint32_t* remainder, const uint32_t* dividend, int32_t n, const uint32_t* divisor,
                    int32_t divisorWords) {
    if (n <= 0) return IsZeroWords(divisor, divisorWords) ? -1 : 0;
    std::fill(quotient, quotient + n, 0u);
    std::fill(remainder, remainder + n, 0u);
    const int32_t nu = SignificantWords(dividend, n);
    const int32_t nv = SignificantWords(divisor, divisorWords);
    if (nv == 0) return -1;
    if (nu < nv) {
        std::copy(dividend, dividend + n, remainder);
        return 0;
    }
    if (nv == 1) {
        const uint64_t v = divisor[0];
        uint64_t rem = 0;
        for (int32_t i = nu - 1; i >= 0; --i) {
            const uint64_t cur = (rem << 32) | dividend[i];
            quotient[i] = static_cast<uint32_t>(cur / v);
            rem = cur % v;
        }
        remainder[0] = static_cast<uint32_t>(rem);
        return 0;
    }
    // Knuth's algorithm D: normalise so the divisor's top bit is set, then estimate each quotient
    // word from the top words of the running remainder.
    Scratch unBuffer(nu + 1), vnBuffer(nv);
    uint32_t* un = unBuffer.Data();
    uint32_t* vn = vnBuffer.Data();
    const int s = std::countl_zero(divisor[nv - 1]);
    auto shifted = [s](uint32_t hi, uint32_t lo) { return s == 0 ? hi : (hi << s) | (lo >> (32 - s)); };
    for (int32_t i = nv - 1; i > 0; --i) vn[i] = shifted(divisor[i], divisor[i - 1]);
    vn[0] = divisor[0] << s;
    un[nu] = s == 0 ? 0 : dividend[nu - 1] >> (32 - s);
    for (int32_t i = nu - 1; i > 0; --i) un[i] = shifted(dividend[i], dividend[i - 1]);
    un[0] = dividend[0] << s;

    const uint64_t base = uint64_t{1} << 32;
    for (int32_t j = nu - nv; j >= 0; --j) {
        const uint64_t num = (static_cast<uint64_t>(un[j + nv]) << 32) | un[j + nv - 1];
        uint64_t qhat = num / vn[nv - 1];
        uint64_t rhat = num % vn[nv - 1];
        while (qhat >= base || qhat * vn[nv - 2] > ((rhat << 32) | un[j + nv - 2])) {
            --qhat;
            rhat += vn[nv - 1];
            if (rhat >= base) break;
        }
        int64_t k = 0, t;
        for (int32_t i = 0; i < nv; ++i) {
            const uint64_t p = qhat * vn[i];
            t = static_cast<int64_t>(un[i + j]) - k - static_cast<int64_t>(p & 0xFFFFFFFFu);
            un[i + j] = static_cast<uint32_t>(t);
            k = static_cast<int64_t>(p >> 32) - (t >> 32);
        }
        t = static_cast<int64_t>(un[j + nv]) - k;
        un[j + nv] = static_cast<uint32_t>(t);
        quotient[j] = static_cast<uint32_t>(qhat);
        if (t < 0) {  // the estimate was one too large: add the divisor back
            quotient[j] -= 1;
            uint64_t carry = 0;
            for (int32_t i = 0; i < nv; ++i) {
                carry += static_cast<uint64_t>(un[i + j]) + vn[i];
                un[i + j] = static_cast<uint32_t>(carry);
                carry >>= 32;
            }
            un[j + nv] += static_cast<uint32_t>(carry);
        }
    }
    for (int32_t i = 0; i < nv; ++i) remainder[i] = s == 0 ? un[i] : (un[i] >> s) | (un[i + 1] << (32 - s));
    return 0;
}

void ModMulWords(uint32_t* result, const uint32_t* a, const uint32_t* b, const uint32_t* modulus, int32_t n) {
    CheckModularSize(n);
    if (n <= 0) return;
    uint32_t product[2 * kMaxModular], quotient[2 * kMaxModular], remainder[2 * kMaxModular];
    MultiplyWords(product, a, n, b, n);
    DivideWords(quotient, remainder, product, 2 * n, modulus, n);
    std::copy(remainder, remainder + n, result);
}

int32_t ModPowWords(uint32_t* result, const uint32_t* base, const uint32_t* exponent, const uint32_t* modulus, int32_t n) {
    if (n <= 0) return -1;
    CheckModularSize(n);
    const int32_t ne = SignificantWords(exponent, n);
    if (ne == 0) throw YException("Exponent must not be zero.", YException::kInvalidArgument);
    // base mod modulus, so that an exponent of 1 gives a reduced result too
    uint32_t b[kMaxModular], quotient[kMaxModular], r[kMaxModular];
    DivideWords(quotient, b, base, n, modulus, n);
    if ((modulus[0] & 1) != 0) {  // odd: Montgomery multiplication
        MontgomeryPow(result, b, exponent, ne, modulus, n);
        return 0;
    }
    std::copy(b, b + n, r);
    const int top = 31 - std::countl_zero(exponent[ne - 1]);
    for (int32_t bit = (ne - 1) * 32 + top - 1; bit >= 0; --bit) {
        ModMulWords(r, r, r, modulus, n);
        if ((exponent[bit >> 5] >> (bit & 31)) & 1) ModMulWords(r, r, b, modulus, n);
    }
    std::copy(r, r + n, result);
    return 0;
}

void ModInverseWords(uint32_t* result, const uint32_t* a, const uint32_t* modulus, int32_t n) {
    if (n > kMaxInverse) ThrowTooLarge();
    if (n <= 0) return;
    uint32_t u[kMaxInverse], v[kMaxInverse], x0[kMaxInverse] = {}, x1[kMaxInverse] = {};
    uint32_t q[kMaxInverse], r[kMaxInverse], product[2 * kMaxInverse];
    std::copy(a, a + n, u);
    std::copy(modulus, modulus + n, v);
    x0[0] = 1;
    bool positive = true;
    // The coefficients alternate in sign, so their magnitudes are kept with one sign flag.
    while (!IsZeroWords(v, n)) {
        DivideWords(q, r, u, n, v, n);
        MultiplyWords(product, q, n, x1, n);
        AddWords(product, x0, n);  // x2 = x0 + q * x1, below the modulus
        std::copy(x1, x1 + n, x0);
        std::copy(product, product + n, x1);
        std::copy(v, v + n, u);
        std::copy(r, r + n, v);
        positive = !positive;
    }
    if (positive) {
        std::copy(x0, x0 + n, result);
    } else {
        std::copy(modulus, modulus + n, result);
        SubtractWords(result, x0, n);
    }
}

bool IsProbablePrime(const uint32_t* words, int32_t n, int32_t rounds) {
    if (n <= 0 || (words[0] & 1) == 0) return false;
    CheckModularSize(n);
    const int32_t significant = SignificantWords(words, n);
    if (significant == 1 && words[0] == 1) return false;
    static const uint32_t kSmallPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43, 47,
                                            53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};
    for (uint32_t p : kSmallPrimes) {
        uint64_t rem = 0;
        for (int32_t i = significant - 1; i >= 0; --i) rem = ((rem << 32) | words[i]) % p;
        if (rem == 0) return false;
    }
    if (rounds <= 0) return true;

    uint32_t minusOne[kMaxModular], d[kMaxModular], base[kMaxModular] = {}, x[kMaxModular];
    std::copy(words, words + n, minusOne);
    minusOne[0] -= 1;  // odd, so no borrow
    std::copy(minusOne, minusOne + n, d);
    int32_t s = 0;
    while ((d[0] & 1) == 0) {  // n - 1 = d * 2^s
        for (int32_t i = 0; i < n; ++i) d[i] = (d[i] >> 1) | (i + 1 < n ? d[i + 1] << 31 : 0);
        ++s;
    }
    uint32_t one[kMaxModular] = {};
    one[0] = 1;
    for (int32_t round = 0; round < rounds; ++round) {
        // A base from 2 to n - 2 (for a one-word number) or to 2^32 - 1.
        const uint32_t draw = RandomWord();
        base[0] = significant == 1 ? 2 + draw % (words[0] - 3) : 2 + draw % 0xFFFFFFFEu;
        ModPowWords(x, base, d, words, n);
        if (CompareWords(x, one, n) == 0 || CompareWords(x, minusOne, n) == 0) continue;
        bool passed = false;
        for (int32_t i = 1; i < s && !passed; ++i) {
            ModMulWords(x, x, x, words, n);
            if (CompareWords(x, minusOne, n) == 0) passed = true;
            else if (CompareWords(x, one, n) == 0) return false;
        }
        if (!passed) return false;
    }
    return true;
}

// ---- YBigInteger ----

void YBigInteger::Resize(int32_t count) { words_.resize(static_cast<size_t>(std::max(count, 0)), 0u); }

void YBigInteger::Assign(uint32_t value) {
    if (words_.empty()) words_.resize(1);
    std::fill(words_.begin(), words_.end(), 0u);
    words_[0] = value;
}

bool YBigInteger::IsZero() const noexcept { return IsZeroWords(words_.data(), Count()); }

bool YBigInteger::operator==(const YBigInteger& other) const noexcept {
    const int32_t a = SignificantWords(words_.data(), Count());
    return a == SignificantWords(other.words_.data(), other.Count()) &&
           std::equal(words_.begin(), words_.begin() + a, other.words_.begin());
}

void YBigInteger::Multiply(YBigInteger& a, YBigInteger& b) {
    const int32_t n = std::max(a.Count(), b.Count());
    a.Resize(n);
    b.Resize(n);
    std::vector<uint32_t> product(2 * static_cast<size_t>(n));
    if (n > 0) MultiplyWords(product.data(), a.Words(), n, b.Words(), n);
    words_ = std::move(product);
}

void YBigInteger::DivMod(YBigInteger& quotient, YBigInteger& dividend, YBigInteger& divisor, YBigInteger& remainder) {
    const int32_t n = std::max(dividend.Count(), divisor.Count());
    dividend.Resize(n);
    std::vector<uint32_t> q(n), r(n);
    DivideWords(q.data(), r.data(), dividend.Words(), n, divisor.Words(), divisor.Count());
    quotient.words_ = std::move(q);
    remainder.words_ = std::move(r);
}

void YBigInteger::ModPow(YBigInteger& base, YBigInteger& exponent, YBigInteger& modulus) {
    const int32_t n = std::max({base.Count(), exponent.Count(), modulus.Count()});
    CheckModularSize(n);
    base.Resize(n);
    exponent.Resize(n);
    modulus.Resize(n);
    std::vector<uint32_t> out(n);
    ModPowWords(out.data(), base.Words(), exponent.Words(), modulus.Words(), n);
    words_ = std::move(out);
}

void YBigInteger::ModInverse(YBigInteger& a, YBigInteger& modulus) {
    const int32_t n = std::max({a.Count(), modulus.Count(), Count()});
    if (n > kMaxInverse) ThrowTooLarge();
    a.Resize(n);
    modulus.Resize(n);
    std::vector<uint32_t> out(n);
    ModInverseWords(out.data(), a.Words(), modulus.Words(), n);
    words_ = std::move(out);
}

void YBigInteger::RandomPrime(int32_t rounds) {
    if (words_.empty()) throw YException("Big integer object has not been initialized.", YException::kGeneral);
    CheckModularSize(Count());
    if (!veltrane::platform::SecureRandomBytes(words_.data(), words_.size() * sizeof(uint32_t)))
        throw YException("Could not draw random numbers from the system.", YException::kGeneral);
    words_[0] |= 1;
    const uint32_t two[1] = {2};
    for (;;) {
        uint32_t carry = AddWords(words_.data(), two, 1);
        for (size_t i = 1; carry != 0 && i < words_.size(); ++i) carry = ++words_[i] == 0 ? 1 : 0;
        if (carry != 0) words_.push_back(1);
        words_.back() |= 0xC0000000u;
        if (IsProbablePrime(words_.data(), Count(), rounds)) return;
    }
}

}  // namespace veltrane::inline io
