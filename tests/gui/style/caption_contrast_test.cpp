// The caption painter with the built-in style pack: a caption reads at a contrast of at least
// 4.5:1 against the element it stands on, for every content type the pack draws, with light text
// on the pack's dark colours and dark text on their inversion, and for the value controls' text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/values/unit_values.h"
#include "gui/widgets/values/value_button.h"
#include "gui/widgets/values/value_control.h"
#include "io/text/variant.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/solid_package.h"
#include "tests/gui/style/style_test_util.h"
#include "xml/module/library_subsystems.h"

using namespace veltrane;

namespace {

double Luminance(uint32_t pixel) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((pixel >> 16) & 255) + 0.7152 * channel((pixel >> 8) & 255) + 0.0722 * channel(pixel & 255);
}

// The text's contrast inside the rectangle: its pixel farthest from the median (the background).
double TextContrast(const YBitmap& image, const YPixelRect& rect) {
    std::vector<double> values;
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
        for (int32_t x = rect.left; x <= rect.right; ++x) values.push_back(Luminance(image.Row(y)[x]));
    std::vector<double> sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double background = sorted[sorted.size() / 2];
    double best = 1.0;
    for (double v : values) best = std::max(best, (std::max(v, background) + 0.05) / (std::min(v, background) + 0.05));
    return best;
}

struct ContrastStyleHolder {
    YTexturedStyle style;
};

class CaptionContrastTest : public styletest::StyleTest, public ContrastStyleHolder, public controltest::GuiFixture {
protected:
    CaptionContrastTest() : started_(LibraryStarted()) {
        AcquireFontLibrary();
        LoadEmbeddedResources();
        InstallCaption();
    }
    ~CaptionContrastTest() override {
        if (window != nullptr) window->BeforeDestroy();
        delete window;
        window = nullptr;
        SetCaptionFactory(nullptr);
        ReleaseFontLibrary();
        if (!started_) LibrarySubsystems::Instance().Shutdown();
    }
    /// The pack as it is, or with its main colours inverted (light elements, dark text).
    void Load(bool inverted) {
        style.LoadBuiltInResources();
        YVariant flag;
        flag.SetText(YString(inverted ? "1" : "0"));
        style.GetResources().SetAttribute(YHashedName::FromLiteral("InvertColors"), flag);
        style.ReadDefinition(nullptr);
    }
    void Open(int32_t width, int32_t height) {
        window = new YPlainControl(root.get(), YString("window"));
        window->SetContentType(YControl::kWindow);
        window->SetSize(width, height);
        window->CreateNativeWindow(*system, YString("window"), 0, 0, true);
        window->SetLayoutEnabled(true);
        window->SetStyle(&style);
    }
    YBitmap Picture() { return solidtest::PresentedPicture(*this, *window); }

    YControl* window = nullptr;

private:
    bool started_;
};

// The content types the pack draws an element for, each under a caption of its own.
struct ContrastElement {
    const char* name;
    int32_t type;
};
const ContrastElement kElements[] = {
    {"nobackground", YControl::kNoBackground},
    {"panel", YControl::kPanel},
    {"control", YControl::kControl},
    {"display", YControl::kDisplay},
    {"editor", YControl::kEditor},
    {"static", YControl::kStatic},
    {"button", 8},
    {"captionbutton", 9},
    {"checkbox", YControl::kCheckBox},
    {"edit", YControl::kEdit},
    {"switcher", 18},
    {"value", 19},
    {"selector", 20},
    {"progressbar", 21},
    {"tabset", 22},
    {"menu", 23},
    {"menubar", 24},
};

TEST_F(CaptionContrastTest, EveryElementOfThePackCarriesReadableCaptionsLightAndDark) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted colours: dark text on light elements" : "the pack's colours: light text");
        Load(inverted);
        constexpr int32_t kRowHeight = 30, kWidth = 200;
        Open(kWidth + 20, kRowHeight * static_cast<int32_t>(std::size(kElements)) + 20);
        std::vector<YStatic*> shown;
        int32_t y = 10;
        for (const ContrastElement& element : kElements) {
            YStatic* text = element.type == 8 || element.type == 9
                                ? static_cast<YStatic*>(
                                      new YButton(window, YString(element.name), YCaptionRef(YString("Readable"), 25)))
                                : new YStaticText(window, YString(element.name), YCaptionRef(YString("Readable"), 25));
            text->SetContentType(element.type);
            text->SetPosition(10, y);
            text->SetSize(kWidth, kRowHeight - 4);
            text->Arrange();
            shown.push_back(text);
            y += kRowHeight;
        }
        YBitmap picture = Picture();
        if (const char* dump = std::getenv("VELTRANE_DUMP_CONTRAST")) picture.SavePngFile(YString(dump));
        for (YStatic* text : shown) {
            SCOPED_TRACE(ToNative(text->Name()));
            const YPixelRect client = text->ClientRect();
            const YPixelPoint at = text->WindowPosition();
            const YPixelRect rect{at.x + client.left, at.y + client.top, at.x + client.right, at.y + client.bottom};
            EXPECT_GE(TextContrast(picture, rect), 4.5);
        }
        window->BeforeDestroy();
        delete window;
        window = nullptr;
    }
}

// The hue modes keep the colour's own brightness out: text painted with them takes the
// element's. Explicit light and dark text on a dark and a light element, through the caption
// painter, with the default blend and with the value controls' contrast blend.
TEST_F(CaptionContrastTest, TheCaptionPainterKeepsTextColoursOnLightAndDarkElements) {
    Load(false);
    Open(120, 40);
    struct Case {
        uint32_t element, text;
        BlendMode blend;
    };
    const Case cases[] = {
        {0xFF3A3E44, 0xFFE8EBF0, BlendMode::AlphaBlend},
        {0xFFE0E2E6, 0xFF202428, BlendMode::AlphaBlend},
        {0xFF3A3E44, 0xFFE8EBF0, BlendMode::LightenByContrast},
        {0xFFE0E2E6, 0xFF202428, BlendMode::LightenByContrast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.element) + " / " + std::to_string(c.text) + " / " +
                     std::to_string(static_cast<int>(c.blend)));
        YBitmap picture({120, 40});
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 120; ++x) picture.Row(y)[x] = c.element;
        YDrawerToYBitmap drawer(&style);
        drawer.SetTarget(&picture);
        drawer.SetClipRect({0, 0, 119, 39});
        YCaption caption;
        caption.SetText(YString("Readable"));
        caption.color = c.text;
        caption.textBlend = c.blend;
        YCaption::Paint(caption, drawer, {4, 4, 115, 35}, nullptr, 255);
        EXPECT_GE(TextContrast(picture, {4, 4, 115, 35}), 4.5);
    }
    // A new caption paints with the text colour as it is.
    EXPECT_EQ(YCaption().textBlend, BlendMode::AlphaBlend);
}

// The value button paints its value text with its own caption settings (alpha, tint and the
// contrast blend) over the pack's value field: the text reads there, light and dark. Measured
// right of the bar's origin line at the left edge, which stands out on its own.
TEST_F(CaptionContrastTest, TheValueButtonShowsItsValueTextReadably) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted colours: dark text on light elements" : "the pack's colours: light text");
        Load(inverted);
        Open(220, 50);
        auto* button = new YValueButton(window, YString("valuebutton"), new YValuePercents, true);
        button->SetPosition(10, 10);
        button->SetSize(200, 22);
        button->Arrange();
        YBitmap picture = Picture();
        const YPixelRect client = button->ClientRect();
        const YPixelPoint at = button->WindowPosition();
        EXPECT_GE(TextContrast(picture,
                               {at.x + client.left + 3, at.y + client.top, at.x + client.left + 60, at.y + client.bottom}),
                  4.5);
        window->BeforeDestroy();
        delete window;
        window = nullptr;
    }
}

}  // namespace
