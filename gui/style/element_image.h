#pragma once
// The state images of a textured-style element: for each of the seven drawing states the
// bitmaps (one per size range), the procedural rectangle and the image settings, plus the
// element's per-state alphas and borders. Read from an element node of the style definition and
// fitted to the style's scale while reading. GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "gui/style/colourise.h"
#include "gui/style/element_rect.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

class YBaseStyle;
class YControl;

/// How an image's edges and centre are filled; matched by FillModeNames ("Stretch" ...).
enum class FillMode : uint8_t {
    Stretch = 0,
    HPattern = 1,
    VPattern = 2,
    Pattern = 3,
    Disabled = 4,
};

/// How a state image meets its rectangle: stretched by its corners and fill modes (every
/// background), or fitted keeping its proportions (the check-box mark).
enum class StatePaintMode : uint8_t {
    Stretched = 0,
    Fitted = 1,
};

/// How a set's bitmaps are fitted to the style scale while it is read.
enum class ScaleMode : int32_t {
    Never = -1,
    OversampledOnly = 0,  // only images with "Oversampling" of 2 or more
    Always = 1,
};

/// The common head of a state and of each of its images; a state's settings are the defaults
/// of its images.
struct ImageSettings {
    ColorizeSettings colorize;
    int32_t minw = 0;  // smallest target size at which the image is used
    int32_t minh = 0;
    int32_t hcorner = 0;  // unstretched left/right widths and top/bottom heights
    int32_t vcorner = 0;
    int32_t oversampling = 1;  // the bitmap's size over its design size
    FillMode hfill = FillMode::Stretch;
    FillMode vfill = FillMode::Stretch;
    FillMode fill = FillMode::Stretch;
};

/// One bitmap of a state, with the painter's recoloured copies (most recently used first).
struct ElementImage {
    struct ColorizedCopy {
        uint32_t key = 0;  // the colour it was recoloured to
        std::unique_ptr<YBitmap> bitmap;
    };

    ElementImage() = default;
    /// Deep: the bitmap and every recoloured copy (the copies marked changed).
    ElementImage(const ElementImage& other);
    ElementImage& operator=(const ElementImage& other);

    ImageSettings settings;
    YBitmap bitmap;
    std::vector<ColorizedCopy> colorized;
};

/// Owned images in document order.
using ElementImageList = std::vector<std::unique_ptr<ElementImage>>;

/// One drawing state.
struct StateImage {
    StateImage() = default;
    /// Deep copies of the images.
    StateImage(const StateImage& other);
    StateImage& operator=(const StateImage& other);

    ImageSettings settings;
    ElementRectangle rectangle;  // width and height: the natural size in this state
    int32_t loaded = 0;          // 1 once read, 0 when its node is absent
    ElementImageList images;
    YPixelSize firstImageSize;  // of the first image's bitmap after scaling
    /// A knob's current normalised value and the value its arc starts at; null elsewhere. Owned
    /// by the knob element.
    double* valueRef = nullptr;
    double* arcOriginRef = nullptr;
    uint8_t isArc = 0;
    uint8_t rotates = 0;     // drawn rotated by the value instead of picking a frame
    double baseAngle = 0.0;  // radians

    /// Paints the state into `rect` for the control (its colourise colour picks a recoloured
    /// copy of the image) at element alpha `alpha`: the image that fits, then the rectangle.
    /// Through the drawer alone; recoloured copies are kept with each image (at most 33).
    void Paint(YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t alpha, StatePaintMode mode);
};

/// The seven states of one element part, their alphas and the element's borders. Copies are
/// deep.
struct StateImageSet {
    static constexpr int32_t kStateCount = 7;
    enum State : int32_t {
        kNormal = 0,
        kFocused = 1,
        kHighlighted = 2,
        kFocusedHighlighted = 3,
        kClicked = 4,
        kClickedHighlighted = 5,
        kDisabled = 6,
    };
    /// "normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled".
    static const char* StateName(int32_t state);

    /// The alpha index of the draw state flags (enabled, focused, highlighted, clicked): 6
    /// disabled; 5 or 4 clicked, with or without highlight; else 0, +1 focused, +2 highlighted.
    /// It does not depend on which states are loaded.
    static int32_t AlphaIndex(uint8_t stateFlags);
    /// The state chosen for the flags (see ChooseState), painted with the alpha of AlphaIndex.
    void Paint(YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t stateFlags,
               StatePaintMode mode = StatePaintMode::Stretched);

    /// Each state's images and loaded flag dropped, borderx through invertclicked set to 0;
    /// alphas, settings and rectangles stay (the element records' Clear).
    void Empty();

    StateImage states[kStateCount];
    uint8_t alphas[kStateCount] = {255, 255, 255, 255, 255, 255, 255};
    int32_t borderx = 2;
    int32_t bordery = 2;
    int32_t contentoffsetx = 0;
    int32_t contentoffsety = 0;
    int32_t deflayoutborderx = 0;
    int32_t deflayoutbordery = 0;
    uint8_t invertclicked = 0;
};

/// Reads the whole set from the element node (a missing "normal" child is appended first).
/// Throws the readers' YExceptions; what was read before stays.
void ReadStateImageSet(StateImageSet& set, YXmlNode& node, YBaseStyle& style, ScaleMode mode);
/// Reads one state over the element defaults; returns the oversampling factor divided out of its
/// images (1 when none was scaled).
int32_t ReadStateImage(StateImage& state, YXmlNode& node, YBaseStyle& style, const StateImage& defaults, ScaleMode mode);
/// Reads the image settings, missing attributes from `defaults` ("Oversampling" never
/// inherited: 1).
void ReadImageSettings(ImageSettings& destination, YXmlNode& node, const ImageSettings& defaults);
/// Reads one "image" node: settings, the bitmap by "id" (required), frame decoding, inversion
/// and colour adjustments. Throws "Could not find required attribute (id).", the resource and
/// stream errors of "knobcompression" 2, and "Style resources have not been loaded.".
/// An image read before from the same resource bytes with the same settings and main colours is
/// copied from the process's store of loaded images instead.
void LoadElementImage(ElementImage& image, YXmlNode& node, YBaseStyle& style, const ImageSettings& defaults);
/// Empties the store of loaded images: the next reads decode and recolour their images again.
void ForgetLoadedElementImages();
/// Completes a state after its images are read: natural size, loaded, recoloured rectangle
/// colours, the corners rule and the nearest-neighbour mark.
void FinishStateImage(StateImage& state, YBaseStyle& style);
/// Deletes every image (unless `detachOnly`: the slots are released without deleting, for a
/// list whose images another owner holds) and empties the list; `freeStorage` releases the array.
void ClearImageList(ElementImageList& list, bool detachOnly, bool freeStorage);
/// Turns the set by 90 degrees clockwise: bitmaps rotated, horizontal and vertical values swapped.
void RotateStateImageSet(StateImageSet& set);
/// Deep copy; the destination's previous images are deleted.
void CopyStateImageSet(StateImageSet& destination, const StateImageSet& source);

}  // namespace veltrane::inline gui
