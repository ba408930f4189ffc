#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_library.h"
#include "graphics/font/font_lookup_batch.h"
#include "graphics/font/system_fonts.h"
#include "tests/graphics/font/font_test_util.h"
#include "io/streams/mapped_file.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

using namespace veltrane;

using namespace fonttest;
namespace fs = std::filesystem;

namespace {

class SystemFontsTest : public FontTest {};

// The descriptor part of a face opened from the bytes (kept alive with it).
YFontDescriptor DescribeFontBytes(const std::string& bytes) {
    YFontFace face;
    face.OpenFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return face;
}

YFontRequest Request(const char* name, bool bold, bool italic, bool acceptOtherStyles, double height = 12) {
    YFontRequest request;
    request.name = Y(name);
    request.bold = bold;
    request.italic = italic;
    request.acceptOtherStyles = acceptOtherStyles;
    request.height = height;
    return request;
}

// Writes the lookup cache as another process would: one key naming one path.
void WriteLookupCache(const char* key, const std::string& path) {
    YXmlNode cache(Y("YSystemFontCache"));
    YVariant value;
    value.SetText(Y(path));
    YHashedName name;
    name.Set(Y(key));
    cache.SetAttribute(name, value);
    cache.SaveFile(Y(LookupCachePath()), false);
}

std::string CachedPath(const char* key) {
    YXmlNode cache;
    cache.LoadFile(Y(LookupCachePath()));
    YHashedName name;
    name.Set(Y(key));
    YString path;
    cache.GetAttributeText(path, name, YString());
    return U8(path);
}

std::string Lookup(const char* name, bool bold = false, bool italic = false, bool acceptOtherStyles = false) {
    YFontDescriptor out;
    YSystemFontCache::GetSystemFontDescriptor(Y(name), bold, italic, acceptOtherStyles, out);
    return U8(out.path);
}

std::string ErrorOf(const std::function<void()>& step, int32_t* code = nullptr) {
    try {
        step();
    } catch (const YException& e) {
        if (code) *code = e.Code();
        return U8(e.Message());
    }
    return "no error";
}

}  // namespace

TEST_F(SystemFontsTest, FaceNamesFromFiles) {
    const struct {
        std::string file;
        const char* faceName;
        uint8_t bold, italic;
    } cases[] = {
        {DejaVu("DejaVuSans.ttf"), "DejaVu Sans Book", 0, 0},  // Debian names the regular style "Book"
        {DejaVu("DejaVuSans-Bold.ttf"), "DejaVu Sans", 1, 0},
        {DejaVu("DejaVuSans-BoldOblique.ttf"), "DejaVu Sans Bold Oblique", 1, 1},
        {Roboto("Roboto-Regular.ttf"), "Roboto", 0, 0},
        {Roboto("Roboto-Italic.ttf"), "Roboto", 0, 1},
    };
    for (const auto& c : cases) {
        const YFontDescriptor descriptor = DescribeFontBytes(ReadBytes(c.file));
        EXPECT_EQ(U8(descriptor.faceName), c.faceName) << c.file;
        EXPECT_EQ(descriptor.bold, c.bold) << c.file;
        EXPECT_EQ(descriptor.italic, c.italic) << c.file;
    }
    int32_t code = -1;
    EXPECT_EQ(ErrorOf([] { DescribeFontBytes(WithoutNameTable(DejaVu("DejaVuSans.ttf"))); }, &code),
              "Invalid font family name.");
    EXPECT_EQ(code, 0);
}

TEST_F(SystemFontsTest, LookupKeysAndDescriptorExchange) {
    EXPECT_EQ(U8(YSystemFontCache::LookupKey(Y("Ab Cd"), true, false)), "AbCdB0");
    EXPECT_EQ(U8(YSystemFontCache::LookupKey(Y("Segoe UI"), true, false)), "SegoeUIB0");
    EXPECT_EQ(U8(YSystemFontCache::LookupKey(Y(" D\xC3\xA9j\xC3\xA0-Vu\t"), false, true)), "DjVu0I");

    YXmlNode element(Y("Font"));
    YFontDescriptor saved;
    saved.path = Y("/f/a.ttf");
    saved.faceName = Y("A Book");
    saved.bold = 1;
    saved.Exchange({true, &element});
    EXPECT_EQ(element.Attributes().Count(), 3);  // no "I" for a style that is not set
    YFontDescriptor loaded;
    loaded.italic = 1;
    loaded.Exchange({false, &element});
    EXPECT_EQ(U8(loaded.path), "/f/a.ttf");
    EXPECT_EQ(U8(loaded.faceName), "A Book");
    EXPECT_EQ(loaded.bold, 1);
    EXPECT_EQ(loaded.italic, 0);
}

TEST_F(SystemFontsTest, StylesAndFallbacks) {
    Install(DejaVu("DejaVuSans-Bold.ttf"), SystemFontFolder() + "/dejavu", "DejaVuSans-Bold.ttf");
    Install(Roboto("Roboto-Regular.ttf"), SystemFontFolder() + "/roboto", "Roboto-Regular.ttf");

    // Only a Bold file in the family "DejaVu Sans": asked regular with other styles accepted.
    YFontDescriptor out;
    YSystemFontCache::GetSystemFontDescriptor(Y("DejaVu Sans"), false, false, true, out);
    EXPECT_EQ(U8(out.path), SystemFontFolder() + "/dejavu/DejaVuSans-Bold.ttf");
    EXPECT_EQ(out.bold, 1);
    YFont onlyBold;
    onlyBold.Set(Request("DejaVu Sans", false, false, true));
    ASSERT_NE(onlyBold.Face(), nullptr);
    EXPECT_EQ(onlyBold.Face()->bold, 1);  // the file's face, unchanged
    EXPECT_EQ(onlyBold.Face()->Widening(), 0x10000);

    // Only a Regular file asked bold: refused without other styles, widened with them (the
    // lookup cache then answers the key whatever the flag).
    int32_t code = -1;
    YFont refused;
    EXPECT_EQ(ErrorOf([&] { refused.Set(Request("Roboto", true, false, false)); }, &code),
              "Font Roboto was not found in the system with correct styles.");
    EXPECT_EQ(code, 0);
    YFont widened;
    widened.Set(Request("roboto", true, false, true));
    EXPECT_EQ(U8(widened.Face()->path), SystemFontFolder() + "/roboto/Roboto-Regular.ttf");
    EXPECT_EQ(widened.Face()->bold, 1);
    EXPECT_EQ(widened.Face()->Widening(), 0x14000);
    EXPECT_EQ(ErrorOf([&] { refused.Set(Request("No Such Font", false, false, true)); }, &code),
              "Font No Such Font was not found in the system.");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(refused.Face(), nullptr);
}

// Debian's DejaVu Sans names its regular style "Book": asked by the family's name, that face is
// the regular one, on the first lookup (a fresh home, no lookup cache) as on every later one.
TEST_F(SystemFontsTest, AFamilysNamedRegularStyleAnswersTheFamily) {
    Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder() + "/dejavu", "DejaVuSans.ttf");
    Install(DejaVu("DejaVuSans-Bold.ttf"), SystemFontFolder() + "/dejavu", "DejaVuSans-Bold.ttf");
    struct Case {
        bool bold;
        bool accept;
        const char* file;
    };
    const Case cases[] = {
        {false, false, "DejaVuSans.ttf"},
        {false, true, "DejaVuSans.ttf"},  // not the Bold file, whose face name is the family's
        {true, false, "DejaVuSans-Bold.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.accept ? " accepting other styles" : ""));
        YFont font;
        font.Set(Request("DejaVu Sans", c.bold, false, c.accept));
        ASSERT_NE(font.Face(), nullptr);
        EXPECT_EQ(U8(font.Face()->path), SystemFontFolder() + "/dejavu/" + c.file);
        EXPECT_EQ(font.Face()->Widening(), 0x10000);  // nothing synthesised
    }
    // Italic has no face of its name here: refused without other styles, as before.
    YFont italic;
    EXPECT_EQ(ErrorOf([&] { italic.Set(Request("DejaVu Sans", false, true, false)); }),
              "Font DejaVu Sans was not found in the system with correct styles.");
}

TEST_F(SystemFontsTest, SecondRequestComesFromTheLookupCache) {
    Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder(), "DejaVuSans.ttf");
    YFontDescriptor first;
    YSystemFontCache::GetSystemFontDescriptor(Y("DejaVu Sans Book"), false, false, false, first);
    ASSERT_TRUE(SystemFontList::Instance().scanned);

    // A fresh library has no list; the same key is answered without a scan.
    ReleaseFontLibrary();
    AcquireFontLibrary();
    YFontDescriptor second;
    YSystemFontCache::GetSystemFontDescriptor(Y("dejavu sans book"), false, false, false, second);
    EXPECT_FALSE(SystemFontList::Instance().scanned);
    EXPECT_EQ(U8(second.path), U8(first.path));
    EXPECT_EQ(U8(second.faceName), "dejavu sans book");  // the request's name, as asked
}

TEST_F(SystemFontsTest, LookupCacheEntriesOutsideTheFontFoldersOrGoneAreResolvedAnew) {
    const std::string moved = Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder() + "/b", "DejaVuSans.ttf");
    const struct {
        std::string cachedPath;
    } cases[] = {
        {DejaVu("DejaVuSans.ttf")},                       // a real font, but outside the font folders
        {SystemFontFolder() + "/a/DejaVuSans.ttf"},       // inside, but the file was removed
        {SystemFontFolder() + "/b/../b/DejaVuSans.ttf"},  // not a plain path
    };
    for (const auto& c : cases) {
        WriteLookupCache("DejaVuSansBook00", c.cachedPath);
        EXPECT_EQ(Lookup("DejaVu Sans Book"), moved) << c.cachedPath;
        EXPECT_EQ(CachedPath("DejaVuSansBook00"), moved) << c.cachedPath;
    }
}

// The lookup cache is kept parsed between lookups; whatever changes the file is still seen.
TEST_F(SystemFontsTest, LookupCacheChangedBetweenLookupsIsReadAgain) {
    const std::string a = Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder() + "/a", "DejaVuSans.ttf");
    const std::string b = Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder() + "/b", "DejaVuSans.ttf");
    WriteLookupCache("DejaVuSansBook00", a);
    EXPECT_EQ(Lookup("DejaVu Sans Book"), a);
    WriteLookupCache("DejaVuSansBook00", b);  // the same size, written at once
    EXPECT_EQ(Lookup("DejaVu Sans Book"), b);
    WriteBytes(LookupCachePath(), "<?xml version=\"1.0\"?>\n<YSystemFontCache DejaVuSansBook00=\"" + a + "\"/>\n");
    EXPECT_EQ(Lookup("DejaVu Sans Book"), a);  // the text form reads as well
    // Rewritten in place at once, to the same size: the same file, its change time perhaps too.
    WriteBytes(LookupCachePath(), "<?xml version=\"1.0\"?>\n<YSystemFontCache DejaVuSansBook00=\"" + b + "\"/>\n");
    EXPECT_EQ(Lookup("DejaVu Sans Book"), b);
    EXPECT_FALSE(SystemFontList::Instance().scanned);
}

// The lookups of one batch look at each font file once: the file as the batch first saw it
// answers its later looks, and the first look after the batch sees the change. A cached path that
// names no regular file is never trusted.
TEST_F(SystemFontsTest, LookupsOfOneBatchLookAtEachFontFileOnce) {
    const std::string a = Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder() + "/a", "DejaVuSans.ttf");
    const std::string b = SystemFontFolder() + "/b/DejaVuSans.ttf";
    fs::create_directories(b);
    WriteLookupCache("DejaVuSansBook00", b);
    std::shared_ptr<YMappedFile> mapped;
    {
        const YFontLookupBatch batch;
        EXPECT_EQ(Lookup("DejaVu Sans Book"), a);
        mapped = SharedFontFileMapping(Y(a));
        // Replaced as installers do: a new file renamed over the old one.
        WriteBytes(a + ".new", ReadBytes(DejaVu("DejaVuSans-Bold.ttf")));
        ASSERT_EQ(std::rename((a + ".new").c_str(), a.c_str()), 0);
        {
            const YFontLookupBatch inner;  // nested: the outer batch's looks stand
            EXPECT_EQ(SharedFontFileMapping(Y(a)), mapped);
        }
        EXPECT_EQ(SharedFontFileMapping(Y(a)), mapped);
        EXPECT_EQ(Lookup("DejaVu Sans Book"), a);
    }
    EXPECT_NE(SharedFontFileMapping(Y(a)), mapped);
}

// A cached path in a font folder made after the folders were last looked at is trusted; once the
// folder is gone again, the font list answers.
TEST_F(SystemFontsTest, FontFolderMadeOrRemovedBetweenLookups) {
    const std::string root = std::getenv("VELTRANE_ROOT");
    const std::string user = root + "/home/.fonts";
    std::error_code ignored;
    fs::remove_all(user, ignored);
    const std::string system = Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder(), "DejaVuSans.ttf");
    EXPECT_EQ(Lookup("DejaVu Sans Book"), system);
    EXPECT_EQ(Lookup("DejaVu Sans Book"), system);  // from the cache: the folders are looked at

    const std::string own = Install(DejaVu("DejaVuSans.ttf"), user, "DejaVuSans.ttf");
    WriteLookupCache("DejaVuSansBook00", own);
    EXPECT_EQ(Lookup("DejaVu Sans Book"), own);
    fs::remove_all(user);
    EXPECT_EQ(Lookup("DejaVu Sans Book"), system);
    EXPECT_EQ(CachedPath("DejaVuSansBook00"), system);

    // A family added to a new folder is found by the next start's scan.
    const std::string roboto = Install(Roboto("Roboto-Regular.ttf"), user, "Roboto-Regular.ttf");
    EXPECT_EQ(ErrorOf([] { Lookup("Roboto"); }), "Font Roboto was not found in the system.");
    ReleaseFontLibrary();
    AcquireFontLibrary();
    EXPECT_EQ(Lookup("Roboto"), roboto);
    fs::remove_all(user, ignored);
}

TEST_F(SystemFontsTest, DamagedLookupCacheIsRebuilt) {
    const std::string font = Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder(), "DejaVuSans.ttf");
    WriteLookupCache("DejaVuSansBook00", font);
    const std::string whole = ReadBytes(LookupCachePath());
    const std::string damaged[] = {"", "not a cache", whole.substr(0, whole.size() - 3), "<YSystemFontCache", "$%%%"};
    for (const std::string& bytes : damaged) {
        ASSERT_EQ(Lookup("DejaVu Sans Book"), font);  // kept parsed
        WriteBytes(LookupCachePath(), bytes);
        EXPECT_EQ(Lookup("DejaVu Sans Book"), font) << bytes;
        EXPECT_EQ(CachedPath("DejaVuSansBook00"), font) << bytes;
        EXPECT_TRUE(SystemFontList::Instance().scanned) << bytes;

        // The next start answers from the rebuilt file.
        ReleaseFontLibrary();
        AcquireFontLibrary();
        EXPECT_EQ(Lookup("DejaVu Sans Book"), font) << bytes;
        EXPECT_FALSE(SystemFontList::Instance().scanned) << bytes;
    }
}

// The same requests give the same answers and errors from the kept cache as after a restart that
// reads the cache file again. (A first answer names the file's face and styles, a cached one the
// request's.)
TEST_F(SystemFontsTest, RepeatedRequestsGiveTheSameAnswers) {
    Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder(), "DejaVuSans.ttf");
    Install(DejaVu("DejaVuSans-Bold.ttf"), SystemFontFolder(), "DejaVuSans-Bold.ttf");
    Install(Roboto("Roboto-Regular.ttf"), SystemFontFolder() + "/roboto", "Roboto-Regular.ttf");
    Install(Roboto("Roboto-Italic.ttf"), SystemFontFolder() + "/roboto", "Roboto-Italic.ttf");
    const struct {
        const char* name;
        bool bold, italic, acceptOtherStyles;
    } requests[] = {
        {"DejaVu Sans Book", false, false, false},
        {"DejaVu Sans", true, false, false},
        {"DejaVu Sans", false, true, true},
        {"Roboto", false, false, false},
        {"ROBOTO", true, false, true},
        {"Roboto", false, true, false},
        {"Roboto", true, true, false},
        {"No Such Font", false, false, true},
    };
    auto answers = [&] {
        std::vector<std::string> out;
        for (const auto& r : requests) {
            std::string answer;
            const std::string error = ErrorOf([&] {
                YFontDescriptor d;
                YSystemFontCache::GetSystemFontDescriptor(Y(r.name), r.bold, r.italic, r.acceptOtherStyles, d);
                answer = U8(d.path) + "|" + U8(d.faceName) + "|" + std::to_string(d.bold) + std::to_string(d.italic);
            });
            out.push_back(answer + error);
        }
        return out;
    };
    const std::vector<std::string> cold = answers();
    EXPECT_EQ(cold[2], SystemFontFolder() + "/DejaVuSans-Bold.ttf|DejaVu Sans|10no error");
    EXPECT_EQ(cold[4], SystemFontFolder() + "/roboto/Roboto-Regular.ttf|Roboto|00no error");
    const std::vector<std::string> cached = answers();
    EXPECT_EQ(cached[2], SystemFontFolder() + "/DejaVuSans-Bold.ttf|DejaVu Sans|01no error");
    EXPECT_EQ(cached[4], SystemFontFolder() + "/roboto/Roboto-Regular.ttf|ROBOTO|10no error");
    EXPECT_EQ(cached[6], "Font Roboto was not found in the system with correct styles.");
    EXPECT_EQ(cached[7], "Font No Such Font was not found in the system.");
    EXPECT_EQ(answers(), cached);
    ReleaseFontLibrary();
    AcquireFontLibrary();
    EXPECT_EQ(answers(), cached);
    EXPECT_TRUE(SystemFontList::Instance().scanned);  // by the two requests that fail
}

TEST_F(SystemFontsTest, ScanReconcilesTheAllFontsCache) {
    const std::string kept = Install(Roboto("Roboto-Regular.ttf"), SystemFontFolder(), "Roboto-Regular.ttf");
    YFont::EnsureSystemFonts();
    ASSERT_EQ(SystemFontList::Instance().fonts.size(), 1u);

    // Next start: a cached file is gone, a new one sits in a sub-folder, a collection holds two
    // faces, a file without a family name is skipped and a text file is no font at all.
    fs::remove(kept);
    const std::string added = Install(Roboto("Roboto-Italic.ttf"), SystemFontFolder() + "/sub/deeper", "RI.TTF");
    const std::string collection = SystemFontFolder() + "/pair.otf";
    WriteBytes(collection, MakeCollection({DejaVu("DejaVuSans.ttf"), DejaVu("DejaVuSans-Bold.ttf")}));
    WriteBytes(SystemFontFolder() + "/nameless.ttf", WithoutNameTable(DejaVu("DejaVuSans.ttf")));
    WriteBytes(SystemFontFolder() + "/text.ttf", "not a font");
    ReleaseFontLibrary();
    AcquireFontLibrary();
    YFont::EnsureSystemFonts();

    const auto& fonts = SystemFontList::Instance().fonts;
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(U8(fonts[0]->path), collection);  // sorted by face name: "DejaVu Sans Book" first
    EXPECT_EQ(U8(fonts[0]->faceName), "DejaVu Sans Book");
    EXPECT_EQ(U8(fonts[1]->path), added);
    EXPECT_EQ(fonts[1]->italic, 1);

    YXmlNode cache;
    cache.LoadFile(Y(AllFontsCachePath()));
    std::vector<std::string> cached;
    for (YXmlNode* child = cache.FirstChild(); child; child = child->NextSibling()) {
        YString path;
        child->GetAttributeText(path, YHashedName::FromLiteral("Path"), YString());
        cached.push_back(U8(path));
    }
    EXPECT_EQ(cached, (std::vector<std::string>{collection, added}));  // the stale element dropped
}

TEST_F(SystemFontsTest, SortKeepsFamiliesTogetherInStyleOrder) {
    SystemFontList list;
    const struct {
        const char* name;
        uint8_t italic, bold;
    } entries[] = {{"b", 1, 1}, {"A", 0, 1}, {"b", 0, 0}, {"a", 1, 0}, {"B", 1, 0}, {"a", 0, 0}, {"b", 1, 0}};
    for (const auto& e : entries) {
        auto descriptor = std::make_unique<YFontDescriptor>();
        descriptor->faceName = Y(e.name);
        descriptor->italic = e.italic;
        descriptor->bold = e.bold;
        list.fonts.push_back(std::move(descriptor));
    }
    SortSystemFonts(list);
    std::string order;
    for (const auto& d : list.fonts) order += U8(d->faceName) + std::to_string(d->italic) + std::to_string(d->bold) + " ";
    EXPECT_EQ(order, "a00 A01 a10 b00 B10 b10 b11 ");  // B10 before b10: scan order kept
}

TEST_F(SystemFontsTest, SetTwiceOpensNothingAndAFailedRequestIsTriedAgain) {
    Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder(), "DejaVuSans.ttf");
    YFont font;
    font.Set(Request("DejaVu Sans Book", false, false, false));
    YFontFace* face = font.Face();
    ASSERT_NE(face, nullptr);
    fs::remove(LookupCachePath());
    font.Set(Request("DEJAVU SANS BOOK", false, false, false));
    EXPECT_EQ(font.Face(), face);
    EXPECT_EQ(face->ReferenceCount(), 1);
    EXPECT_FALSE(fs::exists(LookupCachePath()));  // no lookup was made

    // A failing request is not remembered: repeating it fails again, the old face stays.
    const YFontRequest missing = Request("Missing", false, false, true);
    EXPECT_THROW(font.Set(missing), YException);
    EXPECT_THROW(font.Set(missing), YException);
    EXPECT_EQ(font.Face(), face);
    EXPECT_EQ(U8(font.Request().name), "DejaVu Sans Book");
}

TEST_F(SystemFontsTest, FontFoldersAreListedWhenTheyExist) {
    const std::string root = std::getenv("VELTRANE_ROOT");
    const std::string user = root + "/home/.fonts";
    std::error_code ignored;
    fs::remove_all(user, ignored);
    auto listed = [] {
        std::vector<std::string> folders;
        for (const YString& folder : FontFolderList()) folders.push_back(U8(folder));
        return folders;
    };
    const std::string own = U8(YModule::GetDataPath_Global(Y("Fonts")));
    EXPECT_EQ(listed(), (std::vector<std::string>{own, root + "/usr/share/fonts"}));
    fs::create_directories(user);
    fs::create_directories(root + "/home/.local/share/fonts");
    EXPECT_EQ(listed(),
              (std::vector<std::string>{own, root + "/usr/share/fonts", root + "/home/.local/share/fonts", user}));
    fs::remove_all(user, ignored);
    fs::remove_all(root + "/home/.local/share/fonts", ignored);
}

// Two processes share the cache files: each looks fonts up (writing the lookup cache and the font
// list again and again) while a third keeps overwriting both with damaged bytes, as a writer
// without whole-file writes would. No lookup fails and no exception leaves the library.
TEST_F(SystemFontsTest, ProcessesSharingTheCacheFilesNeverFail) {
    const std::string font = Install(DejaVu("DejaVuSans.ttf"), SystemFontFolder(), "DejaVuSans.ttf");
    const std::string all = U8(YModule::GetDataPath_File_User(Y("SystemFonts11all.cache"), false));
    auto child = [](const std::function<bool()>& body) {
        const pid_t pid = fork();
        if (pid == 0) _exit(body() ? 0 : 1);
        return pid;
    };
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        children.push_back(child([&] {
            for (int i = 0; i < 150; ++i) {
                try {
                    // A restart now and then reads both files again.
                    if (i % 10 == 0) {
                        ReleaseFontLibrary();
                        AcquireFontLibrary();
                    }
                    const std::string found = Lookup(i % 2 ? "DejaVu Sans Book" : "dejavu sans book");
                    if (found != font) {
                        std::fprintf(stderr, "lookup %d gave %s\n", i, found.c_str());
                        return false;
                    }
                    Lookup("DejaVu Sans Book", i % 3 == 0, i % 5 == 0, true);  // other keys of the cache
                } catch (const YException& e) {
                    std::fprintf(stderr, "lookup %d threw %s\n", i, U8(e.Message()).c_str());
                    return false;
                } catch (...) {
                    std::fprintf(stderr, "lookup %d threw\n", i);
                    return false;
                }
            }
            return true;
        }));
    }
    children.push_back(child([&] {
        for (int i = 0; i < 300; ++i) {
            WriteBytes(LookupCachePath(), i % 2 ? "<YSystemFontCache Dej" : "");
            WriteBytes(all, i % 3 ? "YBX\x01\x02" : "<YSystemFontCacheAll><Font");
            usleep(500);
        }
        return true;
    }));
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}
