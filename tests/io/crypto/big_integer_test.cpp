/*
 * Checks unsigned arithmetic on numbers held as 32-bit words, least significant word first,
 * against known answers and, for modular powers, against a slower second calculation. FromHex and
 * ToHex carry the operands and results between text and words. Some tests use YBigInteger, others
 * call the functions on bare word arrays beneath the same operations. Refusals come in two forms:
 * DivideWords, DivideTwoWords and ModPowWords return -1, while ModPow, ModInverse, RandomPrime and
 * IsProbablePrime throw YException.
 */
#include "io/crypto/big_integer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/exception.h"

using namespace veltrane;

namespace {

// Big-endian hexadecimal text to a number of at least `count` words, and back.
YBigInteger FromHex(std::string hex, int32_t count = 0) {
    if (hex.rfind("0x", 0) == 0) hex = hex.substr(2);
    // Eight digits fill a word, rounded up: the 9 digits of 123456789 need two words, 0x23456789
    // and 1. A larger count adds zero words at the top.
    YBigInteger n(std::max<int32_t>(count, static_cast<int32_t>((hex.size() + 7) / 8)));
    for (size_t i = 0; i < hex.size(); ++i) {
        // The last digit lands at bit 0 and each one before it four bits higher. Digits are merged
        // with OR, so the words have to start as zero.
        const size_t bit = 4 * (hex.size() - 1 - i);
        n.Words()[bit / 32] |= static_cast<uint32_t>(std::stoul(hex.substr(i, 1), nullptr, 16)) << (bit % 32);
    }
    return n;
}

std::string ToHex(const YBigInteger& n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Walks the four-bit digits from the top, eight to a word, and skips zeros until the first
    // other digit. Numbers of different word counts but equal value therefore give the same text,
    // and zero gives a single 0.
    for (int32_t i = n.Count() * 8 - 1; i >= 0; --i) {
        const uint32_t nibble = (n.Words()[i / 8] >> (4 * (i % 8))) & 15;
        if (!out.empty() || nibble != 0) out.push_back(digits[nibble]);
    }
    return out.empty() ? "0" : out;
}

}  // namespace

TEST(BigInteger, DivModMatchesKnownQuotientsAndRemainders) {
    // Expected values are written without leading zeros because ToHex drops them.
    struct Case {
        const char *dividend, *divisor, *quotient, *remainder;
    } cases[] = {
        // The first quotient estimate is one too large and the divisor must be added back.
        {"7fffffff800000000000000000000000", "800000000000000000000001", "fffffffe", "7fffffffffffffff00000002"},
        {"3d9c17211e20b8f6b0d549b6f03675a1600a35a099950d836f675cc81e74ef5e8e25d940ed904759531985d5d9dc9f81818e8"
         "11892f902bd23f0824128b2f330c5c7fd0a6a3a4506513270e269e0d37f2a74de452e6b438",
         "a1739263059f28c105d1fb17c2390c192cfd3ac94af0f21ddb66cad4a268d116ece1738f7d9",
         "61b07a6ba17fa12740744d0a24107fa8d51aee81ff9818e6310ecd82731ae3e93f1a32aa29189b9df7aef612b379805c1771",
         "8444c30a54462e7df0caa0dfc3bcd679d30ebe5389847f0a406da9dc38c7cd82bdf6280ce6f"},
        {"123456789abcdef0123", "fedcba9", "12492492e492", "48c56c1"},  // one-word divisor
        {"5", "123456789", "0", "5"},                                   // dividend below divisor
        {"123456789", "123456789", "1", "0"},
    };
    for (const Case& c : cases) {
        YBigInteger q, r, u = FromHex(c.dividend), v = FromHex(c.divisor);
        YBigInteger::DivMod(q, u, v, r);
        EXPECT_EQ(ToHex(q), c.quotient) << c.dividend;
        EXPECT_EQ(ToHex(r), c.remainder) << c.dividend;
        // The quotient is as wide as the wider operand even when its value is small: 5 divided by
        // 0x123456789 gives 0 in two words.
        EXPECT_EQ(q.Count(), std::max(u.Count(), v.Count()));
    }
}

TEST(BigInteger, DivisionByZeroReportsMinusOne) {
    // The outputs start as 9 so that the check below can tell cleared words from untouched ones.
    uint32_t dividend[3] = {1, 2, 3}, divisor[2] = {0, 0}, q[3] = {9, 9, 9}, r[3] = {9, 9, 9};
    EXPECT_EQ(DivideWords(q, r, dividend, 3, divisor, 2), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(q[i] | r[i], 0u);
}

TEST(BigInteger, DivideTwoWords) {
    uint32_t q = 7, r = 7;
    // The divisor must have its top bit set. 0x7FFFFFFF does not, so the call returns -1 and sets
    // both outputs to 0.
    EXPECT_EQ(DivideTwoWords(&q, &r, 1, 0, 0x7FFFFFFF), -1);  // not normalised
    EXPECT_EQ(q | r, 0u);
    EXPECT_EQ(DivideTwoWords(&q, &r, 0x12345678, 0x9ABCDEF0, 0x80000001), 0);
    // Multiplying back and adding the remainder must restore the two-word dividend, so no
    // precomputed quotient is needed.
    EXPECT_EQ((uint64_t{q} * 0x80000001 + r), 0x123456789ABCDEF0ULL);
    // The high word is not below the divisor, so the quotient needs 33 bits: 0x9000000000000005 /
    // 0x80000000 is 0x120000000, remainder 5. The return value 1 is the top bit and q holds the
    // low 32.
    EXPECT_EQ(DivideTwoWords(&q, &r, 0x90000000, 5, 0x80000000), 1);  // high reduced first
    EXPECT_EQ(q, 0x20000000u);
    EXPECT_EQ(r, 5u);
}

TEST(BigInteger, MultiplyGivesTwiceTheCommonCount) {
    YBigInteger a = FromHex("ffffffffffffffff"), b = FromHex("ffffffff"), p;
    p.Multiply(a, b);
    // b starts with one word and is widened to match a, so the call changes the size of its
    // operand though not its value. The product then has twice that common count.
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(p.Count(), 4);
    EXPECT_EQ(ToHex(p), "fffffffeffffffff00000001");
}

TEST(BigInteger, ModPowAndModInverse) {
    YBigInteger r, base = FromHex("4"), exponent = FromHex("d"), modulus = FromHex("1f1");
    r.ModPow(base, exponent, modulus);
    EXPECT_EQ(ToHex(r), "1bd");  // 4^13 mod 497 = 445

    base = FromHex(
        "63c4d745f557203301850c5a38fd547923a736994e3bf911a61dbe22e44158bae97ba94d0eda82f8f6d05584ef8aa3892276"
        "6581e27a1c08a6a63ec24ede6a4");
    exponent = FromHex(
        "ec66a78795e761d17731af10506bf2efc6f877186d76b07e881ed162ae2eb1547f15052434b9b5df9e7769b10f4205b4907a"
        "70c31012f037b64ce4228c38fb29");
    modulus = FromHex(
        "eb4cb2424a23d5962217beaddbc496cb8e81973e0becd7b03898d190f9ebdacc0cb1e29c658cda1495e60af593bd04cf0fd6"
        "30f1f29d0da9953f48f1a09f76b5");
    // r still holds the small result from above and must be resized and overwritten in full.
    r.ModPow(base, exponent, modulus);
    EXPECT_EQ(ToHex(r),
              "70846270157e67799c09c39641ad7cbf963ecb7b0c097d8c87e1a97fde48b44f9ebe6194f68373586e1b1fa1bfb951"
              "95f5713261362c34d4d7386c65496c976c");

    // An exponent of 1 still reduces a base above the modulus.
    base = FromHex("1f5");
    exponent = FromHex("1");
    modulus = FromHex("1f1");
    r.ModPow(base, exponent, modulus);
    // The base is 501 and the modulus 497, so the remainder is 4.
    EXPECT_EQ(ToHex(r), "4");

    // The modulus ends in the hex digit 0 and so is even. ModInverse has to cope with that, unlike
    // a method that works for odd moduli only.
    YBigInteger e = FromHex("10001"), phi = FromHex(
                                          "ebf46c697d2caf82eeeacbe226e875555790f82ec1d3fcff2a3af4d46b0a18e8830e07bc1e398f1"
                                          "012bd4acefaecbd389be4bcfc49b64a"
                                          "0872e6cc3ababced2057ee05cde00902c77ebff206867347214cdd2055930d6eaf14f4733f3e7d1"
                                          "bfbc7a2ea20b2f14c942e05319acb5c"
                                          "74273f98e2774cbd87ad5c90a9587403e430");
    YBigInteger inverse;
    inverse.ModInverse(e, phi);
    EXPECT_EQ(ToHex(inverse),
              "88bbb9df5f947798ee8ecddb9e24736a2336753bd342df87969757ad88e1ef113e70f0f688a55e4c382fcd9c2838ec6653a0b80b93"
              "43b99f2fc6a36f1d2bc2564dde372ad8bb200b2f5e580883fd65a8dc7bfff2d7269f8f821b2e75e5e66642ffab5ef5d7fc911e0595"
              "28ebc5112c9659fa64b2319c5b7591009bc21068f8e1");
    // The one-word e has been widened to the modulus's word count by the call.
    EXPECT_EQ(e.Count(), phi.Count());
}

// Odd moduli take Montgomery multiplication with 64-bit limbs and an exponent window; the
// answers must equal plain square-and-multiply over ModMulWords (a long division each step),
// across odd and even word counts, leading zero words, short exponents and unreduced bases.
TEST(BigInteger, ModPowMatchesSquareAndMultiply) {
    // words is the length of the arrays; the next two say how many low words of the modulus and
    // exponent are filled, the rest staying zero. {65, 63, 2, true} has a modulus with two leading
    // zero words, a two-word exponent and a base of 65 random words.
    struct Case {
        int32_t words, modulusWords, exponentWords;
        bool baseAboveModulus;
    };
    const Case cases[] = {{1, 1, 1, false},   {2, 1, 2, true},     {3, 3, 3, false},    {4, 3, 1, true},
                          {5, 5, 5, false},   {9, 8, 9, true},     {64, 64, 64, false}, {65, 63, 2, true},
                          {64, 64, 1, false}, {201, 201, 3, false}};
    // A fixed seed gives the same operands on every run, so a failure can be repeated. It must not
    // be zero, because shifts and XOR would then yield zero for ever.
    uint64_t seed = 0x2545F4914F6CDD1DULL;
    auto next = [&seed] {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return static_cast<uint32_t>(seed >> 16);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        std::vector<uint32_t> base(c.words), exponent(c.words, 0), modulus(c.words, 0), expected(c.words), out(c.words);
        for (uint32_t& w : base) w = next();
        for (int32_t i = 0; i < c.exponentWords; ++i) exponent[i] = next();
        for (int32_t i = 0; i < c.modulusWords; ++i) modulus[i] = next();
        // An odd modulus selects the Montgomery path that this loop is meant to compare.
        modulus[0] |= 1;
        // Sets some bit in the highest filled word, so the modulus really occupies modulusWords
        // words.
        modulus[c.modulusWords - 1] |= 1u << (next() & 31);
        // Clearing the base from the modulus's top word upwards puts it below the modulus, since
        // that word of the modulus is not zero.
        if (!c.baseAboveModulus) base[c.modulusWords - 1] = 0, std::fill(base.begin() + c.modulusWords, base.end(), 0u);
        // Keeps the exponent from being zero; otherwise the search for its top bit below would run
        // past the start of the array.
        exponent[0] |= 1;
        // square and multiply, from the top bit, over a reduced base
        std::vector<uint32_t> b(c.words), one(c.words, 0), q(c.words);
        one[0] = 1;
        // Multiplying by one reduces the base modulo the modulus, which matters when it starts out
        // larger.
        ModMulWords(b.data(), base.data(), one.data(), modulus.data(), c.words);
        // Starting from the base accounts for the top exponent bit, so the loop begins one bit
        // lower. For exponent 13, binary 1101, the power goes 1, 3, 6, 13.
        expected = b;
        int32_t top = c.words * 32 - 1;
        while (((exponent[top >> 5] >> (top & 31)) & 1) == 0) --top;
        for (int32_t bit = top - 1; bit >= 0; --bit) {
            // The output array is also both inputs, so ModMulWords has to finish reading its
            // operands before it overwrites them.
            ModMulWords(expected.data(), expected.data(), expected.data(), modulus.data(), c.words);
            if ((exponent[bit >> 5] >> (bit & 31)) & 1)
                ModMulWords(expected.data(), expected.data(), b.data(), modulus.data(), c.words);
        }
        ASSERT_EQ(ModPowWords(out.data(), base.data(), exponent.data(), modulus.data(), c.words), 0);
        EXPECT_EQ(out, expected);
    }
    // A modulus of 1 gives 0; an even modulus keeps the division path.
    uint32_t one[1] = {1}, seven[1] = {7}, out[1] = {99}, ten[1] = {10};
    // Any number leaves remainder 0 modulo 1. out starts at 99, so the zero has to be written.
    ModPowWords(out, seven, seven, one, 1);
    EXPECT_EQ(out[0], 0u);
    ModPowWords(out, seven, seven, ten, 1);
    EXPECT_EQ(out[0], 3u);  // 7^7 = 823543
}

TEST(BigInteger, UndefinedOperandsAreRefused) {
    YBigInteger r, base = FromHex("5"), zero = FromHex("0"), modulus = FromHex("1f1");
    EXPECT_THROW(r.ModPow(base, zero, modulus), YException);
    // The width decides here, not the value: the number is only 3, but it has one word more than
    // the limit.
    YBigInteger big(YBigInteger::kMaxModularWords + 1), one = FromHex("1");
    big.Words()[0] = 3;
    EXPECT_THROW(r.ModPow(big, one, modulus), YException);
    EXPECT_THROW(IsProbablePrime(big.Words(), big.Count(), 1), YException);
    YBigInteger huge(YBigInteger::kMaxInverseWords + 1);
    huge.Words()[0] = 3;
    EXPECT_THROW(r.ModInverse(huge, modulus), YException);
    // A word count of 0 is answered with -1 rather than an exception.
    uint32_t w[1] = {5}, out[1];
    EXPECT_EQ(ModPowWords(out, w, w, w, 0), -1);
}

TEST(BigInteger, ProbablePrimes) {
    // One bit from the leading 1 and 520 from the 130 digits make 521 bits. The string is a named
    // variable because the table keeps a pointer into it.
    const std::string kMersenne521 = "1" + std::string(130, 'f');  // 2^521 - 1
    struct Case {
        const char* hex;
        bool prime;
    } cases[] = {
        {"3", false},
        {"6b", false},  // 3 and 107 fall to the trial division
        {"1", false},
        {"0", false},
        {"fffffffe", false},
        {"6d", true},
        {"10001", true},                             // 109 and 65537: bases are drawn below the number
        {"7fffffffffffffffffffffffffffffff", true},  // 2^127 - 1
        // (2^61 - 1)(2^31 - 1): no small factor, composite
        {"fffffffdfffffff80000001", false},
        {kMersenne521.c_str(), true},
    };
    for (const Case& c : cases) {
        const YBigInteger n = FromHex(c.hex);
        EXPECT_EQ(IsProbablePrime(n.Words(), n.Count(), 20), c.prime) << c.hex;
    }
    // The 20 rounds above reject this same number. With 0 rounds nothing but small factors can
    // expose a composite, and it has none, so the answer is true.
    const YBigInteger composite = FromHex("fffffffdfffffff80000001");
    EXPECT_TRUE(IsProbablePrime(composite.Words(), composite.Count(), 0));  // no rounds: trial division only
}

TEST(BigInteger, RandomPrimeKeepsItsSizeAndTopBits) {
    // Has no words yet. RandomPrime takes its size from the object, so there is nothing to fill
    // and it throws.
    YBigInteger empty;
    try {
        empty.RandomPrime(5);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Big integer object has not been initialized."));
        EXPECT_EQ(e.Code(), 0);
    }
    YBigInteger p(8), q(8);
    p.RandomPrime(20);
    q.RandomPrime(20);
    EXPECT_EQ(p.Count(), 8);
    // With the top two bits set the number is at least 3/4 of 2^256. The product of two such
    // numbers is at least 9/16 of 2^512 and so always has the full 512 bits.
    EXPECT_EQ(p.Words()[7] & 0xC0000000u, 0xC0000000u);
    EXPECT_TRUE(IsProbablePrime(p.Words(), p.Count(), 20));
    EXPECT_FALSE(p == q);  // the system source does not repeat within a millisecond
}
