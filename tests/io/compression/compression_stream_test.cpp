/*
 * Round-trips sample data through the zlib and bzip2 streams in memory and also reads the output
 * with the plain library calls, so the compressed form stays standard. Compress and Decompress are
 * templates that drive either stream type through one sequence: Init on an inner memory stream,
 * Write or Read in pieces, and Finish when compressing. The corruption checks send cut, foreign
 * and altered bytes through the same Decompress and expect an exception with one fixed message.
 * Further tests cover the output limit, inflating a whole buffer in one call, telling plain from
 * compressed input, and which calls an unfinished compressor refuses.
 */
#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "core/base/exception.h"
#include "io/compression/bzip2_stream.h"
#include "io/compression/inflate_whole.h"
#include "io/streams/memory_stream.h"
#include "io/compression/zlib_stream.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

// Text-like data that compresses, with a random tail that does not.
std::string SampleData(size_t size) {
    std::string data;
    // The fixed seed makes the result depend on size alone, so a test can build the same data
    // again and two runs compress the same bytes.
    std::mt19937 random(7);
    while (data.size() < size) data += "line " + std::to_string(data.size() % 977) + " of the sample\n";
    // The loop stops at the first whole line that reaches size, so the excess is cut here. Size 0
    // skips the loop and gives an empty string.
    data.resize(size);
    // For size 4096 the random tail starts at 3072. For size 1 the start is 0, so the only byte is
    // a random one.
    for (size_t i = size * 3 / 4; i < size; ++i) data[i] = static_cast<char>(random());
    return data;
}

// Copies from the start of the stream whatever its position is. The explicit length keeps zero
// bytes, which compressed data may contain.
std::string Contents(YMemoryStream& s) { return std::string(reinterpret_cast<char*>(s.Data()), s.GetSize()); }

template <typename Stream>
std::string Compress(const std::string& data, bool scrambled = false) {
    // Declared before the compressor so that it is destroyed after it; the compressor holds a
    // pointer to it.
    YMemoryStream out;
    Stream s;
    // Decided at compile time, so YBzip2Stream needs no such member and the argument has no effect
    // for it. The flag is set before Init.
    if constexpr (std::is_same_v<Stream, YZlibStream>) s.scrambled = scrambled;
    s.Init(&out, true, 100);
    // Uneven pieces, and one empty write that must change nothing.
    size_t at = 0;
    // The pieces are 1, 4, 13, 40 and so on, with the last one clipped: 50 bytes go out as 1, 4,
    // 13 and 32.
    for (size_t piece = 1; at < data.size(); piece = piece * 3 + 1) {
        const size_t n = std::min(piece, data.size() - at);
        s.Write(data.data() + at, static_cast<int64_t>(n));
        at += n;
    }
    const int64_t position = s.GetPosition();
    s.Write(data.data(), 0);
    EXPECT_EQ(s.GetPosition(), position);
    // While compressing, the position counts the bytes handed in, not the compressed bytes that
    // came out.
    EXPECT_EQ(position, static_cast<int64_t>(data.size()));
    // The output is complete only after Finish, so the copy is taken after it and not before.
    s.Finish();
    return Contents(out);
}

// Reads until a read comes back short, which marks the end. piece must be above zero: a read of 0
// bytes returns 0, which is not below piece, and the loop would not end.
template <typename Stream>
std::string Decompress(const std::string& compressed, bool scrambled = false, int64_t piece = 1000) {
    YMemoryStream in;
    in.Write(compressed.data(), static_cast<int64_t>(compressed.size()));
    // Writing left the position at the end of the memory stream; without the rewind the
    // decompressor would find no input.
    in.Seek(0, 0);
    Stream s;
    if constexpr (std::is_same_v<Stream, YZlibStream>) s.scrambled = scrambled;
    s.Init(&in, false, 100);
    std::string out;
    std::string buffer(static_cast<size_t>(piece), '\0');
    for (;;) {
        const int64_t got = s.Read(buffer.data(), piece);
        out.append(buffer.data(), static_cast<size_t>(got));
        // When the data length is a multiple of piece, the last full read does not show the end.
        // 3000 bytes in pieces of 1000 take three full reads and a fourth that returns 0.
        if (got < piece) break;
    }
    EXPECT_TRUE(s.IsEnd());
    // Reading on after the end must give 0 without an exception, and the position checked next
    // must still equal the decompressed length.
    EXPECT_EQ(s.Read(buffer.data(), piece), 0);
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(out.size()));
    return out;
}

// Runs read and checks both the message and the code. An exception of another type is not caught
// here and fails the test through the framework.
void ExpectInvalidContent(const std::function<void()>& read, int32_t code) {
    try {
        read();
        ADD_FAILURE() << "corrupt data was accepted";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Source compressed stream has invalid content."));
        EXPECT_EQ(e.Code(), code);
    }
}

TEST(ZlibStream, RoundTripIsStandardZlib) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{300000}}) {
        const std::string data = SampleData(size);
        const std::string compressed = Compress<YZlibStream>(data);
        EXPECT_EQ(Decompress<YZlibStream>(compressed), data) << size;
        // With reads of 4096 the 4096-byte sample ends exactly on a read boundary, so its end
        // shows only as a read of 0.
        EXPECT_EQ(Decompress<YZlibStream>(compressed, false, 4096), data) << size;

        // Any zlib inflater reads it.
        std::string plain(size + 1, '\0');
        // Goes in as the room available and comes back as the number of bytes written. The one
        // spare byte keeps the buffer from being empty for size 0 and would let a surplus byte
        // show up in the comparison.
        uLongf plainSize = static_cast<uLongf>(plain.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                             reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
                  Z_OK);
        EXPECT_EQ(plain.substr(0, plainSize), data);
    }
}

TEST(ZlibStream, ScrambledRoundTripAndRestartBySeek) {
    const std::string data = SampleData(50000);
    const std::string plain = Compress<YZlibStream>(data);
    const std::string scrambled = Compress<YZlibStream>(data, true);
    // Scrambling changes the bytes but must not change their number.
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(Decompress<YZlibStream>(scrambled, true), data);

    YMemoryStream in;
    in.Write(scrambled.data(), static_cast<int64_t>(scrambled.size()));
    in.Seek(0, 0);
    YZlibStream s;
    s.scrambled = true;
    s.Init(&in, false, 100);
    std::string first(20000, '\0');
    ASSERT_EQ(s.Read(first.data(), 20000), 20000);
    // The stream has already given out 20000 bytes, so going back means decompressing from the
    // beginning. The second read must match the sample again, which it can do only if the
    // scrambling restarts too.
    s.Seek(0, 0);  // starts over, key included
    EXPECT_EQ(s.GetPosition(), 0);
    std::string again(20000, '\0');
    ASSERT_EQ(s.Read(again.data(), 20000), 20000);
    EXPECT_EQ(again, data.substr(0, 20000));
    // The position is 20000 here, so 5000 decompressed bytes have to be passed over before the
    // next read returns byte 25000.
    s.Seek(25000, 0);  // forward by reading
    char c;
    ASSERT_EQ(s.Read(&c, 1), 1);
    EXPECT_EQ(c, data[25000]);
}

TEST(ZlibStream, QualityMapsToLevel) {
    EXPECT_EQ(YZlibStream::LevelOfQuality(100), 9);
    EXPECT_EQ(YZlibStream::LevelOfQuality(5), 0);
    EXPECT_EQ(YZlibStream::LevelOfQuality(-50), 0);
    // The lowest bzip2 result is 1 where zlib gives 0, because bzip2 accepts block sizes from 1 to
    // 9 and has no storing mode.
    EXPECT_EQ(YBzip2Stream::BlockSizeOfQuality(100), 9);
    EXPECT_EQ(YBzip2Stream::BlockSizeOfQuality(5), 1);
    // Level 0 stores: the output is larger than the input.
    const std::string data = SampleData(10000);
    YMemoryStream out;
    YZlibStream s;
    s.Init(&out, true, 5);
    s.Write(data.data(), 10000);
    s.Finish();
    // Three quarters of the sample is repetitive text that a higher level would shrink. Growth
    // therefore shows that the data was stored, with only the zlib header, block headers and
    // checksum added.
    EXPECT_GT(out.GetSize(), 10000);
}

template <typename Stream>
void CheckCorruptInput() {
    // Large enough that its 25000 random bytes keep the compressed form long, so the cuts and the
    // 64 altered bytes below fall well inside it.
    const std::string data = SampleData(100000);
    const std::string compressed = Compress<Stream>(data);
    // Cut anywhere: the inner stream ends before the compressed data, code 0.
    for (size_t cut : {size_t{0}, size_t{2}, compressed.size() / 2, compressed.size() - 1}) {
        ExpectInvalidContent([&] { Decompress<Stream>(compressed.substr(0, cut)); }, 0);
    }
    // Bytes that are not compressed data at all, code 256.
    ExpectInvalidContent([&] { Decompress<Stream>(std::string(5000, 'x')); }, 256);
    // Damage inside the data.
    std::string damaged = compressed;
    // Inverts 64 neighbouring bytes starting a third of the way in, so the header stays intact and
    // decoding gets under way before it meets the damage.
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i) damaged[i] = static_cast<char>(~damaged[i]);
    try {
        const std::string out = Decompress<Stream>(damaged);
        ADD_FAILURE() << "damaged data decoded to " << out.size() << " bytes";
    } catch (const YException& e) {
        // Only the message is compared here, not the code as in the cases above.
        EXPECT_EQ(e.Message(), YString("Source compressed stream has invalid content."));
    }
}

TEST(ZlibStream, TruncatedAndCorruptInputThrow) { CheckCorruptInput<YZlibStream>(); }
TEST(Bzip2Stream, TruncatedAndCorruptInputThrow) { CheckCorruptInput<YBzip2Stream>(); }

// The output limit lets a stream inflate to exactly the limit; one byte more is refused as
// damaged data, whatever the size of the reads, and never handed out.
TEST(ZlibStream, OutputLimitRefusesDataThatInflatesPastIt) {
    const std::string data = SampleData(10000);
    const std::string compressed = Compress<YZlibStream>(data);
    // Covers reads of a single byte, reads smaller than the data, reads of exactly its length, and
    // one read larger than all of it.
    for (int64_t piece : {int64_t{1}, int64_t{1000}, int64_t{10000}, int64_t{1} << 20}) {
        SCOPED_TRACE(piece);
        for (int64_t limit : {int64_t{10000}, int64_t{9999}, int64_t{0}}) {
            YMemoryStream in;
            in.Write(compressed.data(), static_cast<int64_t>(compressed.size()));
            in.Seek(0, 0);
            YZlibStream s;
            s.Init(&in, false, 100);
            // Set after Init and before the first Read, so it is in force for the whole
            // decompression.
            s.outputLimit = limit;
            std::string out;
            std::string buffer(static_cast<size_t>(piece), '\0');
            // Bytes are appended only after Read has returned, so a read that throws adds nothing
            // to out.
            auto readAll = [&] {
                for (;;) {
                    const int64_t got = s.Read(buffer.data(), piece);
                    out.append(buffer.data(), static_cast<size_t>(got));
                    if (got < piece) break;
                }
            };
            if (limit == 10000) {
                readAll();
                EXPECT_EQ(out, data);
            } else {
                ExpectInvalidContent(readAll, YException::kIo);
                // Reads that succeeded before the exception may have left bytes in out, but no
                // more than the limit. With limit 0 out must be empty.
                EXPECT_LE(static_cast<int64_t>(out.size()), limit);
            }
        }
    }
}

// Compressed documents are inflated, anything else is read as it lies from where the stream
// stood, and damaged compressed data is reported as damaged, never read again as plain data.
// One call inflates a whole stream that fits; one that does not fit says so; bytes that are no
// whole zlib stream throw, and the thread's inflater serves the next call as new.
TEST(ZlibStream, InflateWholeFitsRefusesOrThrows) {
    const std::string data = SampleData(3000);
    const std::string packed = Compress<YZlibStream>(data);
    std::string out(4096, '\0');
    // room is the limit told to InflateWhole and stays within the 4096 bytes of out, which the
    // calls share.
    auto inflate = [&](const std::string& bytes, int64_t room) {
        return InflateWhole(bytes.data(), static_cast<int64_t>(bytes.size()), out.data(), room);
    };
    // The second round repeats everything after the refusals and exceptions of the first, so state
    // left behind in the reused inflater would show.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(inflate(packed, 4096), 3000);
        EXPECT_EQ(out.substr(0, 3000), data);
        EXPECT_EQ(inflate(packed, 3000), 3000);  // exactly the room
        // One byte too little room is reported by the return value -1, not by an exception;
        // exceptions are kept for bad input.
        EXPECT_EQ(inflate(packed, 2999), -1);
        EXPECT_EQ(inflate(packed, 0), -1);
        std::string damaged = packed;
        // A changed byte in the middle may still decode to something, so the end of the stream is
        // altered as well.
        damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
        damaged[damaged.size() - 1] = static_cast<char>(damaged[damaged.size() - 1] ^ 0x55);  // the check sum
        // Cutting 5 bytes removes the four-byte checksum and the last byte before it. The third
        // string is no zlib stream, since the low four bits of its first byte, 0x70, are not the 8
        // that marks deflate.
        for (const std::string& bad : {packed.substr(0, packed.size() - 5), damaged, std::string("plain text")}) {
            try {
                inflate(bad, 4096);
                ADD_FAILURE() << "no error for " << bad.size() << " bytes";
            } catch (const YException& e) {
                EXPECT_EQ(e.Message(), YString("Source compressed stream has invalid content."));
            }
        }
    }
}

TEST(ZlibStream, ReadInflatedOrPlainTellsTheFormsApart) {
    const std::string text = "<?xml version=\"1.0\"?><a/>";
    const std::string compressed = Compress<YZlibStream>(text);
    std::string damaged = compressed;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    // The four bytes of junk lie before the starting position and must not reach the reader. The
    // string that begins with a zero byte needs its explicit length of 4, or it would end at that
    // zero.
    const struct Case {
        std::string bytes;
        std::string read;  // what the reader got, or the error
    } cases[] = {
        {"junk" + text, text},
        {"junk" + compressed, text},
        {"junk" + std::string("\0YBX", 4), std::string("\0YBX", 4)},
        {"junk" + damaged, "Source compressed stream has invalid content."},
        {"junk" + compressed.substr(0, compressed.size() - 5), "Source compressed stream has invalid content."},
        {"junkx", "x"},
        {"junk", ""},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        stream.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        stream.Seek(4, 0);
        std::string got;
        try {
            ReadInflatedOrPlain(stream, [&](YStream& document) {
                char buffer[256];
                // One read is enough, since the longest expected document is 25 bytes and the
                // buffer holds 256.
                got.append(buffer, static_cast<size_t>(document.Read(buffer, sizeof buffer)));
            });
        } catch (const YException& e) {
            // The error text takes the place of the document, so one comparison covers both
            // outcomes. Damaged data handed over as plain bytes would fail it.
            got = veltrane::test::Ascii(e.Message());
        }
        EXPECT_EQ(got, c.read) << c.bytes.size();
    }
}

TEST(Bzip2Stream, RoundTripIsStandardBzip2) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{16384}, size_t{400000}}) {
        const std::string data = SampleData(size);
        const std::string compressed = Compress<YBzip2Stream>(data);
        EXPECT_EQ(Decompress<YBzip2Stream>(compressed), data) << size;
        std::string plain(size + 1, '\0');
        // As with zlib, this is the room on the way in and the length on the way out. The cast
        // next to it is needed because the bzip2 call takes its source as a non-const pointer.
        unsigned plainSize = static_cast<unsigned>(plain.size());
        ASSERT_EQ(BZ2_bzBuffToBuffDecompress(plain.data(), &plainSize, const_cast<char*>(compressed.data()),
                                             static_cast<unsigned>(compressed.size()), 0, 0),
                  BZ_OK);
        EXPECT_EQ(plain.substr(0, plainSize), data);
    }
}

TEST(CompressionStreams, UnfinishedCompressorRefusesSetUpButIsDestroyedQuietly) {
    // Outlives the compressors in the inner scopes, which are destroyed while still holding a
    // pointer to it.
    YMemoryStream out;
    {
        YZlibStream zlib;
        zlib.Init(&out, true, 100);
        zlib.Write("data", 4);
        try {
            zlib.Init(&out, false, 100);
            FAIL();
        } catch (const YException& e) {
            EXPECT_EQ(e.Message(), YString("ZLIB stream has not been terminated."));
            EXPECT_EQ(e.Code(), 256);
        }
        // Terminate is refused like Init while data is unfinished. Neither refusal may disturb the
        // stream: the 4 bytes before and the 4 after make the position 8.
        EXPECT_THROW(zlib.Terminate(), YException);
        zlib.Write("more", 4);  // state kept
        EXPECT_EQ(zlib.GetPosition(), 8);
    }  // destroyed unfinished: no throw, no leak (ASan)
    {
        YBzip2Stream bzip2;
        bzip2.Init(&out, true, 100);
        bzip2.Write("data", 4);
        try {
            bzip2.Init(&out, true, 100);
            FAIL();
        } catch (const YException& e) {
            EXPECT_EQ(e.Message(), YString("BZIP2 stream has not been terminated."));
            EXPECT_EQ(e.Code(), 256);
        }
    }
    // A finished compressor may be set up again.
    YZlibStream zlib;
    zlib.Init(&out, true, 100);
    zlib.Finish();
    zlib.Init(&out, true, 100);
    zlib.Finish();
    // After Finish, Terminate is accepted and undoes the set-up, so the next Write is refused.
    zlib.Terminate();
    EXPECT_THROW(zlib.Write("x", 1), YException);  // not set up
}

TEST(ZlibStream, OwnsInnerDeletesIt) {
    auto owned = std::make_unique<YMemoryStream>();
    // Keeps the address for the comparison below, since the unique_ptr gives up ownership in Init.
    // The test itself must not delete it.
    YMemoryStream* out = owned.get();
    YZlibStream s;
    s.Init(std::move(owned), true, 100);
    s.Write("abc", 3);
    s.Finish();
    // Finish does not release the inner stream; it stays reachable until the compressor is
    // destroyed.
    EXPECT_EQ(s.GetSubstream(), out);
}  // ASan reports a leak if the inner stream stays

}  // namespace
