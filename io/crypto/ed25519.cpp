/*
 * Checks Ed25519 signatures by computing the point [S]B - [h]A and comparing its encoding with the
 * R half of the signature. Ed25519Verifier decodes and vets the inputs, hashes R, key and message,
 * reduces the digest modulo the group order L and runs one combined scalar multiplication.
 * Doublings and additions yield completed points, which ToP2 converts for a following doubling and
 * ToP3 for a following addition. Field limbs may grow a little past 51 bits between steps;
 * FeToBytes produces the unique reduced value. The curve constants are computed on first use and
 * only read afterwards.
 */
#include "io/crypto/ed25519.h"

#include <cstring>

#include "io/crypto/sha512.h"

// Field elements modulo p = 2^255 - 19 are five 51-bit limbs; products are gathered in 128-bit
// integers. Points use the extended twisted Edwards coordinates of the curve -x^2 + y^2 =
// 1 + d x^2 y^2, with completed, cached and affine ("precomp") forms for the addition formulas.

namespace veltrane::inline io {

namespace {

using U128 = unsigned __int128;

constexpr uint64_t kMask51 = (uint64_t{1} << 51) - 1;

// The value is the sum of v[i] * 2^(51 * i). One value can have several limb patterns, so elements
// must not be compared limb by limb.
struct Fe {
    uint64_t v[5];
};

// Limbs of 4p, added before a subtraction so that no limb goes negative.
constexpr uint64_t kFourP0 = 0x1FFFFFFFFFFFB4ULL;
// This is 4 * (2^51 - 1), and limb 0 uses 4 * (2^51 - 19). A subtrahend limb must not exceed
// these, which sets its limit near 2^53.
constexpr uint64_t kFourPn = 0x1FFFFFFFFFFFFCULL;

inline Fe FeSmall(uint64_t n) { return Fe{{n, 0, 0, 0, 0}}; }

// A carry out of limb 4 stands for 2^255, which is 19 modulo p, so it returns to limb 0 times 19.
// Limb 0 may end slightly above 51 bits, and the value may still be p or more.
inline void FeCarry(Fe& h) {
    uint64_t c;
    c = h.v[0] >> 51;
    h.v[0] &= kMask51;
    h.v[1] += c;
    c = h.v[1] >> 51;
    h.v[1] &= kMask51;
    h.v[2] += c;
    c = h.v[2] >> 51;
    h.v[2] &= kMask51;
    h.v[3] += c;
    c = h.v[3] >> 51;
    h.v[3] &= kMask51;
    h.v[4] += c;
    c = h.v[4] >> 51;
    h.v[4] &= kMask51;
    h.v[0] += 19 * c;
}

// Sums are left uncarried: 51-bit operands give 52-bit limbs, which FeMul, FeSq and FeSub can
// take.
inline Fe FeAdd(const Fe& f, const Fe& g) {
    Fe h;
    for (int i = 0; i < 5; ++i) h.v[i] = f.v[i] + g.v[i];
    return h;
}

inline Fe FeSub(const Fe& f, const Fe& g) {
    Fe h;
    h.v[0] = f.v[0] + kFourP0 - g.v[0];
    for (int i = 1; i < 5; ++i) h.v[i] = f.v[i] + kFourPn - g.v[i];
    FeCarry(h);
    return h;
}

inline Fe FeNeg(const Fe& f) { return FeSub(FeSmall(0), f); }

// The carry out of t4 wraps to t0 times 19; what then spills from t0 goes to limb 1, which may
// stay slightly above 51 bits.
inline Fe FeReduceWide(U128 t0, U128 t1, U128 t2, U128 t3, U128 t4) {
    t1 += t0 >> 51;
    t2 += t1 >> 51;
    t3 += t2 >> 51;
    t4 += t3 >> 51;
    t0 = (t0 & kMask51) + (t4 >> 51) * 19;
    Fe h;
    h.v[1] = static_cast<uint64_t>(t1 & kMask51) + static_cast<uint64_t>(t0 >> 51);
    h.v[0] = static_cast<uint64_t>(t0 & kMask51);
    h.v[2] = static_cast<uint64_t>(t2 & kMask51);
    h.v[3] = static_cast<uint64_t>(t3 & kMask51);
    h.v[4] = static_cast<uint64_t>(t4 & kMask51);
    return h;
}

// Limb pairs whose indexes add up to 5 or more wrap around with factor 19: f1 * g4 has weight
// 2^(51 + 204) = 2^255, so it enters t0 as 19 * f1 * g4.
Fe FeMul(const Fe& f, const Fe& g) {
    const uint64_t f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
    const uint64_t g0 = g.v[0], g1 = g.v[1], g2 = g.v[2], g3 = g.v[3], g4 = g.v[4];
    const uint64_t g1n = 19 * g1, g2n = 19 * g2, g3n = 19 * g3, g4n = 19 * g4;
    const U128 t0 = (U128)f0 * g0 + (U128)f1 * g4n + (U128)f2 * g3n + (U128)f3 * g2n + (U128)f4 * g1n;
    const U128 t1 = (U128)f0 * g1 + (U128)f1 * g0 + (U128)f2 * g4n + (U128)f3 * g3n + (U128)f4 * g2n;
    const U128 t2 = (U128)f0 * g2 + (U128)f1 * g1 + (U128)f2 * g0 + (U128)f3 * g4n + (U128)f4 * g3n;
    const U128 t3 = (U128)f0 * g3 + (U128)f1 * g2 + (U128)f2 * g1 + (U128)f3 * g0 + (U128)f4 * g4n;
    const U128 t4 = (U128)f0 * g4 + (U128)f1 * g3 + (U128)f2 * g2 + (U128)f3 * g1 + (U128)f4 * g0;
    return FeReduceWide(t0, t1, t2, t3, t4);
}

// The columns are those of FeMul(f, f), with equal cross products computed once and doubled: f1 *
// g4 and f4 * g1 become f1 * 38 * f4.
Fe FeSq(const Fe& f) {
    const uint64_t f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
    const uint64_t f0d = 2 * f0, f1d = 2 * f1;
    const uint64_t f3n = 19 * f3, f4n = 19 * f4, f3n2 = 2 * f3n, f4n2 = 2 * f4n;
    const U128 t0 = (U128)f0 * f0 + (U128)f1 * f4n2 + (U128)f2 * f3n2;
    const U128 t1 = (U128)f0d * f1 + (U128)f2 * f4n2 + (U128)f3 * f3n;
    const U128 t2 = (U128)f0d * f2 + (U128)f1 * f1 + (U128)f3 * f4n2;
    const U128 t3 = (U128)f0d * f3 + (U128)f1d * f2 + (U128)f4 * f4n;
    const U128 t4 = (U128)f0d * f4 + (U128)f1d * f3 + (U128)f2 * f2;
    return FeReduceWide(t0, t1, t2, t3, t4);
}

Fe FeSqTimes(Fe f, int n) {
    while (n-- > 0) f = FeSq(f);
    return f;
}

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

inline void Store64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

// The top bit (the sign of x in a point encoding) is ignored.
Fe FeFromBytes(const uint8_t s[32]) {
    Fe h;
    h.v[0] = Load64(s) & kMask51;
    // Limb 1 starts at bit 51, which is bit 3 of byte 6, hence the shift.
    h.v[1] = (Load64(s + 6) >> 3) & kMask51;
    h.v[2] = (Load64(s + 12) >> 6) & kMask51;
    h.v[3] = (Load64(s + 19) >> 1) & kMask51;
    // Limb 4 starts at bit 204, in byte 25, but an 8-byte load there would run past the 32 bytes.
    // Loading from byte 24 stays inside, and the mask drops bit 255.
    h.v[4] = (Load64(s + 24) >> 12) & kMask51;
    return h;
}

// The canonical encoding: the value fully reduced below p.
void FeToBytes(uint8_t s[32], Fe h) {
    // The first pass can leave limb 0 above 51 bits, so a second one follows. The value is then
    // below 2^255, and at most one p has to come off.
    FeCarry(h);
    FeCarry(h);
    // Adding 19 carries past 2^255 exactly when h >= p. For h = p, limb 0 is 2^51 - 19, so q is 1
    // through all limbs, and adding 19 and dropping 2^255 leaves 0.
    uint64_t q = (h.v[0] + 19) >> 51;
    q = (h.v[1] + q) >> 51;
    q = (h.v[2] + q) >> 51;
    q = (h.v[3] + q) >> 51;
    q = (h.v[4] + q) >> 51;  // 1 exactly when h >= p
    h.v[0] += 19 * q;
    h.v[1] += h.v[0] >> 51;
    h.v[0] &= kMask51;
    h.v[2] += h.v[1] >> 51;
    h.v[1] &= kMask51;
    h.v[3] += h.v[2] >> 51;
    h.v[2] &= kMask51;
    h.v[4] += h.v[3] >> 51;
    h.v[3] &= kMask51;
    h.v[4] &= kMask51;  // drops 2^255
    Store64(s, h.v[0] | (h.v[1] << 51));
    Store64(s + 8, (h.v[1] >> 13) | (h.v[2] << 38));
    Store64(s + 16, (h.v[2] >> 26) | (h.v[3] << 25));
    Store64(s + 24, (h.v[3] >> 39) | (h.v[4] << 12));
}

// Tests the canonical bytes, because zero may also be held as a multiple of p.
bool FeIsZero(const Fe& f) {
    uint8_t s[32];
    FeToBytes(s, f);
    uint8_t any = 0;
    for (uint8_t b : s) any |= b;
    return any == 0;
}

bool FeIsNegative(const Fe& f) {
    uint8_t s[32];
    FeToBytes(s, f);
    return (s[0] & 1) != 0;
}

// z^(2^250 - 1), the common stem of the inversion and the square-root exponent; also gives z^11.
Fe FePow2250(const Fe& z, Fe& z11) {
    // Squaring z^(2^n - 1) m times and multiplying by z^(2^m - 1) gives z^(2^(n+m) - 1). For n = m
    // = 5 the exponent is 31 * 32 + 31 = 1023 = 2^10 - 1. The start is 22 + 9 = 31.
    const Fe z2 = FeSq(z);
    const Fe z9 = FeMul(FeSqTimes(z2, 2), z);
    z11 = FeMul(z9, z2);
    const Fe z5 = FeMul(FeSq(z11), z9);              // 2^5 - 1
    const Fe z10 = FeMul(FeSqTimes(z5, 5), z5);      // 2^10 - 1
    const Fe z20 = FeMul(FeSqTimes(z10, 10), z10);   // 2^20 - 1
    const Fe z40 = FeMul(FeSqTimes(z20, 20), z20);   // 2^40 - 1
    const Fe z50 = FeMul(FeSqTimes(z40, 10), z10);   // 2^50 - 1
    const Fe z100 = FeMul(FeSqTimes(z50, 50), z50);  // 2^100 - 1
    const Fe z200 = FeMul(FeSqTimes(z100, 100), z100);
    return FeMul(FeSqTimes(z200, 50), z50);  // 2^250 - 1
}

// Five squarings turn the exponent 2^250 - 1 into 2^255 - 32, and z^11 makes it 2^255 - 21. Zero
// gives zero.
Fe FeInvert(const Fe& z) {  // z^(p - 2) = z^(2^255 - 21)
    Fe z11;
    const Fe t = FePow2250(z, z11);
    return FeMul(FeSqTimes(t, 5), z11);
}

Fe FePow22523(const Fe& z) {  // z^((p - 5) / 8) = z^(2^252 - 3)
    Fe z11;
    const Fe t = FePow2250(z, z11);
    return FeMul(FeSqTimes(t, 2), z);
}

// ---- group elements ----

struct GeP2 {
    Fe X, Y, Z;
};  // x = X/Z, y = Y/Z
struct GeP3 {
    Fe X, Y, Z, T;
};  // extended: also xy = T/Z
struct GeP1P1 {
    Fe X, Y, Z, T;
};  // completed: x = X/Z, y = Y/T
// Holds y + x, y - x and 2dxy of an affine point; Z = 1 is implied, which saves AddPrecomp a
// product.
struct GePrecomp {
    Fe yPlusX, yMinusX, xy2d;
};
// Keeps Z, so building it from an extended point needs no inversion.
struct GeCached {
    Fe yPlusX, yMinusX, Z, T2d;
};

struct Constants {
    Fe d, d2, sqrtM1;
    GePrecomp baseOdd[8];  // B, 3B, 5B, ... 15B
};

const Constants& Curve();

GeP2 ToP2(const GeP1P1& p) { return {FeMul(p.X, p.T), FeMul(p.Y, p.Z), FeMul(p.Z, p.T)}; }

GeP3 ToP3(const GeP1P1& p) { return {FeMul(p.X, p.T), FeMul(p.Y, p.Z), FeMul(p.Z, p.T), FeMul(p.X, p.Y)}; }

// X becomes 2XY, computed as (X + Y)^2 - (X^2 + Y^2). The input's T is not read, so runs of
// doublings can stay in the cheaper GeP2 form.
GeP1P1 Double(const GeP2& p) {
    const Fe xx = FeSq(p.X);
    const Fe yy = FeSq(p.Y);
    const Fe zz = FeSq(p.Z);
    const Fe b = FeAdd(zz, zz);
    const Fe aa = FeSq(FeAdd(p.X, p.Y));
    GeP1P1 r;
    r.Y = FeAdd(yy, xx);
    r.Z = FeSub(yy, xx);
    r.X = FeSub(aa, r.Y);
    r.T = FeSub(b, r.Z);
    return r;
}

GeP1P1 Double(const GeP3& p) { return Double(GeP2{p.X, p.Y, p.Z}); }

GeCached ToCached(const GeP3& p, const Fe& d2) { return {FeAdd(p.Y, p.X), FeSub(p.Y, p.X), p.Z, FeMul(p.T, d2)}; }

// p + q when negate is false, p - q when it is true.
GeP1P1 AddCached(const GeP3& p, const GeCached& q, bool negate) {
    const Fe sum = FeAdd(p.Y, p.X);
    const Fe dif = FeSub(p.Y, p.X);
    // Negating q flips its x, which swaps y + x with y - x and changes the sign of T2d; that sign
    // is why r.Z and r.T exchange formulas below.
    const Fe a = FeMul(dif, negate ? q.yPlusX : q.yMinusX);
    const Fe b = FeMul(sum, negate ? q.yMinusX : q.yPlusX);
    const Fe c = FeMul(q.T2d, p.T);
    const Fe zz = FeMul(p.Z, q.Z);
    const Fe d = FeAdd(zz, zz);
    GeP1P1 r;
    r.X = FeSub(b, a);
    r.Y = FeAdd(b, a);
    r.Z = negate ? FeSub(d, c) : FeAdd(d, c);
    r.T = negate ? FeAdd(d, c) : FeSub(d, c);
    return r;
}

GeP1P1 AddPrecomp(const GeP3& p, const GePrecomp& q, bool negate) {
    const Fe sum = FeAdd(p.Y, p.X);
    const Fe dif = FeSub(p.Y, p.X);
    const Fe a = FeMul(dif, negate ? q.yPlusX : q.yMinusX);
    const Fe b = FeMul(sum, negate ? q.yMinusX : q.yPlusX);
    const Fe c = FeMul(q.xy2d, p.T);
    const Fe d = FeAdd(p.Z, p.Z);
    GeP1P1 r;
    r.X = FeSub(b, a);
    r.Y = FeAdd(b, a);
    r.Z = negate ? FeSub(d, c) : FeAdd(d, c);
    r.T = negate ? FeAdd(d, c) : FeSub(d, c);
    return r;
}

// The 255 low bits of s encode y, below p; the top bit is the sign of x.
bool IsCanonicalY(const uint8_t s[32]) {
    // p is stored as 0xED, thirty bytes 0xFF and 0x7F, so y can reach p only if the upper 31 bytes
    // match that pattern.
    if ((s[31] & 0x7F) != 0x7F) return true;
    for (int i = 30; i > 0; --i)
        if (s[i] != 0xFF) return true;
    // 0xEC here means p - 1 and passes; 0xED means p, a second encoding of 0.
    return s[0] < 0xED;
}

// Only canonical encodings decode: y below p, and no sign bit on x = 0.
bool DecodePoint(GeP3& h, const uint8_t s[32], const Constants& k) {
    // When the result is false, h may be partly filled and must not be used.
    if (!IsCanonicalY(s)) return false;
    h.Y = FeFromBytes(s);
    h.Z = FeSmall(1);
    const Fe yy = FeSq(h.Y);
    const Fe u = FeSub(yy, h.Z);              // y^2 - 1
    const Fe v = FeAdd(FeMul(yy, k.d), h.Z);  // d y^2 + 1
    const Fe v3 = FeMul(FeSq(v), v);
    const Fe uv7 = FeMul(FeMul(FeSq(v3), v), u);
    // Computes u v^3 (u v^7)^((p - 5) / 8), which avoids an inversion. If v x^2 is then -u, a
    // factor sqrt(-1) corrects the root; if it is neither u nor -u, no point has this y.
    Fe x = FeMul(FeMul(FePow22523(uv7), v3), u);  // candidate root of u / v
    const Fe vxx = FeMul(FeSq(x), v);
    if (!FeIsZero(FeSub(vxx, u))) {
        if (!FeIsZero(FeAdd(vxx, u))) return false;
        x = FeMul(x, k.sqrtM1);
    }
    const bool sign = (s[31] >> 7) != 0;
    if (FeIsZero(x) && sign) return false;
    // The roots x and p - x differ in parity because p is odd, so the sign bit selects one.
    if (FeIsNegative(x) != sign) x = FeNeg(x);
    FeCarry(x);
    h.X = x;
    h.T = FeMul(x, h.Y);
    return true;
}

// True for the eight points whose order divides 8, the identity among them: [8]P is the identity.
// Under such a key [h]A takes at most eight values whatever the message.
bool HasSmallOrder(const GeP3& point) {
    GeP2 p{point.X, point.Y, point.Z};
    for (int i = 0; i < 3; ++i) p = ToP2(Double(p));
    // The identity (0, 1) is X = 0 and Y = Z in projective form, so no inversion is needed.
    return FeIsZero(p.X) && FeIsZero(FeSub(p.Y, p.Z));
}

void EncodePoint(uint8_t s[32], const GeP2& p) {
    const Fe zInv = FeInvert(p.Z);
    const Fe x = FeMul(p.X, zInv);
    const Fe y = FeMul(p.Y, zInv);
    FeToBytes(s, y);
    // FeToBytes leaves bit 255 clear, so the XOR sets it for odd x.
    s[31] ^= static_cast<uint8_t>(FeIsNegative(x) ? 0x80 : 0);
}

GePrecomp ToPrecomp(const GeP3& p, const Fe& d2) {
    const Fe zInv = FeInvert(p.Z);
    const Fe x = FeMul(p.X, zInv);
    const Fe y = FeMul(p.Y, zInv);
    GePrecomp r{FeAdd(y, x), FeSub(y, x), FeMul(FeMul(x, y), d2)};
    FeCarry(r.yPlusX);
    return r;
}

// Square-and-multiply from the top bit of a little-endian exponent; leading zero bits only square
// 1.
Fe FePowBytes(const Fe& base, const uint8_t exponent[32]) {
    Fe r = FeSmall(1);
    for (int bit = 255; bit >= 0; --bit) {
        r = FeSq(r);
        if ((exponent[bit >> 3] >> (bit & 7)) & 1) r = FeMul(r, base);
    }
    return r;
}

// The order matters: DecodePoint reads d and sqrtM1, and the table needs d2. k is passed as an
// argument because calling Curve() from here would re-enter the initialisation of its static.
Constants MakeConstants() {
    Constants k;
    k.d = FeNeg(FeMul(FeSmall(121665), FeInvert(FeSmall(121666))));
    k.d2 = FeAdd(k.d, k.d);
    FeCarry(k.d2);
    uint8_t quarter[32];  // (p - 1) / 4 = 2^253 - 5
    std::memset(quarter, 0xFF, sizeof quarter);
    quarter[0] = 0xFB;
    quarter[31] = 0x1F;
    // p is 5 modulo 8, so 2 is not a square and 2^((p - 1) / 2) = -1; half that exponent gives a
    // square root of -1.
    k.sqrtM1 = FePowBytes(FeSmall(2), quarter);
    uint8_t baseBytes[32];  // y = 4/5, x even
    std::memset(baseBytes, 0x66, sizeof baseBytes);
    baseBytes[0] = 0x58;
    GeP3 base;
    DecodePoint(base, baseBytes, k);
    const GeP3 twice = ToP3(Double(base));
    const GeCached twiceCached = ToCached(twice, k.d2);
    GeP3 odd = base;
    for (int i = 0; i < 8; ++i) {
        // Entry i holds (2i + 1)B, as odd advances by 2B each turn.
        k.baseOdd[i] = ToPrecomp(odd, k.d2);
        odd = ToP3(AddCached(odd, twiceCached, false));
    }
    return k;
}

const Constants& Curve() {
    // The language runs this initialiser once, even when several threads arrive together.
    static const Constants constants = MakeConstants();
    return constants;
}

// ---- scalars modulo L = 2^252 + c ----

constexpr uint64_t kL[4] = {0x5812631A5CF5D3EDULL, 0x14DEF9DEA2F79CD6ULL, 0, 0x1000000000000000ULL};

// Compares from the most significant word down; s equal to L falls through and is refused.
bool IsScalarBelowL(const uint8_t s[32]) {
    for (int w = 3; w >= 0; --w) {
        const uint64_t v = Load64(s + 8 * w);
        if (v != kL[w]) return v < kL[w];
    }
    return false;
}

// out takes na + nb words and must not overlap a or b, since it is cleared before they are read.
void MulWords(uint64_t* out, const uint64_t* a, int na, const uint64_t* b, int nb) {
    std::memset(out, 0, sizeof(uint64_t) * (na + nb));
    for (int i = 0; i < na; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < nb; ++j) {
            // The sum fits 128 bits even at its largest: (2^64 - 1)^2 + 2 * (2^64 - 1) = 2^128 -
            // 1.
            const U128 t = (U128)a[i] * b[j] + out[i + j] + carry;
            out[i + j] = static_cast<uint64_t>(t);
            carry = static_cast<uint64_t>(t >> 64);
        }
        out[i + nb] = carry;
    }
}

// Splits x (n words) at bit 252: low gets 4 words, high gets n - 3 words.
void Split252(const uint64_t* x, int n, uint64_t low[4], uint64_t* high) {
    std::memcpy(low, x, 4 * sizeof(uint64_t));
    // Bit 252 is bit 60 of word 3. Each high word joins the top 4 bits of one word to the low 60
    // of the next, and the last has no next word to read.
    low[3] &= (uint64_t{1} << 60) - 1;
    for (int j = 0; j + 3 < n; ++j) high[j] = (x[3 + j] >> 60) | (j + 4 < n ? x[4 + j] << 4 : 0);
}

// acc (5 words) += sign * v (5 words), modulo 2^320.
void AddWords5(uint64_t acc[5], const uint64_t v[5], bool subtract) {
    // Subtraction adds the complement of v plus 1, and that 1 enters as the first carry.
    U128 carry = subtract ? 1 : 0;
    for (int i = 0; i < 5; ++i) {
        carry += (U128)acc[i] + (subtract ? ~v[i] : v[i]);
        acc[i] = static_cast<uint64_t>(carry);
        carry >>= 64;
    }
}

// 2^252 = -c (mod L) folds the 512-bit digest down in three steps:
// x = lo1 + 2^252 hi1 = lo1 - c hi1 = lo1 - lo2 + c hi2 = lo1 - lo2 + lo3 - c hi3.
void ReduceScalar(uint8_t out[32], const uint8_t in[64]) {
    const uint64_t c[2] = {kL[0], kL[1]};
    uint64_t x[8];
    for (int i = 0; i < 8; ++i) x[i] = Load64(in + 8 * i);
    // c has 125 bits, so hi1, hi2 and hi3 shrink from 260 to at most 133 and 6 bits. The lo arrays
    // have a fifth word, kept zero, because AddWords5 reads five.
    uint64_t lo1[5] = {}, hi1[5], t1[7], lo2[5] = {}, hi2[4], t2[6], lo3[5] = {}, hi3[3], t3[5];
    Split252(x, 8, lo1, hi1);
    MulWords(t1, hi1, 5, c, 2);
    Split252(t1, 7, lo2, hi2);
    MulWords(t2, hi2, 4, c, 2);
    Split252(t2, 6, lo3, hi3);
    MulWords(t3, hi3, 3, c, 2);
    const uint64_t twoL[5] = {kL[0] << 1, (kL[1] << 1) | (kL[0] >> 63), 0, kL[3] << 1, 0};
    uint64_t acc[5] = {};
    // Starting from 2L keeps the total positive, as lo2 is below 2^252 and t3 below 2^131.
    AddWords5(acc, twoL, false);
    AddWords5(acc, lo1, false);
    AddWords5(acc, lo3, false);
    AddWords5(acc, lo2, true);
    AddWords5(acc, t3, true);
    const uint64_t l5[5] = {kL[0], kL[1], kL[2], kL[3], 0};
    // The total is below 4L, so at most three subtractions are needed. A total equal to L leaves
    // below false and becomes 0.
    for (;;) {
        bool below = false;
        for (int w = 4; w >= 0; --w) {
            if (acc[w] != l5[w]) {
                below = acc[w] < l5[w];
                break;
            }
        }
        if (below) break;
        AddWords5(acc, l5, true);
    }
    for (int i = 0; i < 4; ++i) Store64(out + 8 * i, acc[i]);
}

// Signed sliding window: odd digits in -15..15, at most one non-zero digit in any 5 positions.
void Slide(int8_t r[256], const uint8_t a[32]) {
    for (int i = 0; i < 256; ++i) r[i] = static_cast<int8_t>((a[i >> 3] >> (i & 7)) & 1);
    for (int i = 0; i < 256; ++i) {
        if (r[i] == 0) continue;
        // Folds later bits into the digit at i while it stays in range: for 7 the digit grows 1,
        // 3, 7 and the two higher bits become 0.
        for (int b = 1; b <= 6 && i + b < 256; ++b) {
            if (r[i + b] == 0) continue;
            if (r[i] + (r[i + b] << b) <= 15) {
                r[i] = static_cast<int8_t>(r[i] + (r[i + b] << b));
                r[i + b] = 0;
            } else if (r[i] - (r[i + b] << b) >= -15) {
                r[i] = static_cast<int8_t>(r[i] - (r[i + b] << b));
                // Taking 2^b off instead of adding it is made good by a carry through the run of
                // ones: 31 becomes -1 at position 0 and 1 at position 5. Both scalars are below
                // 2^253, so the carry finds a zero before the end.
                for (int k = i + b; k < 256; ++k) {
                    if (r[k] == 0) {
                        r[k] = 1;
                        break;
                    }
                    r[k] = 0;
                }
            } else {
                break;
            }
        }
    }
}

// [a]A + [b]B, variable time.
GeP2 DoubleScalarMult(const uint8_t a[32], const GeP3& pointA, const uint8_t b[32], const Constants& k) {
    // Both scalars are walked together, so one run of doublings serves the two products.
    int8_t aSlide[256], bSlide[256];
    Slide(aSlide, a);
    Slide(bSlide, b);
    GeCached aOdd[8];  // A, 3A, ... 15A
    aOdd[0] = ToCached(pointA, k.d2);
    const GeP3 twice = ToP3(Double(pointA));
    for (int i = 1; i < 8; ++i) aOdd[i] = ToCached(ToP3(AddCached(twice, aOdd[i - 1], false)), k.d2);

    // Starts at the identity, which is returned unchanged when both scalars are zero.
    GeP2 r{FeSmall(0), FeSmall(1), FeSmall(1)};
    int i = 255;
    while (i >= 0 && aSlide[i] == 0 && bSlide[i] == 0) --i;
    for (; i >= 0; --i) {
        GeP1P1 t = Double(r);
        // An odd digit uses entry |digit| / 2: -5 picks entry 2, which is 5A, and subtracts it.
        // The ToP3 step supplies the T that an addition reads.
        if (aSlide[i] != 0) t = AddCached(ToP3(t), aOdd[(aSlide[i] < 0 ? -aSlide[i] : aSlide[i]) / 2], aSlide[i] < 0);
        if (bSlide[i] != 0)
            t = AddPrecomp(ToP3(t), k.baseOdd[(bSlide[i] < 0 ? -bSlide[i] : bSlide[i]) / 2], bSlide[i] < 0);
        r = ToP2(t);
    }
    return r;
}

}  // namespace

// Returns 1 for a valid signature, else 0. It reads 64 signature bytes and 32 key bytes; message
// may be null when its length is 0.
int Ed25519Verifier(const uint8_t* signature, const uint8_t* message, uint64_t messageLength, const uint8_t* publicKey) {
    if (signature == nullptr || publicKey == nullptr || (message == nullptr && messageLength != 0)) return 0;
    const uint8_t* r = signature;
    const uint8_t* s = signature + 32;
    // Any of the top three bits puts S at 2^253 or more, already above L.
    if (s[31] & 0xE0) return 0;
    if (!IsScalarBelowL(s)) return 0;  // S + L would verify too: refuse it
    const Constants& k = Curve();
    GeP3 pointR, minusA;
    // R is decoded only to vet it; the final comparison uses its bytes.
    if (!DecodePoint(pointR, r, k) || HasSmallOrder(pointR)) return 0;
    if (!DecodePoint(minusA, publicKey, k) || HasSmallOrder(minusA)) return 0;
    // Negating x, and with it T, turns A into -A, so a single sum yields [S]B - [h]A.
    minusA.X = FeNeg(minusA.X);
    minusA.T = FeNeg(minusA.T);

    Sha512Context hash;
    uint8_t digest[64];
    Sha512Init(&hash);
    Sha512Update(&hash, r, 32);
    Sha512Update(&hash, publicKey, 32);
    if (messageLength != 0 && Sha512Update(&hash, message, static_cast<size_t>(messageLength)) != 0) return 0;
    Sha512Final(&hash, digest);
    uint8_t h[32];
    ReduceScalar(h, digest);

    uint8_t check[32];
    // A valid signature satisfies [S]B = R + [h]A, so this gives R again. The bytes can be
    // compared directly because DecodePoint admitted only the canonical encoding of R.
    EncodePoint(check, DoubleScalarMult(h, minusA, s, k));
    uint8_t diff = 0;
    for (int i = 0; i < 32; ++i) diff |= static_cast<uint8_t>(check[i] ^ r[i]);
    return diff == 0 ? 1 : 0;
}

}  // namespace veltrane::inline io
