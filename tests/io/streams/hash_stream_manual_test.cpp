// Long runs of the hash stream, left out of ctest: run build/<dir>/tests/io/io_manual_tests by hand.
#include "io/streams/hash_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "io/streams/memory_stream.h"
#include "platform/virtual_memory.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

std::string HexDigest(YHashStream& hash) {
    YMemoryStream digest;
    hash.WriteDigest(digest);
    YString text;
    YStream::ReadAllHex(digest, text, true);
    return veltrane::test::Ascii(text);
}

// A single write larger than 4 GiB hashes every byte (the bit counter adds 32-bit counts, so the
// stream feeds it in pieces). Zero pages of a reservation cost no memory.
TEST(HashStream, Md5OfOneWriteLargerThan4GiB) {
    const int64_t size = (int64_t{1} << 32) + 3;
    void* zeros = veltrane::platform::ReserveAddressSpace(size);
    ASSERT_NE(zeros, nullptr);
    ASSERT_TRUE(veltrane::platform::CommitPages(zeros, (size + 4095) / 4096 * 4096));
    const uint8_t* bytes = static_cast<const uint8_t*>(zeros);
    YMd5Stream whole;
    whole.Write(bytes, size);
    whole.Finish();
    EXPECT_EQ(HexDigest(whole), "4CA27E0AA2E7592739CA3DE160D1C3A6");  // 2^32 + 3 zero bytes
    veltrane::platform::ReleaseAddressSpace(zeros);
}

}  // namespace
