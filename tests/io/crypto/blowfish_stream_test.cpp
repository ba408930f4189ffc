/*
 * Checks a stream that encrypts what is written to an inner memory stream and decrypts what is
 * read from it, in 8-byte blocks and without changing the length. The tests set a key first, then
 * write and call Finish, or rewind the inner stream and read. Keys are compared through what
 * SaveKey writes. The expected chained format is rebuilt with the bare block cipher, so the stream
 * is not only tested against itself.
 */
#include "io/crypto/blowfish_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using Bytes = std::vector<uint8_t>;
using veltrane::test::ExpectYException;

// The first values are 11, 48 and 85. As 37 is odd, no value repeats within 256 bytes, so a
// swapped or repeated block shows up in a comparison.
Bytes PlainBytes(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + 11);
    return b;
}

Bytes WrittenBytes(YMemoryStream& m) { return Bytes(m.Data(), m.Data() + m.GetSize()); }

// piece must be above zero, or the loop would not advance. The last piece is clipped to what is
// left.
Bytes EncryptInPieces(const YString& key, const Bytes& plain, size_t piece) {
    YMemoryStream memory;
    YBlowfishStream stream(&memory);
    stream.SetKeyText(key);
    for (size_t at = 0; at < plain.size(); at += piece)
        stream.Write(plain.data() + at, static_cast<int64_t>(std::min(piece, plain.size() - at)));
    // Writes out the tail of fewer than 8 bytes; without it the result would stop at the last
    // whole block.
    stream.Finish();
    return WrittenBytes(memory);
}

Bytes SavedKey(YBlowfishStream& stream) {
    YMemoryStream memory;
    stream.SaveKey(memory, false);
    return WrittenBytes(memory);
}

}  // namespace

TEST(BlowfishStream, ZeroKeyVectorInLittleEndianHalves) {
    YMemoryStream memory;
    YBlowfishStream stream(&memory);
    stream.SetKeyText("");  // the all-zero 56-byte key equals the published all-zero key
    const Bytes zeros(8, 0);
    stream.Write(zeros.data(), 8);
    EXPECT_EQ(WrittenBytes(memory), (Bytes{0x45, 0x97, 0xF9, 0x4E, 0x78, 0xDD, 0x98, 0x61}));
}

TEST(BlowfishStream, ChainedFormat) {
    // 20 bytes make two whole blocks and a tail of 4, so every rule of the format is used once.
    const Bytes plain = PlainBytes(20);
    const Bytes whole = EncryptInPieces("k", plain, plain.size());
    ASSERT_EQ(whole.size(), 20u);  // as long as the plaintext
    // Pieces of 3 straddle the block boundaries, so the stream has to collect bytes between calls
    // and still give the same result.
    EXPECT_EQ(EncryptInPieces("k", plain, 3), whole);

    // Expected bytes from the bare cipher: C1 = E(P1), C2 = E(P2 ^ C1), tail = P3 ^ P2[0..3].
    uint8_t key[YBlowfishCipher::kKeyBytes] = {'k'};
    YBlowfishCipher cipher;
    cipher.SetKey(key);
    Bytes expected(plain.begin(), plain.begin() + 8);
    cipher.EncryptBlock(expected.data());
    // Each byte of the second block is combined with the first block's ciphertext before
    // encryption.
    for (int i = 0; i < 8; ++i) expected.push_back(plain[8 + i] ^ expected[i]);
    cipher.EncryptBlock(expected.data() + 8);
    // The tail does not pass through the cipher. It is combined with the plaintext of the block
    // before it, not with that block's ciphertext.
    for (int i = 0; i < 4; ++i) expected.push_back(plain[16 + i] ^ plain[8 + i]);
    EXPECT_EQ(whole, expected);

    // Whole blocks go out at once; Finish then has nothing left to write.
    YMemoryStream memory;
    YBlowfishStream stream(&memory);
    stream.SetKeyText("k");
    stream.Write(plain.data(), 16);
    EXPECT_EQ(memory.GetSize(), 16);
    stream.Finish();
    EXPECT_EQ(WrittenBytes(memory), Bytes(whole.begin(), whole.begin() + 16));
}

TEST(BlowfishStream, RoundTripsWithEveryTailLength) {
    // Lengths 0 to 31 pair every tail of 0 to 7 bytes with zero to three whole blocks.
    for (size_t length = 0; length <= 31; ++length) {
        const Bytes plain = PlainBytes(length);
        const Bytes encrypted = EncryptInPieces("round trip", plain, 5);
        ASSERT_EQ(encrypted.size(), length);
        for (size_t piece : {size_t{1}, size_t{3}, size_t{64}}) {
            YMemoryStream memory;
            memory.Write(encrypted.data(), static_cast<int64_t>(encrypted.size()));
            memory.Seek(0, 0);
            YBlowfishStream stream(&memory);
            stream.SetKeyText("round trip");
            Bytes back;
            uint8_t buffer[64];
            // Ends on a read of 0 or on a short one. For 31 bytes, pieces of 3 give ten full reads
            // and then 1 byte, pieces of 1 end with a 0, and a piece of 64 returns everything at
            // once.
            for (int64_t got; (got = stream.Read(buffer, static_cast<int64_t>(piece))) > 0;) {
                back.insert(back.end(), buffer, buffer + got);
                if (got < static_cast<int64_t>(piece)) {
                    EXPECT_EQ(stream.Read(buffer, 1), 0) << "nothing beyond the end";
                    break;
                }
            }
            EXPECT_EQ(back, plain) << "length " << length << " piece " << piece;
        }
    }
}

TEST(BlowfishStream, ReadOfNothingLeavesTheInnerStreamAlone) {
    YMemoryStream memory;
    memory.Write("12345678", 8);
    memory.Seek(0, 0);
    YBlowfishStream stream(&memory);
    stream.SetKeyText("k");
    uint8_t byte;
    EXPECT_EQ(stream.Read(&byte, 0), 0);
    // A read of 0 bytes must not fetch a block in advance, although a whole one is waiting.
    EXPECT_EQ(memory.GetPosition(), 0);
}

TEST(BlowfishStream, FlushRefusesAndKeepsThePendingBytes) {
    YMemoryStream memory;
    YBlowfishStream stream(&memory);
    stream.SetKeyText("k");
    stream.Write("abc", 3);
    // The 3 pending bytes cannot be sent early, because a tail is encoded differently from the
    // start of a block. The refusal must keep them, and Finish then writes all 3.
    ExpectYException([&] { stream.Flush(); }, "Service \"flush stream\" is not implemented.", 1);
    stream.Finish();
    EXPECT_EQ(memory.GetSize(), 3);
}

TEST(BlowfishStream, KeyText) {
    YMemoryStream sink;
    YBlowfishStream a(&sink), b(&sink);
    // 70 characters, of which the first 56 match the key given to b.
    const YString longKey("0123456789012345678901234567890123456789012345678901234567890123456789");
    a.SetKeyText(longKey);
    b.SetKeyText(YString(u"0123456789012345678901234567890123456789012345678901234567890", 56));
    EXPECT_EQ(SavedKey(a), SavedKey(b)) << "characters after the 56th are ignored";
    a.SetKeyText(YString(u"\u0141b", 2));  // only the low 8 bits (0x41) count
    b.SetKeyText("Ab");
    EXPECT_EQ(SavedKey(a), SavedKey(b));
    // A short text fills the start of the key and the remaining bytes are zero.
    Bytes expected(56, 0);
    expected[0] = 'A';
    expected[1] = 'b';
    EXPECT_EQ(SavedKey(b), expected);
}

TEST(BlowfishStream, KeysFromTheSystemSaveAndLoad) {
    // The sink only serves as the inner stream the constructor takes; nothing is encrypted here.
    YMemoryStream sink;
    YBlowfishStream a(&sink), b(&sink);
    a.GenerateKey(false);
    b.GenerateKey(false);
    EXPECT_NE(SavedKey(a), SavedKey(b));  // no timer seed: two keys in one millisecond differ

    YMemoryStream saved;
    a.SaveKey(saved, true);
    // Saving leaves the position at the end, so LoadKey would find nothing without this rewind.
    saved.Seek(0, 0);
    YBlowfishStream c(&sink);
    c.LoadKey(saved, false);
    EXPECT_EQ(SavedKey(c), SavedKey(a));
}

TEST(BlowfishStream, ShortKeyIsRefusedAndTheOldKeyStays) {
    YMemoryStream sink;
    YBlowfishStream stream(&sink);
    stream.SetKeyText("old");
    const Bytes before = SavedKey(stream);
    YMemoryStream shortKey;
    // One byte short of the 56 a key needs. The stream must have all of them before it replaces
    // the key in use, or a failed load would leave a mixture.
    shortKey.Write(Bytes(55, 7).data(), 55);
    shortKey.Seek(0, 0);
    ExpectYException([&] { stream.LoadKey(shortKey, false); }, "Could not read the required data from stream.", 256);
    EXPECT_EQ(SavedKey(stream), before);
}

TEST(BlowfishStream, RefusedServices) {
    YMemoryStream memory;
    YBlowfishStream stream(&memory);
    // No key has been set, so even a full block is refused. The other refusals below are for
    // services the stream does not offer and carry code 1.
    ExpectYException([&] { stream.Write("12345678", 8); }, "Buffering stream has not been initialized.", 258);
    ExpectYException([&] { stream.SetKeyLength(128); }, "Service \"set crypto key length\" is not implemented.", 1);
    ExpectYException([&] { stream.SetKeyInTextForm("x"); },
                     "Service \"set crypto-stream key in text form\" is not implemented.", 1);
    ExpectYException([&] { stream.GetSize(); }, "Service \"stream size detection\" is not implemented.", 1);
}

TEST(BlowfishStream, DestroyingWithPendingBytesDropsThem) {
    YMemoryStream memory;
    {
        YBlowfishStream stream(&memory);
        stream.SetKeyText("k");
        stream.Write("0123456789", 10);
    }
    // The first 8 of the 10 bytes left as a whole block during Write. The other 2 are lost because
    // the destructor does not finish the stream; a caller who wants the tail has to call Finish.
    EXPECT_EQ(memory.GetSize(), 8);
}
