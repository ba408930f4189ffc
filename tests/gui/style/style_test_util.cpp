/*
 * Builds style packages and image resources as byte strings and loads them into a style through
 * memory streams. A Package collects definition attributes and resources, Bytes serializes them
 * into one library, and TestStyle::Use feeds that to the style. The StyleTest constructor puts a
 * font under the test root before starting the font library, which the fixture needs before a
 * style loads its fonts.
 */
#include "tests/gui/style/style_test_util.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "graphics/font/font_library.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace styletest {
namespace {

// The initializer runs for its effect during start-up, ahead of the fixtures, whose constructor
// reads VELTRANE_ROOT. The variable itself is never read.
[[maybe_unused]] const bool kGOwnRoot = [] {
    veltrane::test::UseOwnTestRoot("style");
    return true;
}();

YHashedName Name(const char* text) {
    YHashedName name;
    name.Set(YString(text));
    return name;
}

// Lowest byte first: 0x01020304 becomes 04 03 02 01. The braced list fixes the length at four, so
// zero bytes are kept.
std::string Int32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

}  // namespace

YString Y(const std::string& utf8) { return FromNative(utf8); }
std::string U8(const YString& text) { return ToNative(text); }

Package::Package() : root(std::make_unique<YXmlNode>(YString("ystyle"))) {}
Package::~Package() = default;

void Package::AddFonts(const char* family, double height, bool withLarge4) {
    YXmlNode* fonts = root->GetOrAddSubItem("fonts");
    const char* names[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
    // "large4" is last in the table, so stopping at 7 leaves out just that font.
    for (int i = 0; i < (withLarge4 ? 8 : 7); ++i) {
        YXmlNode* font = fonts->AddChild(names[i]);
        YVariant h;
        h.SetDouble(height);
        font->SetAttribute(Name("height"), h);
        YVariant n;
        n.SetText(family);
        font->AddChild("face")->SetAttribute(Name("name"), n);
    }
}

void Package::Set(const char* name, const YString& value) {
    YVariant v;
    v.SetText(value);
    root->SetAttribute(Name(name), v);
}

void Package::SetInt(const char* name, int32_t value) {
    YVariant v;
    v.SetInt32(value);
    root->SetAttribute(Name(name), v);
}

// Layout: three 32-bit numbers (0, index size, data size), then the index, then the resource data
// end to end.
std::string Package::Bytes() const {
    YXmlNode index(YString("ystyle"));
    // The resource list goes into a copy, so the package stays unchanged and Bytes can be called
    // again.
    index.Assign(*root);
    YXmlNode* list = index.GetOrAddSubItem("resources");
    std::string data;
    for (const auto& [id, bytes] : resources) {
        YXmlNode* entry = list->AddChild("resource");
        YVariant v;
        v.SetText(Y(id));
        entry->SetAttribute(Name("id"), v);
        // Taken before the bytes are appended, so it is the start of this resource within the data
        // block. Resources of 3 and 5 bytes get offsets 0 and 3.
        v.SetInt32(static_cast<int32_t>(data.size()));
        entry->SetAttribute(Name("offset"), v);
        v.SetInt32(static_cast<int32_t>(bytes.size()));
        entry->SetAttribute(Name("size"), v);
        data += bytes;
    }
    YMemoryStream stream;
    index.SaveYbx(stream, false);
    std::string indexBytes(static_cast<size_t>(stream.GetSize()), '\0');
    // Writing left the position at the end, so rewind before reading back.
    stream.Seek(0, 0);
    stream.Read(indexBytes.data(), static_cast<int64_t>(indexBytes.size()));
    return Int32(0) + Int32(static_cast<uint32_t>(indexBytes.size())) + Int32(static_cast<uint32_t>(data.size())) +
           indexBytes + data;
}

std::string Tga(int32_t width, int32_t height, uint32_t colour) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    // Sizes are stored low byte first: a width of 300 gives 44 here and 1 in the next byte.
    bytes[12] = static_cast<char>(width & 255);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 255);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    // In the TGA descriptor this means 8 alpha bits and rows running from the top.
    bytes[17] = 0x28;
    // Low byte first turns 0xAARRGGBB into the blue, green, red, alpha order of TGA pixels.
    for (int32_t i = 0; i < width * height; ++i) bytes += Int32(colour);
    return bytes;
}

// A 20-byte header, then one byte per pixel: a 9 x 9 mask takes 101 bytes.
std::string Mask(int32_t width, int32_t height, uint8_t value) {
    std::string bytes = "MASK" + Int32(static_cast<uint32_t>(width)) + Int32(static_cast<uint32_t>(height)) + Int32(0) +
                        Int32(0);
    bytes.append(static_cast<size_t>(width * height), static_cast<char>(value));
    return bytes;
}

std::string Deflate(const std::string& bytes) {
    YMemoryStream target;
    {
        YZlibStream deflater;
        deflater.Init(&target, true, 9);
        deflater.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Finish must come before the size is taken below, since compressed data may still be
        // pending. The inner scope also ends the deflater before its target is read.
        deflater.Finish();
    }
    std::string out(static_cast<size_t>(target.GetSize()), '\0');
    target.Seek(0, 0);
    target.Read(out.data(), static_cast<int64_t>(out.size()));
    return out;
}

void TestStyle::Use(const Package& package) {
    const std::string bytes = package.Bytes();
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, 0);
    LoadResources(stream);
    ReadDefinition(nullptr);
}

StyleTest::StyleTest() {
    const fs::path fonts = fs::path(std::getenv("VELTRANE_ROOT")) / "usr/share/fonts";
    fs::create_directories(fonts);
    // The constructor runs for each test, so from the second one on the file may already exist.
    // Without skip_existing, copy_file would throw then.
    fs::copy_file("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf", fonts / "Roboto-Regular.ttf",
                  fs::copy_options::skip_existing);
    AcquireFontLibrary();
}

// A base destructor runs after the derived fixture's members are destroyed, so styles held there
// have already let go of their fonts.
StyleTest::~StyleTest() { ReleaseFontLibrary(); }

}  // namespace styletest
