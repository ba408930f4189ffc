// Reading knob film strips into the textured style: a package of 20 strips of 64 x 6400 pixels
// (100 square frames each, stored as frame deltas, uncompressed TGA) read through the knob
// element reader at scale 1.5: each strip's TGA loaded, its frames decoded, recoloured toward the
// style's background colour and resized bilinearly to 96 x 9600. Beside the same bytes done
// directly: the pixels copied out of the TGA and their frames decoded by a plain loop, then
// recoloured by pixman (PIXMAN_OP_HSL_COLOR with a solid colour) and scaled bilinearly by pixman.
// Goal: ours within 1.5x.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "graphics/font/font_library.h"
#include "gui/style/element_image.h"
#include "gui/style/elements.h"
#include "gui/style/plain_style.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"
#include "xml/module/library_subsystems.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

constexpr int32_t kStrips = 20;
constexpr int32_t kSize = 64;
constexpr int32_t kFrames = 100;
constexpr double kScale = 1.5;
constexpr uint32_t kBackground = 0xFF409CFF;  // the main colour the strips are recoloured toward

YHashedName Name(const char* text) {
    YHashedName name;
    name.Set(YString(text));
    return name;
}

void SetText(YXmlNode& node, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(FromNative(text));
    node.SetAttribute(Name(name), value);
}

void SetInt(YXmlNode& node, const char* name, int32_t number) {
    YVariant value;
    value.SetInt32(number);
    node.SetAttribute(Name(name), value);
}

void Append32(std::string& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
}

// A knob strip: a grey disc with a light value line turning from frame to frame, each frame after
// the first stored as its byte-wise difference to the frame above plus 128.
std::string StripTga(int32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kSize) * kSize * kFrames);
    const double c = kSize / 2.0;
    for (int32_t f = 0; f < kFrames; ++f) {
        const double angle = -2.356 + 4.712 * f / (kFrames - 1);
        const double dx = std::sin(angle), dy = -std::cos(angle);
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x) {
                const double px = x + 0.5 - c, py = y + 0.5 - c;
                const double r = std::sqrt(px * px + py * py);
                uint32_t pixel = 0;
                if (r < c * 0.8) {
                    const double along = px * dx + py * dy, across = std::fabs(px * dy - py * dx);
                    const uint32_t grey = along > 4 && along < c * 0.65 && across < 2 ? 235 : 90 + (seed * 3 + y) % 60;
                    pixel = 0xFF000000u | grey << 16 | grey << 8 | grey;
                }
                pixels[static_cast<size_t>(f * kSize + y) * kSize + x] = pixel;
            }
        }
    }
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(kSize);
    tga[14] = static_cast<char>((kSize * kFrames) & 255);
    tga[15] = static_cast<char>((kSize * kFrames) >> 8);
    tga[16] = 32;
    tga[17] = 0x28;
    std::string body(pixels.size() * 4, '\0');
    std::memcpy(body.data(), pixels.data(), body.size());
    const size_t distance = static_cast<size_t>(kSize) * kSize * 4;
    for (size_t i = body.size(); i-- > distance;)
        body[i] = static_cast<char>(static_cast<uint8_t>(body[i]) - static_cast<uint8_t>(body[i - distance]) + 128);
    return tga + body;
}

// The package: the style base's fonts and main colours, "Resize" 1.5, and one knob element per
// strip below "strips", the strips as uncompressed resources.
struct Bench {
    std::string packageBytes;
    std::vector<std::string> strips;
    std::unique_ptr<YPlainStyle> style;
};

Bench& Setup() {
    static Bench bench = [] {
        const fs::path root = fs::temp_directory_path() / ("bench_style_read." + std::to_string(getpid()));
        fs::create_directories(root / "usr/share/fonts");
        fs::copy_file("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
                      root / "usr/share/fonts/Roboto-Regular.ttf", fs::copy_options::skip_existing);
        setenv("VELTRANE_ROOT", root.c_str(), 1);
        LoadEmbeddedResources();
        AcquireFontLibrary();

        Bench out;
        YXmlNode index(YString("ystyle"));
        SetText(index, "MainColor0", "409CFF");
        SetText(index, "Resize", "1.5");
        YXmlNode* fonts = index.AddChild(YString("fonts"));
        for (const char* font : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
            YXmlNode* element = fonts->AddChild(YString(font));
            SetInt(*element, "height", 13);
            SetText(*element->AddChild(YString("face")), "name", "Roboto");
        }
        YXmlNode* knobs = index.AddChild(YString("strips"));
        YXmlNode* resources = index.AddChild(YString("resources"));
        std::string data;
        for (int32_t i = 0; i < kStrips; ++i) {
            const std::string id = "strip" + std::to_string(i);
            YXmlNode* image = knobs->AddChild(YString("knob"))
                                  ->AddChild(YString("image"))
                                  ->AddChild(YString("normal"))
                                  ->AddChild(YString("image"));
            SetText(*image, "id", id);
            SetInt(*image, "knobcompression", 1);
            SetInt(*image, "changecolortomain0", 255);
            out.strips.push_back(StripTga(i));
            YXmlNode* entry = resources->AddChild(YString("resource"));
            SetText(*entry, "id", id);
            SetInt(*entry, "offset", static_cast<int32_t>(data.size()));
            SetInt(*entry, "size", static_cast<int32_t>(out.strips.back().size()));
            data += out.strips.back();
        }
        YMemoryStream indexStream;
        index.SaveYbx(indexStream, false);
        std::string indexBytes(static_cast<size_t>(indexStream.GetSize()), '\0');
        indexStream.Seek(0, 0);
        indexStream.Read(indexBytes.data(), static_cast<int64_t>(indexBytes.size()));
        Append32(out.packageBytes, 0);
        Append32(out.packageBytes, static_cast<uint32_t>(indexBytes.size()));
        Append32(out.packageBytes, static_cast<uint32_t>(data.size()));
        out.packageBytes += indexBytes + data;

        // The fonts, main colours and scale are read once; the strips in every iteration.
        out.style = std::make_unique<YPlainStyle>();
        YMemoryStream stream;
        stream.Attach(out.packageBytes.data(), static_cast<int64_t>(out.packageBytes.size()));
        out.style->LoadResources(stream);
        out.style->ReadDefinition(nullptr);
        return out;
    }();
    return bench;
}

void Ours(benchmark::State& state) {
    Bench& bench = Setup();
    YPlainStyle& style = *bench.style;
    YXmlNode* knobs = style.GetResources().FindSubItem(YString("strips"));
    for (auto _ : state) {
        // Every strip decoded and recoloured, as a first read does: none from the loaded images.
        ForgetLoadedElementImages();
        for (YXmlNode* node = knobs->FirstChild(); node; node = node->NextSibling()) {
            KnobElement knob;
            ReadKnobElement(knob, *node, style, false);
            benchmark::DoNotOptimize(knob.image.states[0].images.front()->bitmap.Pixels());
        }
    }
    const YBitmap check = [&] {
        KnobElement knob;
        ReadKnobElement(knob, *knobs->FirstChild(), style, false);
        return knob.image.states[0].images.front()->bitmap;
    }();
    // Resized, and the grey body recoloured toward the blue background colour.
    const uint32_t body = check.Pixel(48, 48 + 20);
    if (check.Width() != 96 || check.Height() != 9600 || (body & 255) <= ((body >> 16) & 255))
        state.SkipWithError("the strip was not read as asked");
}

void Pixman(benchmark::State& state) {
    const Bench& bench = Setup();
    const int32_t width = kSize, height = kSize * kFrames;
    const int32_t scaledWidth = static_cast<int32_t>(width * kScale), scaledHeight = static_cast<int32_t>(height * kScale);
    const pixman_color_t colour = {static_cast<uint16_t>(((kBackground >> 16) & 255) * 257),
                                   static_cast<uint16_t>(((kBackground >> 8) & 255) * 257),
                                   static_cast<uint16_t>((kBackground & 255) * 257), 0xFFFF};
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / kScale), pixman_double_to_fixed(1.0 / kScale));
    for (auto _ : state) {
        for (const std::string& tga : bench.strips) {
            std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
            auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
            const size_t count = pixels.size() * 4, distance = static_cast<size_t>(width) * width * 4;
            std::memcpy(bytes, tga.data() + 18, count);
            for (size_t i = distance; i < count; ++i)
                bytes[i] = static_cast<uint8_t>(bytes[i] + bytes[i - distance] + 128);
            pixman_image_t* strip = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels.data(), width * 4);
            pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
            pixman_image_composite32(PIXMAN_OP_HSL_COLOR, solid, nullptr, strip, 0, 0, 0, 0, 0, 0, width, height);
            pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, scaledWidth, scaledHeight, nullptr,
                                                              scaledWidth * 4);
            pixman_image_set_transform(strip, &transform);
            pixman_image_set_filter(strip, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_SRC, strip, nullptr, target, 0, 0, 0, 0, 0, 0, scaledWidth, scaledHeight);
            benchmark::DoNotOptimize(pixman_image_get_data(target));
            pixman_image_unref(target);
            pixman_image_unref(solid);
            pixman_image_unref(strip);
        }
    }
}

// Medians of five runs: a shared machine's noise.
BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Pixman)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "work", "pixman",
                  {{"20 knob strips at 1.5", "Ours/repeats:5_median", "Pixman/repeats:5_median", "1.5"}});
    return 0;
}
