// A textured style package (outside input: a file of the styles folder) read whole at scale 1
// or 1.5: resources, the base definition, every element with its images and the metric table.
// Failures must be YExceptions; the scaled image sizes stay bounded. Then every content type is
// painted in every draw state into a small bitmap through a clip inside it: nothing may land
// outside the clip. The built-in package joins
// the checked-in seeds: it is written into the first corpus folder (the scratch one) at start,
// so the seed follows the package generator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/base/exception.h"
#include "fuzz/gui/clip_check.h"
#include "fuzz/gui/fuzz_style.h"
#include "fuzz/gui/input_limit.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/control/control.h"
#include "gui/style/textured_style.h"
#include "io/streams/memory_stream.h"
#include "xml/module/library_subsystems.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A whole package (the built-in one and what is made from it) takes some 0.2 s an input, the
    // small seeds a few milliseconds: libFuzzer gives an input's mutations a share by its speed,
    // else the packages filled the run (35 inputs a second where most runs now make thousands).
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
                YStream& stream = pack.GetResource("ystyle").GetStream();
                std::ofstream seed(fs::path(arg) / "builtin.ystyle", std::ios::binary);
                char buffer[65536];
                for (int64_t n; (n = stream.Read(buffer, sizeof(buffer))) > 0;) seed.write(buffer, n);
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
