/*
 * Checks the path functions on literal texts, from splitting and extensions to the joins that keep
 * a name below a base folder. A confined join either returns a path below its base or throws a
 * YException with kInvalidArgument. CheckPathConfined has to agree with JoinPathConfined in
 * verdict and message, and IsPlainRelativePath may accept a name only if the join keeps it whole.
 * The last test compares UTF-8 bytes instead of YString values.
 */
#include "core/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace {

struct PathCase {
    const char* path;
    const char* expected;
};

// A slash separates only when the text has no backslash at all: "C:\dir/sub/file.txt" is cut
// behind "C:", which leaves "dir/sub/file.txt" as the name.
TEST(PathTextTest, SplittingPrefersTheLastBackslash) {
    for (const PathCase c : {PathCase{"C:\\dir/sub\\file.txt", "file.txt"}, PathCase{"C:/dir/sub/file.txt", "file.txt"},
                             PathCase{"C:\\dir\\", ""}, PathCase{"file.txt", "file.txt"}, PathCase{"", ""},
                             PathCase{"C:\\dir/sub/file.txt", "dir/sub/file.txt"}}) {
        EXPECT_EQ(GetFileName(c.path), YString(c.expected)) << c.path;
    }
    // The separator is dropped along with the name, so "/file" gives an empty directory just as
    // "file" does. The result alone cannot tell the root folder from no folder.
    for (const PathCase c :
         {PathCase{"C:\\dir\\file", "C:\\dir"}, PathCase{"/file", ""}, PathCase{"file", ""}, PathCase{"/a/b/c", "/a/b"}}) {
        EXPECT_EQ(GetDirectoryPart(c.path), YString(c.expected)) << c.path;
    }
}

TEST(PathTextTest, NameWithoutExtensionAndExtension) {
    // Only the last dot of the file name counts, so "archive.tar.gz" loses just ".gz". In
    // ".hidden" that dot comes first and nothing is left, and the dot in folder "a.b" is ignored.
    for (const PathCase c :
         {PathCase{"/a/archive.tar.gz", "archive.tar"}, PathCase{"/a/.hidden", ""}, PathCase{"/a.b/file", "file"}}) {
        EXPECT_EQ(GetFileNameWithoutExtension(c.path), YString(c.expected)) << c.path;
    }
    for (const PathCase c :
         {PathCase{"/a/b.c/file", ""}, PathCase{"/a/file.", ""}, PathCase{"/a/file.WAV", "WAV"}, PathCase{"", ""}}) {
        EXPECT_EQ(GetFileExtension(c.path), YString(c.expected)) << c.path;
    }
    // StripExtension keeps the folders in front of the name. A final dot with nothing behind it is
    // no extension here, so "Kick." stays whole.
    for (const PathCase c : {PathCase{"Kick.wav", "Kick"}, PathCase{"a.tar.gz", "a.tar"}, PathCase{"Kick", "Kick"},
                             PathCase{"Kick.", "Kick."}, PathCase{".hidden", ""}, PathCase{"/a/b.c/file", "/a/b.c/file"},
                             PathCase{"/a/b.c/file.x", "/a/b.c/file"}}) {
        EXPECT_EQ(StripExtension(c.path), YString(c.expected)) << c.path;
    }
}

// A dot before the last separator belongs to a folder, so "C:\a.b\song" gets ".wav" appended. The
// final dot of "song." is reused, not doubled.
TEST(PathTextTest, ChangeFileExtensionOnlyTouchesTheFileName) {
    for (const PathCase c :
         {PathCase{"C:\\a\\song.mp3", "C:\\a\\song.wav"}, PathCase{"C:\\a.b\\song", "C:\\a.b\\song.wav"},
          PathCase{"song.", "song.wav"}, PathCase{"song", "song.wav"}, PathCase{"/x.y/z", "/x.y/z.wav"}}) {
        EXPECT_EQ(ChangeFileExtension(c.path, "wav"), YString(c.expected)) << c.path;
    }
}

// Each leading ".." of the relative path takes one component off the base: "C:/a/b" with "../../x"
// loses "b", then "a". A base that itself ends in ".." has no folder to take off, so "a/.." with
// "../x" keeps both steps. A leading slash in the relative path does not restart at the root.
TEST(PathTextTest, JoinPathStepsUpAndKeepsLeadingParentComponents) {
    struct Case {
        const char* base;
        const char* relative;
        const char* expected;
    };
    for (const Case c :
         {Case{"C:/a/b", "../../x", "C:/x"}, Case{"a", "../x", "x"}, Case{"C:/a/", "/x", "C:/a/x"}, Case{"", "x", "x"},
          Case{"C:/a", "", "C:/a"}, Case{"C:/a", "/", "C:/a"}, Case{"../", "../x", "../../x"},
          Case{"a/..", "../x", "a/../../x"}, Case{"C:/a/b", "..", "C:/a/"}, Case{"C:\\a", "x", "C:\\a/x"},
          // "/" is the root folder on Linux, a base like any other.
          Case{"/", "x", "/x"}, Case{"/", "/etc", "/etc"}, Case{"/usr", "../etc", "/etc"}}) {
        EXPECT_EQ(JoinPath(c.base, c.relative), YString(c.expected)) << c.base << " + " << c.relative;
    }
}

// Empty and "." components vanish, and ".." takes back the component before it, so "a/../b"
// becomes "/base/b". An absolute name is placed below the base, and "..a" is an ordinary name.
TEST(PathTextTest, ConfinedJoinKeepsOutsideNamesInsideTheirBase) {
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case c : {Case{"a/b.txt", "/base/a/b.txt"}, Case{"a\\b\\c", "/base/a/b/c"},
                         Case{"/etc/passwd", "/base/etc/passwd"}, Case{"a/../b", "/base/b"}, Case{"./a//b/.", "/base/a/b"},
                         Case{"", "/base"}, Case{"a/..", "/base"}, Case{"..a/b..", "/base/..a/b.."}}) {
        EXPECT_EQ(JoinPathConfined("/base", c.name), YString(c.expected)) << c.name;
    }
    // An empty base adds no separator, so the result stays relative.
    EXPECT_EQ(JoinPathConfined("", "a/b"), YString("a/b"));
    // In "a/../../x" the first ".." only returns to the base; the second would leave it and is
    // refused.
    for (const char* escaping : {"..", "../x", "a/../../x", "a\\..\\..\\x", "..\\evil"}) {
        try {
            JoinPathConfined("/base", escaping);
            ADD_FAILURE() << escaping;
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), YException::kInvalidArgument);
        }
    }
    // This checks the wording alone. The loop above has already shown that "../x" throws, so no
    // failure is needed for a normal return.
    try {
        JoinPathConfined("/base", "../x");
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Path \"../x\" leaves its base folder \"/base\"."));
    }
    // The system would cut the path at a NUL: "..\0x" must not become the parent folder.
    const char16_t withNul[] = {u'.', u'.', 0, u'x'};
    // The length is passed explicitly because a reading that stops at the NUL would see just "..".
    EXPECT_THROW(JoinPathConfined("/base", YString(withNul, 4)), YException);
}

// Strict mode refuses names that the other mode would tidy up, such as "a//b", "./a" and "a/../b",
// even though they stay inside the base. Backslashes still separate components, and "..a" still
// passes.
TEST(PathTextTest, StrictConfinedJoinRefusesEveryNameThatIsNotPlain) {
    EXPECT_EQ(JoinPathConfined("/base", "a\\b/c.txt", true), YString("/base/a/b/c.txt"));
    EXPECT_EQ(JoinPathConfined("/base", "..a/b..", true), YString("/base/..a/b.."));
    for (const char* name : {"", "/etc/passwd", "\\server\\share", "C:/x", "c:x", "a//b", "a/", "./a", "a/./b", "..",
                             "a/../b", "a\\..\\..\\x"}) {
        try {
            JoinPathConfined("/base", name, true);
            ADD_FAILURE() << name;
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), YException::kInvalidArgument);
            EXPECT_EQ(e.Message(),
                      YFormat("Path \"{0}\" is not a plain relative path inside \"/base\".").AddText(name).text);
        }
    }
}

// The check alone refuses exactly the names the join refuses, with the same message.
TEST(PathTextTest, ConfinedCheckThrowsWhatTheJoinThrows) {
    const char16_t withNul[] = {u'.', u'.', 0, u'x'};
    const char16_t low = 0xDC00;
    std::vector<YString> names = {YString(withNul, 4), YString::FromUtf16(std::u16string(u"..") + low + u"/x"),
                                  YString::FromUtf16(u"a/\u00E9/../../b")};
    for (const char* name : {"a/b.txt", "a\\b\\c", "/etc/passwd", "a/../b", "./a//b/.", "", "a/..", "..a/b..", "..",
                             "../x", "a/../../x", "C:/x", "c:x", "a//b", "a/", "a/./b",
                             // Around the quick pass for plain names: drives, dots, ends, units.
                             "C:", "z:", "@:x", "[:x", "`:x", "{:x", "1:x", ":x", "a:", "a/C:x", "a\\C:", ".", "...", ".a",
                             "a.", "a/.", "a\\..", "\\", "a\\", "\x7F/\x01", "a b/~!", "\xE9", "a/\xE9"}) {
        // String literals last as long as the program, so a text that borrows their bytes stays
        // valid in the list.
        names.push_back(YString(name));              // borrowed bytes
        names.push_back(YString::FromLatin1(name));  // the same as units
    }
    // More components than a join keeps inline, stepping back below and above that count.
    YString deep;
    for (int i = 0; i < 40; ++i) deep.Append(YString("d/"));
    for (int i = 0; i < 30; ++i) deep.Append(YString("../"));
    names.push_back(deep);
    YString out = deep;
    // With 40 folders down and 30 + 11 = 41 steps back, this name ends one above the base and is
    // refused, while deep still has 10 folders left.
    for (int i = 0; i < 11; ++i) out.Append(YString("../"));
    names.push_back(out);
    for (const YString& name : names) {
        for (const bool strict : {false, true}) {
            // Both stay empty when nothing is thrown, so the comparison below covers the verdict
            // as well as the wording.
            YString joined, checked;
            // A name the quick test calls plain is kept whole by the join, '\\' made '/'.
            if (IsPlainRelativePath(name)) {
                std::string plain = ToNative(name);
                std::replace(plain.begin(), plain.end(), '\\', '/');
                // This call is outside the try blocks: if the join refused a name that the quick
                // test calls plain, the exception would end the test.
                EXPECT_EQ(ToNative(JoinPathConfined("/base", name, strict)), "/base/" + plain) << plain;
            }
            try {
                JoinPathConfined("/base", name, strict);
            } catch (const YException& e) {
                joined = e.Message();
            }
            try {
                CheckPathConfined("/base", name, strict);
            } catch (const YException& e) {
                checked = e.Message();
            }
            EXPECT_EQ(checked, joined) << ToNative(name) << (strict ? " strict" : "");
        }
    }
    EXPECT_EQ(JoinPathConfined("/base", deep), YString("/base/d/d/d/d/d/d/d/d/d/d"));
}

// Names that read as plain characters but would reach the system as "..", '/' or '\' if the
// conversion to UTF-8 let escapes of ASCII bytes or lone surrogates through. Judged by what the
// system gets: the native form of the result.
TEST(PathTextTest, ConfinedJoinIsJudgedByTheNativeForm) {
    const char16_t low = 0xDC00, high = 0xD800;
    // U+FFFD in UTF-8. It replaces a lone surrogate instead of dropping it, so ".." followed by
    // one is an ordinary folder name and not a step back.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::u16string name;
        bool strict;
        std::string native;  // of the result; empty: refused
    };
    // U+10FE2E, U+10FE2F and U+10FE5C carry the codes of '.', '/' and '\' in their low byte. Each
    // must become one U+FFFD, never the ASCII character, whereas U+10FE00 keeps its own four
    // bytes.
    for (const Case& c : {
             // An archive entry: U+10FE2E U+10FE2E U+10FE2F before the name, once "../name".
             Case{u"\U0010FE2E\U0010FE2E\U0010FE2Fname", true, "/base/" + fffd + fffd + fffd + "name"},
             // An archive writer's "srcpath": ".." and a lone low surrogate, once "../x".
             Case{std::u16string(u"..") + low + u"/x", false, "/base/.." + fffd + "/x"},
             Case{std::u16string(u"..") + low + u"/x", true, "/base/.." + fffd + "/x"},
             Case{std::u16string(u".") + high + u".", true, "/base/." + fffd + "."},
             Case{u"a\U0010FE5C..\U0010FE2F..", true, "/base/a" + fffd + ".." + fffd + ".."},
             Case{std::u16string(1, high) + u"/..", true, ""},
             Case{std::u16string(1, high) + u"/..", false, "/base"},
             Case{u"\U0010FE00", true, "/base/\xF4\x8F\xB8\x80"},
             // Plain ASCII components beside one that is not.
             Case{u"pkg/\u00E9t\u00E9/Package0.pkgy", true, "/base/pkg/\xC3\xA9t\xC3\xA9/Package0.pkgy"},
         }) {
        const YString name = YString::FromUtf16(c.name);
        // Stays empty if the join throws, which is how a refused row is expected to look.
        std::string native;
        try {
            native = ToNative(JoinPathConfined("/base", name, c.strict));
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), YException::kInvalidArgument);
        }
        EXPECT_EQ(native, c.native) << ToNative(name) << (c.strict ? " strict" : "");
    }
}

}  // namespace
