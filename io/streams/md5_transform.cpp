/*
 * Holds the block functions that the MD5 and RIPEMD-160 streams call to mix 64-byte blocks into
 * their running state. Both load a block as sixteen little-endian words, run their steps on copies
 * of the state and then add the earlier state to the result. Padding and length counting are left
 * to the callers, and the functions keep nothing between calls, so the state array carries the
 * whole digest from block to block.
 */
#include "io/streams/md5_transform.h"

#include <cstring>

namespace veltrane::inline io {

namespace detail {

namespace {

// n must be 1 to 31, since a shift by 32 is undefined; the amounts used here run from 4 to 23.
// Rotl(0x80000001, 4) gives 0x18: the top bit comes round to bit 3.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadLe(const uint8_t* p) {
    // x86-64 is little-endian, which is the byte order of both digests.
    uint32_t v;
    // memcpy allows a pointer of any alignment, which matters because Md5Transform may read
    // straight from a caller's buffer. Bytes 01 02 03 04 load as 0x04030201.
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// One step changes only the variable passed as a. It expands to two statements, so it must not be
// the body of an if or loop without braces.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    a += f(b, c, d) + (x) + (t);         \
    a = Rotl(a, s) + b

// Picks bit by bit: where x is 1 the result is y, where x is 0 it is z. This form saves an
// operation over (x & y) | (~x & z).
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The same choice with z as the selector: x where z is 1, y where it is 0.
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// The working variables run on from block to block and reach state only after the last one. With
// blocks 0 the state is unchanged.
void Md5Transform(uint32_t state[4], const uint8_t* data, size_t blocks) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks > 0; --blocks, data += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i) x[i] = LoadLe(data + 4 * i);
        // Kept for the additions after the 64 steps, which make the block's result depend on the
        // state before it in a way the steps alone could undo.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        // The variables shift by one place per step instead of being moved, so after four steps
        // they are back in their first order. This round takes the words in order.
        MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

        // Step i of this round, from 0, takes word (5i + 1) mod 16: step 3 gives 16 mod 16, so
        // x[0].
        MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

        // The word here is (3i + 5) mod 16: step 4 gives 17 mod 16, so x[1].
        MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

        // The word here is 7i mod 16: step 3 gives 21 mod 16, so x[5].
        MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

namespace {

// RIPEMD-160: message word order, rotation amounts and constants of the left and right lines.
constexpr uint8_t kLeftWord[80] = {0,  1, 2,  3, 4,  5,  6, 7,  8, 9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
                                   10, 6, 15, 3, 12, 0,  9, 5,  2, 14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,
                                   2,  7, 0,  6, 13, 11, 5, 12, 1, 9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15,
                                   14, 5, 6,  2, 4,  0,  5, 9,  7, 12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13};
// Sixteen entries serve each round, and each such group holds 0 to 15 once, so a round uses every
// message word exactly once per line. An edit must keep that.
constexpr uint8_t kRightWord[80] = {5,  14, 7,  0,  9,  2,  11, 4,  13, 6, 15, 8, 1,  10, 3,  12, 6, 11, 3, 7,
                                    0,  13, 5,  10, 14, 15, 8,  12, 4,  9, 1,  2, 15, 5,  1,  3,  7, 14, 6, 9,
                                    11, 8,  12, 2,  10, 0,  4,  13, 8,  6, 4,  1, 3,  11, 15, 0,  5, 12, 2, 13,
                                    9,  7,  10, 14, 12, 15, 10, 4,  1,  5, 8,  7, 6,  2,  13, 14, 0, 3,  9, 11};
constexpr uint8_t kLeftRotate[80] = {11, 14, 15, 12, 5, 8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
                                     11, 9,  7,  15, 7, 12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
                                     14, 8,  13, 6,  5, 12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
                                     8,  6,  5,  12, 9, 15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr uint8_t kRightRotate[80] = {8,  9,  9,  11, 13, 15, 15, 5, 7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
                                      12, 8,  9,  11, 7,  7,  12, 7, 6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
                                      12, 13, 5,  14, 13, 13, 7,  5, 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
                                      12, 5,  15, 8,  8,  5,  12, 9, 12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t kLeftK[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr uint32_t kRightK[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// Round must be 0 to 4; another value would leave the function without a return. Rounds 1 and 3
// are bit choices, with x and z as the selector.
template <int Round>
inline uint32_t RipemdF(uint32_t x, uint32_t y, uint32_t z) {
    if constexpr (Round == 0) return x ^ y ^ z;
    if constexpr (Round == 1) return (x & y) | (~x & z);
    if constexpr (Round == 2) return (x | ~y) ^ z;
    if constexpr (Round == 3) return (x & z) | (y & ~z);
    if constexpr (Round == 4) return x ^ (y | ~z);
}

struct RipemdLines {
    uint32_t al, bl, cl, dl, el;
    uint32_t ar, br, cr, dr, er;
};

// Sixteen steps of both lines; unrolled, so the word indices and rotations become constants.
template <int Round>
inline void RipemdRound(RipemdLines& s, const uint32_t* x) {
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        // Round 1 with i = 2 gives j = 18: the left line adds x[13] and rotates by 8, the right
        // line adds x[3] and rotates by 15.
        const int j = 16 * Round + i;
        // Computed before the moves below, which overwrite its inputs. Each move then reads a
        // variable before the next one replaces it, so their order matters.
        uint32_t t = Rotl(s.al + RipemdF<Round>(s.bl, s.cl, s.dl) + x[kLeftWord[j]] + kLeftK[Round], kLeftRotate[j]) +
                     s.el;
        s.al = s.el;
        s.el = s.dl;
        s.dl = Rotl(s.cl, 10);
        s.cl = s.bl;
        s.bl = t;
        // The right line takes the bit functions in reverse, 4 - Round, but its constants by
        // Round.
        t = Rotl(s.ar + RipemdF<4 - Round>(s.br, s.cr, s.dr) + x[kRightWord[j]] + kRightK[Round], kRightRotate[j]) + s.er;
        s.ar = s.er;
        s.er = s.dr;
        s.dr = Rotl(s.cr, 10);
        s.cr = s.br;
        s.br = t;
    }
}

}  // namespace

void Ripemd160Transform(uint32_t state[5], const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLe(block + 4 * i);
    // Both lines start from the same state and do not meet until the sums at the end.
    RipemdLines s{state[0], state[1], state[2], state[3], state[4], state[0], state[1], state[2], state[3], state[4]};
    RipemdRound<0>(s, x);
    RipemdRound<1>(s, x);
    RipemdRound<2>(s, x);
    RipemdRound<3>(s, x);
    RipemdRound<4>(s, x);
    // Each new word needs the old value of the next one, so the words are written in ascending
    // order. The new state[0] waits in t because state[4] still needs the old one.
    const uint32_t t = state[1] + s.cl + s.dr;
    state[1] = state[2] + s.dl + s.er;
    state[2] = state[3] + s.el + s.ar;
    state[3] = state[4] + s.al + s.br;
    state[4] = state[0] + s.bl + s.cr;
    state[0] = t;
}

}  // namespace detail

}  // namespace veltrane::inline io
