// A textured style package (outside input: a file of the styles folder) read whole at scale 1
// or 1.5: resources, the base definition, every element with its images and the metric table.
// Failures must be YExceptions; the scaled image sizes stay bounded. Then every content type is
// painted in every draw state into a small bitmap through a clip inside it: nothing may land
// outside the clip. The built-in package, its fonts' resources left empty, joins the checked-in
// seeds: it is written into the first corpus folder (the scratch one) at start, so the seed
// follows the package generator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/exception.h"
#include "fuzz/gui/clip_check.h"
#include "fuzz/gui/fuzz_style.h"
#include "fuzz/gui/input_limit.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/control/control.h"
#include "gui/style/textured_style.h"
#include "core/containers/hashed_name.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "xml/module/library_subsystems.h"
#include "xml/dom/xml_node.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

namespace {

constexpr uint32_t kUntouched = 0x5A3C1E0Fu;
constexpr YPixelRect kClip{5, 4, 34, 27};

/// A control whose draw state the pass sets.
class StatedControl final : public YControl {
public:
    using YControl::YControl;
    uint8_t GetDrawState() override { return state; }
    uint8_t state = kEnabled;
};

/// Every content type in each of the 16 draw states (enabled, focused, highlighted, pressed),
/// painted larger than the clip into a bitmap whose pixels outside the clip must stay as filled.
void PaintEveryType(YTexturedStyle& style) {
    YPlainControl parent(nullptr, "parent");
    parent.SetStyle(&style);
    parent.SetContentType(3);  // a panel
    parent.SetSize(48, 40);
    auto* control = new StatedControl(&parent, "control");
    control->SetSize(44, 36);
    YBitmap target(YPixelSize{40, 32});
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    for (int32_t type = 0; type < YBaseStyle::kContentTypeCount; ++type) {
        control->SetContentType(type);
        for (uint8_t state = 0; state < 16; ++state) {
            control->state = state;
            target.Fill(kUntouched);
            drawer.SetClipRect(kClip);
            try {
                style.PaintBackground(*control, drawer);
            } catch (const YException&) {
            }
            if (!UntouchedOutside(target, kClip, kUntouched)) std::abort();
        }
    }
}

void ReadAt(const uint8_t* data, size_t size, double zoom) {
    YTexturedStyle style;
    style.instanceScale = zoom;
    if (!ReadFuzzedStyle(style, data, size)) return;
    for (int32_t type = 0; type < YBaseStyle::kContentTypeCount; ++type) style.Metrics(type);
    for (int32_t type = 2; type <= 6; ++type) style.GetCaptionHeight(type, 2, false);
    const StateImage& knob = style.knob.image.states[StateImageSet::kNormal];
    for (const auto& image : knob.images)
        if (image->bitmap.Width() > 200000 || image->bitmap.Height() > 200000) std::abort();
    PaintEveryType(style);
}

/// The package read from `stream` with its fonts' resources kept but empty. The fonts are nine
/// tenths of the built-in package's megabyte, yet the style takes its faces by name (Roboto, in
/// the fuzz root) and reads a font resource only for a face it cannot find: a seed of a megabyte
/// made every mutation and copy of its inputs cost that much, and let every input grow as large.
std::string WithoutFontBytes(YStream& stream) {
    YResourceLibrary library;
    library.Load(stream);
    std::string data;
    for (int32_t i = 0; i < library.Count(); ++i) {
        YResource& resource = library.At(i);
        const bool font = resource.Id().Substring(0, 4) == YString("font");
        const int64_t size = font ? 0 : resource.StoredSize();
        YVariant offset, length;
        offset.SetInt64(static_cast<int64_t>(data.size()));
        length.SetInt64(size);
        resource.Element()->SetAttribute(YHashedName::FromLiteral("offset"), offset);
        resource.Element()->SetAttribute(YHashedName::FromLiteral("size"), length);
        data.append(reinterpret_cast<const char*>(resource.StoredBytes()), static_cast<size_t>(size));
    }
    YMemoryStream index;
    library.SaveYbx(index, true);
    YMemoryStream out;
    for (const int64_t n : {int64_t{0}, index.GetSize(), static_cast<int64_t>(data.size())}) {
        const uint32_t v = static_cast<uint32_t>(n);
        const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                  static_cast<uint8_t>(v >> 24)};
        out.Write(bytes, 4);
    }
    out.Write(index.Data(), index.GetSize());
    out.Write(data.data(), static_cast<int64_t>(data.size()));
    std::string package(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.GetSize()));
    // An even length reads it at scale 1 (a byte after the data is not read): at 1.5 its knob and
    // rotator strips are scaled bicubically, four times the cost of the rest, and its mutations
    // that keep its length (most of them) filled some runs. Scaling is the small seeds' part, and
    // of this package's mutations that change its length.
    if (package.size() % 2 != 0) package.push_back('\0');
    return package;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A whole package (the built-in one and what is made from it) takes some 20 ms an input at
    // scale 1 and 70 at 1.5, the small seeds well under one: libFuzzer gives an input's mutations
    // a share by its speed, else the packages filled the run.
    fuzzlimit::DefaultFlag(argc, argv, "-entropic_scale_per_exec_time=", "1");
    namespace fs = std::filesystem;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        std::error_code error;
        if (arg[0] == '-' || !fs::is_directory(arg, error)) continue;
        try {
            LoadEmbeddedResources();
            YResourceLibrary& pack = LibrarySubsystems::Instance().resources;
            if (pack.HasResource("ystyle")) {
                const std::string lean = WithoutFontBytes(pack.GetResource("ystyle").GetStream());
                std::ofstream(fs::path(arg) / "builtin.ystyle", std::ios::binary).write(lean.data(), lean.size());
            }
        } catch (const YException&) {
        }
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    StartFuzzFonts();
    // One scale an input (a whole package read twice halved the inputs tried); the size picks it.
    ReadAt(data, size, (size & 1) != 0 ? 1.5 : 1.0);
    return 0;
}
