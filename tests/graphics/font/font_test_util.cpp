/*
 * Builds the files and folders the font tests run against. Font bytes are read whole into strings,
 * edited in place through big-endian helpers, and written back as plain copies, collections or
 * fonts with no readable name. The fixture empties the font folders and both cache files before it
 * acquires the library, so each test starts from a known state on disk.
 */
#include "tests/graphics/font/font_test_util.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "graphics/font/font_library.h"
#include "tests/support/temp_dir.h"
#include "core/text/utf8_codec.h"
#include "xml/module/module.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace fonttest {
namespace {

// A root of this process's own below the given test root, set before any folder is looked up.
[[maybe_unused]] const bool kGOwnRoot = [] {
    veltrane::test::UseOwnTestRoot("fonts");
    return true;
}();

// Reads big-endian. Each char goes through uint8_t first, since a signed char of 0x80 or more
// would otherwise spread its sign bits over the higher bytes. The caller keeps offset + 4 within
// the string.
uint32_t Read32(const std::string& bytes, size_t offset) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 2])) << 8 | static_cast<uint8_t>(bytes[offset + 3]);
}

void Write32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

uint16_t TableCount(const std::string& font) {
    return static_cast<uint16_t>(static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]));
}

}  // namespace

std::string DejaVu(const std::string& file) { return "/usr/share/fonts/truetype/dejavu/" + file; }
std::string Roboto(const std::string& file) { return "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/" + file; }
// VELTRANE_ROOT must be set by now, because a std::string can't be built from a null pointer.
std::string SystemFontFolder() { return std::string(std::getenv("VELTRANE_ROOT")) + "/usr/share/fonts"; }
std::string LookupCachePath() { return ToNative(YModule::GetDataPath_File_User("SystemFonts11.cache", false)); }
std::string AllFontsCachePath() { return ToNative(YModule::GetDataPath_File_User("SystemFonts11all.cache", false)); }

// A file that can't be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An existing file is truncated and rewritten in place. The temporary stream closes at the end of
// its statement, so readers see the bytes once this returns.
void WriteBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Install(const std::string& source, const std::string& folder, const std::string& name) {
    const std::string target = folder + "/" + name;
    WriteBytes(target, ReadBytes(source));
    return target;
}

std::string MakeCollection(const std::vector<std::string>& fonts) {
    // "ttcf", version 1.0, the count, one offset per font; each font's table offsets are
    // absolute, so they move by where the font lands.
    std::string out(12 + 4 * fonts.size(), '\0');
    out.replace(0, 4, "ttcf");
    Write32(out, 4, 0x00010000);
    Write32(out, 8, static_cast<uint32_t>(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        while (out.size() % 4) out.push_back('\0');
        std::string font = ReadBytes(fonts[i]);
        // Taken after the padding: with two fonts the header is 20 bytes, so the first base is 20;
        // a first font of 101 bytes ends at 121 and the second starts at 124.
        const uint32_t base = static_cast<uint32_t>(out.size());
        for (uint16_t t = 0; t < TableCount(font); ++t) {
            const size_t record = 12 + 16 * static_cast<size_t>(t);
            Write32(font, record + 8, Read32(font, record + 8) + base);
        }
        Write32(out, 12 + 4 * i, base);
        out += font;
    }
    return out;
}

std::string WithoutNameTable(const std::string& font) {
    std::string bytes = ReadBytes(font);
    for (uint16_t t = 0; t < TableCount(bytes); ++t) {
        const size_t record = 12 + 16 * static_cast<size_t>(t);
        // The replacement tag is also four bytes, so no table moves and the offsets stay valid.
        if (bytes.compare(record, 4, "name") == 0) bytes.replace(record, 4, "nam_");
    }
    return bytes;
}

YString Y(const std::string& utf8) { return FromNative(utf8); }
std::string U8(const YString& text) { return ToNative(text); }

void FontTest::SetUp() {
    std::error_code ignored;
    fs::remove_all(SystemFontFolder(), ignored);
    fs::remove_all(ToNative(YModule::GetDataPath_Global("Fonts")), ignored);
    fs::remove(LookupCachePath(), ignored);
    fs::remove(AllFontsCachePath(), ignored);
    fs::create_directories(SystemFontFolder());
    // Comes last, so the library can't pick up fonts or caches left by an earlier test.
    AcquireFontLibrary();
}

// Pairs with the acquire in SetUp; a test that releases the library midway must acquire it again.
void FontTest::TearDown() { ReleaseFontLibrary(); }

}  // namespace fonttest
