#pragma once
// YBaseStyle: everything of a style that does not depend on its definition format: the tables
// of standard fonts, icons, bitmaps, cursors, colours and named sizes, the colour and alpha
// rules, scaling, border and caption geometry, the resource library that holds the definition,
// reading that definition, and the settings with their colour schemes. Background painting,
// the tracker, item and bar operations, caption heights and per-type borders are the concrete
// style's. GUI thread.

#include <cstdint>
#include <memory>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/font/font.h"
#include "gui/style/std_cursor.h"
#include "gui/control/style.h"

namespace veltrane::inline xml {
class YResource;
}

namespace veltrane::inline gui {

/// The built-in pictures: zlib-compressed "MASK" streams (two sets of 138 icons, large 26 x 26
/// and small 13 x 13) and TGA files (16 cursors). An entry without bytes reads nothing.
struct YStyleImageData {
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
};
struct YStyleImageTables {
    const YStyleImageData* largeIcons = nullptr;  // 138 entries, or null
    const YStyleImageData* smallIcons = nullptr;
    const YStyleImageData* cursors = nullptr;  // 16 entries, or null
};
/// The tables every style reads from; the program's start installs the linked-in ones.
void SetStyleImageTables(const YStyleImageTables& tables);
const YStyleImageTables& StyleImageTables();

class YBaseStyle : public YStyle {
public:
    static constexpr int32_t kCursorCount = 16;
    static constexpr int32_t kFontCount = 8;
    static constexpr int32_t kIconCount = 138;
    static constexpr int32_t kBitmapCount = 5;
    static constexpr int32_t kColorCount = 10;
    static constexpr int32_t kMetricCount = 50;
    static constexpr int32_t kContentTypeCount = 25;

    /// Named-size indices the base reads itself.
    enum Metric : int32_t {
        kDefLayoutSpace = 4,
        kWindowBorderSizeX = 24,
        kWindowBorderSizeY = 25,
        kNoColor2ForTextAndShapes = 26,
        kAutoColorInvertLimit = 27,
        kBarMeterColorize = 32,
        kBarMeterMinLightness = 33,
        kValueButtonAlpha = 36,
        kValueButtonColorize = 37,
    };

    YBaseStyle();
    ~YBaseStyle() override;

    // ---- resources and definition ----
    /// Replaces the library by one loaded from the stream; on failure the style has none.
    void LoadResources(YStream& stream) override;
    /// Takes the library and sets the fixed-resources flag.
    void SetResources(std::unique_ptr<YResourceLibrary> library) override;
    /// Throws "Style resources have not been loaded." without a library.
    void SaveResources(YStream& stream) override;
    /// The override, else "YTexturedStyles" of all users, else of this user, else the owner
    /// module's folder (the first that exists).
    YString GetStylesFolder() override;
    /// Every "ystyle" file below the styles folder, sorted by relative path, as bare names.
    void ListStyles(YArray<YString>& names) override;
    /// Reads the definition root into the tables. Throws the XML error for a missing "fonts"
    /// or required font, "No fonts are available on the system.", and the image readers' errors.
    void ReadDefinition(YModule* module) override;
    /// The library; throws YException "Style resources have not been loaded." without one.
    YResourceLibrary& GetResources() const;
    bool HasResources() const { return library_ != nullptr; }
    /// The "ystyle" resource of the embedded pack; without it ApplySettings of an empty node.
    void LoadBuiltInResources();
    /// TGA, else JPEG; a missing id gives 1 x 1 of colour 0. With `scale` resampled unless the
    /// effective scale is in [1, 1.5).
    void LoadBitmap(YBitmap& bitmap, const YString& id, bool scale);
    /// Reads a mask; a read error is swallowed, a missing id clears it. With `scale` resampled.
    void LoadMask(YAlphaMask& mask, const YString& id, bool scale);
    /// Width and height of a font element ("height" x factor, "width" or the height), scaled.
    void ReadFontSize(YXmlNode& element, double factor, double& width, double& height);
    static void ReadMainColors(YXmlNode& node, uint32_t* colours);
    static uint8_t ReadTextShadowAlpha(YXmlNode& element);
    /// Each channel c becomes c x (255 - V) / V for the largest channel V, so hue and saturation
    /// stay; black becomes white; alpha stays. How the invert-colours flag treats colours.
    static uint32_t InvertColorValue(uint32_t colour);

    // ---- settings ----
    void ApplySettings(YXmlNode* settings) override;
    void SaveSettings(YXmlNode& settings) override;
    bool HasSameSettings(const YXmlNode* settings) const override;
    /// "SetDefaultColors": the node takes the colours of its "ColorScheme"; when that scheme is
    /// missing it loses its colour attributes.
    void ApplyDefaultColorScheme(YXmlNode& settings) const;

    // ---- standard items ----
    YAlphaMask& GetStdIcon(int32_t index, const YDrawerOwner* owner, uint8_t stateFlags) override;
    YBitmap& GetStdBitmap(int32_t index, const YDrawerOwner* owner, uint8_t stateFlags) override;
    YFont& GetStdFont(int32_t index, const YDrawerOwner* owner, uint8_t stateFlags) override;
    YStdCursor* GetStdCursor(int32_t index) override;
    uint32_t GetStdColor(int32_t index, const YDrawerOwner* owner, uint8_t stateFlags) override;
    uint32_t GetInactiveOverlayColor() override;
    uint32_t AdjustColor(uint32_t colour, const YDrawerOwner* owner, uint8_t stateFlags) override;
    int32_t GetStdMetric(int32_t index) override;

    // ---- geometry ----
    void AdjustRectForCaption(const YControl& control, YPixelRect& rect) override;
    int32_t AddBorders(const YControl& control, bool vertical, int32_t size) override;
    /// With a caption band (caption type 1 to 3) the vertical frame is the band and the bottom
    /// border, and the content starts below the band: the band holds the title and its buttons,
    /// which the content would otherwise cover.
    int32_t Frame(const YControl& control, int32_t axis) override;
    YPixelRect ClientArea(const YControl& control, const YPixelRect& own) override;
    int32_t RemoveBorders(const YControl& control, bool vertical, int32_t size) override;
    void GetClientRects(const YControl& control, YPixelRect& frame, YPixelRect& client) override;
    bool HitTestCaption(const YControl& control, YPixelPoint point) override;
    YPixelPoint GetBorderOverflow(const YControl& control) override;
    YPixelPoint GetDefaultLayoutBorder(const YControl& control) override;
    YPixelPoint GetCaptionSize(const YControl& control) override;
    void CollapseControl(YControl& control) override;
    YControl* GetCommandButton(YCommand* command) override;
    /// The effective scale times n, halves away from zero, saturating; n within 0.01 of 1.
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    double GetScale() override { return effectiveScale_; }
    YPixelSize GetOuterSize(const YControl& control, YPixelSize content, bool client) override;
    void UpdateCaptionPanel(YControl& control) override;
    int32_t QueryReserved() override { return 0; }
    void ReleaseCaptionPanel(YControl& control) override;
    uint32_t GetValueControlColor(YControl& control) override;
    uint32_t GetSelectorColor(YControl& control) override;
    uint32_t GetBarMeterColor(YControl& control) override;

    /// Invert XOR parent-inverted of the control.
    virtual bool UseColor2(const YControl* control, uint8_t stateFlags);
    /// The caption band's height for a content type and caption type 1 to 3.
    virtual int32_t GetCaptionHeight(int32_t contentType, int32_t captionType, bool withoutTopBorder) = 0;
    /// flag 0 the outer border, 1 the client border.
    virtual YPixelPoint GetBorderSize(int32_t contentType, int32_t client) = 0;

    // ---- state read by the settings, the textured style and tests ----
    bool InvertColors() const { return invertColors_; }
    bool EnableUpperCase() const { return enableUpperCase_; }
    double Resize() const { return resize_; }
    int32_t ColorScheme() const { return colorScheme_; }
    bool FixedResources() const { return fixedResources_; }
    uint32_t MainColor(int32_t index) const { return mainColors_[index]; }
    uint32_t ConfiguredMainColor(int32_t index) const { return configuredColors_[index]; }
    /// What a loaded colour-scheme preset sets (effective and configured colours, switches).
    void SetSchemeColors(const uint32_t* colours, bool invert, bool upperCase);
    float StateAlpha(int32_t index) const { return stateAlphas_[index]; }
    int32_t IconSize() const { return iconSize_; }
    bool LargeIcons() const { return largeIcons_; }
    /// Scale factors set from outside when the user zooms the program's windows.
    double instanceScale = 1.0;
    double windowScale = 0.0;

protected:
    uint8_t ShadowAlphaFor(int32_t contentType) const override;
    /// The layout border pairs by content type; the concrete style fills them.
    YPixelPoint layoutBorders_[kContentTypeCount];

private:
    YPixelPoint BorderOf(const YControl& control, int32_t client);
    float StateFactor(uint8_t stateFlags) const;
    uint32_t ColouriseValue(YControl& control, int32_t colorize, int32_t alpha, bool alwaysAlpha);
    void ReadFonts(YXmlNode& root);
    void ReadFont(int32_t index, YXmlNode& fonts);
    void ReadColours(YXmlNode& root);

    YStdCursor cursors_[kCursorCount];
    YFont fonts_[kFontCount];
    YAlphaMask icons_[kIconCount];
    YBitmap bitmaps_[kBitmapCount];
    uint32_t colours_[kColorCount];
    int32_t metrics_[kMetricCount] = {};
    bool largeIcons_ = false;
    int32_t iconSize_ = 0;
    float stateAlphas_[4] = {1, 1, 1, 1};
    std::unique_ptr<YResourceLibrary> library_;
    bool libraryLinkedIn_ = false;  // read in place from the linked-in pack
    bool invertColors_ = false;
    bool enableUpperCase_ = true;
    uint32_t mainColors_[5] = {};
    uint32_t configuredColors_[5] = {};
    double resize_ = 1.0;
    double effectiveScale_ = 1.0;
    int32_t colorScheme_ = -1;
    bool fixedResources_ = false;
    uint8_t textShadowAlphas_[kContentTypeCount] = {};
};

}  // namespace veltrane::inline gui
