/*
 * Hashes a message in 128-byte blocks, in one call or piece by piece. Init sets the starting
 * state, which a default-constructed context lacks although it passes the range checks; Update
 * feeds full blocks to Compress and keeps the rest in the context; Final pads that rest, appends
 * the bit length and writes the state out big-endian. Between calls fewer than 128 bytes wait in
 * the block, and a finished context needs Init before the next message.
 */
#include "io/crypto/sha512.h"

#include <algorithm>
#include <cstring>

namespace veltrane::inline io {

namespace {

#include "io/crypto/sha512_constants.inc"

// n must lie between 1 and 63, since shifting a 64-bit value by 64 is undefined.
inline uint64_t Rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

inline uint64_t LoadBig64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

inline void StoreBig64(uint8_t* p, uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

void Compress(uint64_t state[8], const uint8_t* block) {
    uint64_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = LoadBig64(block + 8 * i);
    for (int i = 16; i < 80; ++i) {
        const uint64_t s0 = Rotr(w[i - 15], 1) ^ Rotr(w[i - 15], 8) ^ (w[i - 15] >> 7);
        const uint64_t s1 = Rotr(w[i - 2], 19) ^ Rotr(w[i - 2], 61) ^ (w[i - 2] >> 6);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 80; ++i) {
        const uint64_t t1 = h + (Rotr(e, 14) ^ Rotr(e, 18) ^ Rotr(e, 41)) + ((e & f) ^ (~e & g)) + kSha512Rounds[i] + w[i];
        const uint64_t t2 = (Rotr(a, 28) ^ Rotr(a, 34) ^ Rotr(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift runs from h down to a so that each variable is copied before it is
        // overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the old state back chains this block to those before it and keeps the rounds from
    // simply being run backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

int Sha512Init(Sha512Context* context) {
    if (context == nullptr) return 1;
    context->bitLength = 0;
    context->buffered = 0;
    std::memcpy(context->state, kSha512Init, sizeof kSha512Init);
    return 0;
}

int Sha512Update(Sha512Context* context, const uint8_t* data, size_t length) {
    if (context == nullptr || data == nullptr || context->buffered >= sizeof context->block) return 1;
    if (length == 0) return 0;
    context->bitLength += static_cast<uint64_t>(length) << 3;
    // With 100 bytes waiting and 300 new ones, 28 complete the block, two full blocks are hashed
    // straight from the input and 16 bytes are kept.
    if (context->buffered > 0) {
        const size_t take = std::min<size_t>(length, sizeof context->block - context->buffered);
        std::memcpy(context->block + context->buffered, data, take);
        context->buffered += static_cast<uint32_t>(take);
        data += take;
        length -= take;
        if (context->buffered < sizeof context->block) return 0;
        Compress(context->state, context->block);
        context->buffered = 0;
    }
    for (; length >= 128; data += 128, length -= 128) Compress(context->state, data);
    std::memcpy(context->block, data, length);
    context->buffered = static_cast<uint32_t>(length);
    return 0;
}

int Sha512Final(Sha512Context* context, uint8_t digest[64]) {
    if (context == nullptr || digest == nullptr || context->buffered >= sizeof context->block) return 1;
    uint32_t n = context->buffered;
    context->block[n++] = 0x80;
    // The length field takes the last 16 bytes. With 111 bytes waiting n is 112 and the field
    // still fits; with 112 waiting n is 113, so this block is closed and the length goes into
    // another.
    if (n > 112) {
        std::memset(context->block + n, 0, 128 - n);
        Compress(context->state, context->block);
        n = 0;
    }
    std::memset(context->block + n, 0, 120 - n);  // upper 64 bits of the 128-bit length stay zero
    StoreBig64(context->block + 120, context->bitLength);
    Compress(context->state, context->block);
    for (int i = 0; i < 8; ++i) StoreBig64(digest + 8 * i, context->state[i]);
    context->buffered = 0;
    return 0;
}

int Sha512(const uint8_t* data, size_t length, uint8_t digest[64]) {
    Sha512Context context;
    if (Sha512Init(&context) != 0 || Sha512Update(&context, data, length) != 0) return 1;
    return Sha512Final(&context, digest);
}

}  // namespace veltrane::inline io
