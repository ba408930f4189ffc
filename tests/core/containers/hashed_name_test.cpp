#include "core/containers/hashed_name.h"

#include <gtest/gtest.h>

#include <string>

using namespace veltrane;

namespace {

TEST(HashName, ReproducesTheKnownHashes) {
    static_assert(HashNameLiteral("collapsed") == 0x1e4fe920u);
    EXPECT_EQ(HashName(YString("collapsed")), 0x1e4fe920u);
    EXPECT_EQ(HashName(YString("COLLAPSED")), 0x1e4fe920u);
    EXPECT_EQ(HashName(YString::FromUtf16(u"Collapsed")), 0x1e4fe920u);
    EXPECT_EQ(HashName(YShortString("id")), 0x1b60404du);
    EXPECT_EQ(HashName(YString()), 0u);
}

TEST(HashName, FoldsOnlyAsciiLettersAndSignExtendsBytes) {
    // An accented capital is not folded.
    EXPECT_NE(HashName(YString::FromUtf16(u"\u00C9t\u00E9")), HashName(YString::FromUtf16(u"\u00E9t\u00E9")));
    // The same non-ASCII name as 8-bit and as UTF-16 text hashes differently...
    static const char latin1[] = "caf\xE9";
    EXPECT_NE(HashName(YString(latin1)), HashName(YString::FromUtf16(u"caf\u00E9")));
    // ...because the byte enters as 0xFFE9.
    EXPECT_EQ(HashName(YString(latin1)), HashName(YString::FromUtf16(u"caf\uFFE9")));
    EXPECT_EQ(HashNameLiteral(latin1), HashName(YString(latin1)));
}

TEST(HashedName, CompareIsZeroExactlyForEqualNames) {
    YHashedName lower = YHashedName::FromLiteral("collapsed");
    YHashedName upper;
    EXPECT_EQ(upper.Set(YString::FromUtf16(u"COLLAPSED")), 0x1e4fe920u);
    EXPECT_EQ(CompareHashedName(lower, upper), 0);

    // Equal for the text comparison, but the accent changes the hash.
    YHashedName plain = YHashedName::FromLiteral("ete");
    YHashedName accented;
    accented.Set(YString::FromUtf16(u"\u00E9t\u00E9"));
    EXPECT_NE(CompareHashedName(plain, accented), 0);

    YHashedName other = YHashedName::FromLiteral("id");
    EXPECT_EQ(CompareHashedName(lower, other), static_cast<int32_t>(0x1e4fe920u - 0x1b60404du));
}

TEST(HashedName, SetPreferringLiteralTakesARegisteredSpellingOnly) {
    static const YHashedName kLiteral = YHashedName::FromLiteral("Preferred");
    RegisterLiteralName(kLiteral);
    YHashedName name;
    EXPECT_EQ(name.SetPreferringLiteral(u"Preferred", 9), kLiteral.Hash());
    EXPECT_EQ(name.Name().BorrowedBytes(), kLiteral.Name().BorrowedBytes());
    EXPECT_EQ(name.SetPreferringLiteral(u"preferred", 9), HashName(u"preferred", 9));
    EXPECT_EQ(name.Name().BorrowedBytes(), nullptr);
    // An empty text read (a name of blanks only, say) has no units at all.
    EXPECT_EQ(name.SetPreferringLiteral(nullptr, 0), 0u);
    EXPECT_EQ(name.Name().Length(), 0);
}

TEST(HashedName, SetKeepsLongTextsShared) {
    YString longName = YString::FromLatin1(std::string(80, 'n'));
    YHashedName name;
    name.Set(longName);
    EXPECT_EQ(longName.SharedCount(), 2);
    EXPECT_EQ(name.Hash(), HashName(longName));
}

}  // namespace
