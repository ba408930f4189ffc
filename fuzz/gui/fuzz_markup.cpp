// Mark-up text from outside (catalogue product texts): parsed, measured, laid out at fuzzed
// widths and painted into a small bitmap through a caption and directly. Nothing may crash, hang
// or draw outside the clip rectangle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/exception.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/markup/stml_document.h"
#include "fuzz/gui/clip_check.h"
#include "fuzz/gui/input_limit.h"
#include "fuzz/gui/markup_fuzz_drawer.h"

using namespace veltrane;

namespace {
constexpr uint32_t kSentinel = 0xFF5A5A5A;

FuzzStyle& Style() {
    static FuzzStyle* style = [] {
        AcquireFontLibrary();
        return new FuzzStyle();
    }();
    return *style;
}

void CheckOutsideClip(const YBitmap& bitmap, const YPixelRect& clip) {
    if (!UntouchedOutside(bitmap, clip, kSentinel)) std::abort();
}
}  // namespace

// Texts of a kilobyte reach what longer ones do; the longer cost time in every layout pass.
VELTRANE_FUZZ_MAX_LEN(1024)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 4096) return 0;
    FuzzStyle& style = Style();
    const int32_t width = static_cast<int8_t>(data[0]);
    const int32_t height = data[1];
    style.scale = 1 + (data[2] & 1);
    const YString text = YString::FromLatin1(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));

    YBitmap bitmap({64, 48});
    bitmap.Fill(kSentinel);
    const YPixelRect clip{8, 8, 55, 39};
    bitmap.SetClipRect(clip);
    FuzzDrawer drawer(style, bitmap);

    auto document = std::make_shared<StmlDocument>((data[2] & 2) != 0);
    try {
        document->Parse(text);
    } catch (const YException&) {
        // what was parsed before the fault stays
    }
    StmlContext context{document.get(), &drawer, 0, 0xFF303030};
    int32_t widest = 0;
    document->HeightForWidth(context, width, widest);
    document->MinWidth(context);
    document->MinHeight(context);
    document->IsMultiLine();
    const int32_t laid = document->Layout(context, {width, height});
    document->Paint(context, {-4, 2, -4 + width - 1, 2 + laid - 1}, data[2] >> 7);
    CheckOutsideClip(bitmap, clip);

    YCaption caption;
    caption.SetDocument(document);
    caption.SetStdIcon(1);
    caption.imageSide = data[2] >> 4 & 3;
    caption.GetNaturalSize(drawer);
    caption.GetHeightForWidth(drawer, width, nullptr);
    caption.GetWidthForHeight(drawer, height);
    YCaption copy(caption);
    YCaption::Paint(copy, drawer, {0, 0, 63, 47}, nullptr, 200);
    CheckOutsideClip(bitmap, clip);
    return 0;
}
