/*
 * Turns element nodes of a style definition into bitmaps, rectangles and borders ready for
 * painting. ReadStateImageSet takes element-wide defaults from the node, reads the normal state
 * first and then the others; for each state present, ReadStateImage reads the rectangle and
 * settings, loads the image children, fits them to the style's scale and ends with
 * FinishStateImage. LoadElementImage decodes and recolours a bitmap, or takes the finished result
 * from a store shared by the process and guarded by a mutex. Scaling comes after the store, so one
 * stored entry serves every scale. The remaining functions copy, empty and rotate whole sets.
 */
#include "gui/style/element_image.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/base/exception.h"
#include "graphics/image/image_checks.h"
#include "gui/style/base_style.h"
#include "gui/style/knob_strip.h"
#include "gui/style/style_attributes.h"
#include "gui/values/keyword_lists.h"
#include "xml/resources/resource_library.h"

namespace veltrane::inline gui {

namespace {

/// A fill-mode attribute: missing or empty keeps `fallback`, an unknown name gives Stretch.
FillMode ReadFillMode(YXmlNode& node, const char* attribute, FillMode fallback) {
    const YString text = style_attributes::Text(node, YString(attribute));
    if (text.IsEmpty()) return fallback;
    const int32_t found = FillModeNames().Find(text);
    // The index in the name table is cast straight to the enum, so the table must keep the order
    // of FillMode.
    return found < 0 ? FillMode::Stretch : static_cast<FillMode>(found);
}

/// 2 x corner + 1 without overflow, for the smallest size that keeps both corners whole.
int32_t AboveCorners(int32_t corner) {
    // A corner of 5 gives 11: two corners of 5 and one pixel of centre. The sum is made in 64
    // bits, so a corner of 2000000000 gives INT32_MAX instead of wrapping.
    return static_cast<int32_t>(std::min<int64_t>(2 * int64_t{corner} + 1, INT32_MAX));
}

// Exchanges the horizontal and vertical settings for a quarter turn. The fill of the centre, the
// oversampling and the colourisation have no direction and stay.
void SwapSettings(ImageSettings& settings) {
    std::swap(settings.minw, settings.minh);
    std::swap(settings.hcorner, settings.vcorner);
    std::swap(settings.hfill, settings.vfill);
}

// The loaded images (bitmap read, frames decoded, inverted, adjusted and recoloured) by what
// they are made of: the stored bytes of their resources and every setting the steps read. A
// style read again (another scale, another window's instance, the settings window) takes its
// images from here; a changed main colour, setting or package is another key. Kept for the
// process up to kLoadedImageBytes, then emptied and filled anew; never destroyed, so that no
// bitmap outlives the image memory it came from at exit.
constexpr int64_t kLoadedImageBytes = int64_t{16} << 20;
// The mutex guards both other fields. The byte count is the sum of what KeepLoadedImage charged
// for the entries now in the map, so whoever clears the map must reset it too.
struct LoadedImages {
    std::mutex mutex;
    std::unordered_map<std::string, YBitmap> images;
    int64_t bytes = 0;
};
// The first call creates the store; a function-local static is initialised once even when several
// threads arrive together.
LoadedImages& Store() {
    static auto* const store = new LoadedImages;
    return *store;
}

// Appends the object's raw memory, so it suits only plain values without padding or pointers.
// Doubles count by bit pattern: 0.0 and -0.0 give different keys, which costs a second entry but
// never returns a wrong image.
template <typename T>
void AppendBytes(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A resource's part of the key: whether it is there, how it is stored and its bytes.
void AppendResource(std::string& key, YResourceLibrary& library, const YString& id) {
    if (!library.HasResource(id)) {
        key.push_back('\0');
        return;
    }
    YResource& resource = library.GetResource(id);
    key.push_back(resource.IsCompressed() ? '\2' : '\1');
    // The length goes in front of the bytes, so the end of one resource can't be mistaken for the
    // start of the next part of the key.
    const int64_t size = resource.StoredSize();
    AppendBytes(key, size);
    if (size > 0) key.append(reinterpret_cast<const char*>(resource.StoredBytes()), static_cast<size_t>(size));
}

// Each setting that decoding, inversion or adjustment reads has to be part of this key; with one
// left out, the store would return an image made with another value. The id itself isn't included,
// so two ids with identical stored bytes and settings share an entry. The style's scale is left
// out because the stored bitmap has not been scaled yet.
std::string LoadedImageKey(YBaseStyle& style, const YString& id, int32_t compression, const ImageAdjustments& adjustments,
                           const ColorizeSettings& colorize, const uint32_t* mainColors) {
    YResourceLibrary& library = style.GetResources();
    std::string key;
    key.push_back(style.InvertColors() ? '\1' : '\0');
    AppendBytes(key, compression);
    AppendBytes(key, adjustments.contrast);
    AppendBytes(key, adjustments.brightness);
    AppendBytes(key, adjustments.saturation);
    AppendBytes(key, adjustments.multiplySaturation);
    for (int32_t i = 0; i < ColorizeSettings::kMainColorCount; ++i) {
        key.push_back(static_cast<char>(colorize.mainweight[i]));
        // A main colour with weight 0 doesn't affect the image, so changing it keeps the entry
        // usable. The weight byte just before tells whether four colour bytes follow, which keeps
        // the key unambiguous.
        if (colorize.mainweight[i] != 0) AppendBytes(key, mainColors[i]);
    }
    key.push_back(static_cast<char>(colorize.saturation));
    key.push_back(static_cast<char>(colorize.brightness));
    AppendBytes(key, colorize.algorithm);
    AppendResource(key, library, id);
    // Mode 2 also depends on a second resource, named by the id with "alpha" appended: "knob"
    // brings in "knobalpha". A change to that resource alone must give another key.
    if (compression == 2) {
        YString alphaId(id);
        alphaId.Append(YString("alpha"));
        AppendResource(key, library, alphaId);
    }
    return key;
}

bool FindLoadedImage(const std::string& key, YBitmap& bitmap) {
    LoadedImages& store = Store();
    std::lock_guard hold(store.mutex);
    const auto found = store.images.find(key);
    if (found == store.images.end()) return false;
    // Copied while the lock is held, because another thread in KeepLoadedImage could clear the map
    // and destroy the entry. On a miss the caller's bitmap is not touched.
    bitmap = found->second;
    return true;
}

void KeepLoadedImage(const std::string& key, const YBitmap& bitmap) {
    // Charged as the key's length plus 4 bytes per pixel: a 100 x 100 bitmap with a key of 5000
    // bytes counts as 45000. The key matters here, since it contains the whole stored resource.
    const int64_t bytes = static_cast<int64_t>(key.size()) + int64_t{bitmap.Width()} * bitmap.Height() * 4;
    // An image that exceeds the limit alone is not kept; otherwise it would empty the store and
    // still not fit.
    if (bytes > kLoadedImageBytes) return;
    LoadedImages& store = Store();
    std::lock_guard hold(store.mutex);
    if (store.bytes + bytes > kLoadedImageBytes) {
        store.images.clear();
        store.bytes = 0;
    }
    // Another thread may have stored the same key since FindLoadedImage missed, as the lock is not
    // held while decoding. The existing entry then stays, and its bytes are not counted twice.
    if (store.images.try_emplace(key, bitmap).second) store.bytes += bytes;
}

// The corner size and line width have no direction of their own and follow the horizontal scale.
// Must run once per read and before FinishStateImage, which compares the result with bitmaps
// already scaled.
void ScaleRectangle(ElementRectangle& r, YBaseStyle& style) {
    r.width = style.ScaleX(r.width);
    r.cornersize = style.ScaleX(r.cornersize);
    r.linewidth = style.ScaleX(r.linewidth);
    r.rectangleborderx = style.ScaleX(r.rectangleborderx);
    r.rectangleofsx = style.ScaleX(r.rectangleofsx);
    r.height = style.ScaleY(r.height);
    r.rectanglebordery = style.ScaleY(r.rectanglebordery);
    r.rectangleofsy = style.ScaleY(r.rectangleofsy);
}

// In the order of StateImageSet::State, because one index picks both the state and its alpha. The
// capitals differ from the names StateName gives.
const char* const kAlphaNames[StateImageSet::kStateCount] = {"normalalpha",    "Focusedalpha", "HLalpha",
                                                             "FocusedHLalpha", "Clickedalpha", "ClickedHLalpha",
                                                             "Disabledalpha"};

}  // namespace

// ---- records ----

ElementImage::ElementImage(const ElementImage& other) : settings(other.settings), bitmap(other.bitmap) {
    bitmap.MarkChanged();
    bitmap.SetSharp(other.bitmap.IsSharp());  // the nearest-neighbour mark goes with the pixels
    colorized.reserve(other.colorized.size());
    for (const ColorizedCopy& copy : other.colorized) {
        // An entry without a bitmap stays one, with its key, so the list keeps its length and its
        // order of last use.
        auto bitmapCopy = copy.bitmap ? std::make_unique<YBitmap>(*copy.bitmap) : nullptr;
        if (bitmapCopy) bitmapCopy->MarkChanged();
        colorized.push_back({copy.key, std::move(bitmapCopy)});
    }
}

ElementImage& ElementImage::operator=(const ElementImage& other) {
    if (this != &other) {
        // The deep copy is finished before this object is touched, so a failed allocation while
        // making it leaves the old contents in place.
        ElementImage copy(other);
        settings = copy.settings;
        bitmap = copy.bitmap;
        bitmap.MarkChanged();
        bitmap.SetSharp(copy.bitmap.IsSharp());
        colorized = std::move(copy.colorized);
    }
    return *this;
}

// The images are duplicated, but valueRef and arcOriginRef are copied as pointers: the new state
// reads the same two doubles as the source and must not outlive them.
StateImage::StateImage(const StateImage& other)
    : settings(other.settings),
      rectangle(other.rectangle),
      loaded(other.loaded),
      firstImageSize(other.firstImageSize),
      valueRef(other.valueRef),
      arcOriginRef(other.arcOriginRef),
      isArc(other.isArc),
      rotates(other.rotates),
      baseAngle(other.baseAngle) {
    images.reserve(other.images.size());
    for (const auto& image : other.images) images.push_back(image ? std::make_unique<ElementImage>(*image) : nullptr);
}

StateImage& StateImage::operator=(const StateImage& other) {
    if (this != &other) {
        // Copied before the list is cleared, so a failure while copying leaves the present images
        // alone. The finished list is then moved over.
        StateImage copy(other);
        ClearImageList(images, false, true);
        settings = copy.settings;
        rectangle = copy.rectangle;
        loaded = copy.loaded;
        images = std::move(copy.images);
        firstImageSize = copy.firstImageSize;
        valueRef = copy.valueRef;
        arcOriginRef = copy.arcOriginRef;
        isArc = copy.isArc;
        rotates = copy.rotates;
        baseAngle = copy.baseAngle;
    }
    return *this;
}

// These are also the child node names ReadStateImageSet looks for. An index outside 0 to 6 gives
// an empty string rather than a read past the table.
const char* StateImageSet::StateName(int32_t state) {
    static const char* const names[kStateCount] = {"normal",  "focused",   "hl",      "focusedhl",
                                                   "clicked", "clickedhl", "disabled"};
    return state >= 0 && state < kStateCount ? names[state] : "";
}

void StateImageSet::Empty() {
    for (StateImage& state : states) {
        ClearImageList(state.images, false, true);
        state.loaded = 0;
    }
    // The borders become 0 here, not the 2 that a new set starts with or that ReadStateImageSet
    // gives when the attributes are missing.
    borderx = bordery = 0;
    contentoffsetx = contentoffsety = 0;
    deflayoutborderx = deflayoutbordery = 0;
    invertclicked = 0;
}

void ClearImageList(ElementImageList& list, bool detachOnly, bool freeStorage) {
    for (auto& image : list) {
        if (detachOnly) (void)image.release();  // another owner holds it
        else image.reset();
    }
    list.clear();
    if (freeStorage) list.shrink_to_fit();
}

// ---- reading ----

void ReadImageSettings(ImageSettings& destination, YXmlNode& node, const ImageSettings& defaults) {
    // Filled as a local and assigned last, so destination and defaults may be the same object, and
    // an exception while reading leaves the destination unchanged.
    ImageSettings s;
    s.minw = style_attributes::Int(node, YString("minw"), defaults.minw);
    s.minh = style_attributes::Int(node, YString("minh"), defaults.minh);
    s.hcorner = style_attributes::Int(node, YString("hcorner"), defaults.hcorner);
    s.vcorner = style_attributes::Int(node, YString("vcorner"), defaults.vcorner);
    s.oversampling = style_attributes::Int(node, YString("Oversampling"), 1);
    s.vfill = ReadFillMode(node, "vfill", defaults.vfill);
    s.hfill = ReadFillMode(node, "hfill", defaults.hfill);
    s.fill = ReadFillMode(node, "fill", defaults.fill);
    ReadColorizeSettings(s.colorize, node, defaults.colorize, YString());
    destination = s;
}

void LoadElementImage(ElementImage& image, YXmlNode& node, YBaseStyle& style, const ImageSettings& defaults) {
    ReadImageSettings(image.settings, node, defaults);
    ImageSettings& s = image.settings;
    // The minimum size must hold both corners and a centre pixel. With hcorner 5, a minw of 8
    // becomes 11 while a minw of 11 stays; with no corners, a minw of 0 becomes 1.
    if (2 * int64_t{s.hcorner} >= s.minw) s.minw = AboveCorners(s.hcorner);
    if (2 * int64_t{s.vcorner} >= s.minh) s.minh = AboveCorners(s.vcorner);

    const YString id = node.GetRequiredAttribute(style_attributes::Name(YString("id"))).ToString();
    const int32_t compression = style_attributes::Int(node, YString("knobcompression"), 0);
    ImageAdjustments adjustments;
    ReadImageAdjustments(adjustments, node);
    uint32_t mainColors[ColorizeSettings::kMainColorCount];
    for (int32_t i = 0; i < ColorizeSettings::kMainColorCount; ++i) mainColors[i] = style.MainColor(i);

    const std::string key = LoadedImageKey(style, id, compression, adjustments, s.colorize, mainColors);
    // On a hit only the settings had to be read from the node: the stored bitmap has already been
    // through the four steps below.
    if (FindLoadedImage(key, image.bitmap)) return;
    style.LoadBitmap(image.bitmap, id, false);
    DecodeKnobStrip(image.bitmap, compression, style, id);
    // Inversion comes before the adjustments, so the main colours are mixed into the inverted
    // image and are not inverted themselves.
    if (style.InvertColors()) image.bitmap.InvertValue();
    AdjustElementBitmap(image.bitmap, adjustments, s.colorize, mainColors);
    // Stored before ReadStateImage resizes the bitmap; each later scale therefore starts from the
    // full-size image.
    KeepLoadedImage(key, image.bitmap);
}

void ForgetLoadedElementImages() {
    LoadedImages& store = Store();
    std::lock_guard hold(store.mutex);
    store.images.clear();
    store.bytes = 0;
}

// Needs the images and the rectangle already scaled, and runs once per read: the main colours are
// applied to the rectangle's colours in place, so a second call would recolour them again.
void FinishStateImage(StateImage& state, YBaseStyle& style) {
    ElementRectangle& r = state.rectangle;
    if (!state.images.empty()) {
        state.firstImageSize = state.images.front()->bitmap.Size();
        const YBitmap& last = state.images.back()->bitmap;
        // The natural size grows to the last image in document order, while firstImageSize follows
        // the first. A width of 20 with a last bitmap 32 pixels wide gives 32.
        r.width = std::max(r.width, last.Width());
        r.height = std::max(r.height, last.Height());
    }
    state.loaded = 1;
    r.color = state.settings.colorize.ApplyMainColors(r.color, style, 0);
    r.rectanglecolor = state.settings.colorize.ApplyMainColors(r.rectanglecolor, style, 1);
    if (!state.images.empty() && r.minimalsizebycorners != 0) {
        // Replaces the size found above by the largest minimum size among the images: minw values
        // of 11 and 15 give a width of 15.
        r.width = r.height = 0;
        for (const auto& image : state.images) {
            r.width = std::max(r.width, image->settings.minw);
            r.height = std::max(r.height, image->settings.minh);
        }
    }
    const double scale = style.GetScale();
    // Only a lone, plainly stretched image without corners gets the mark, and only when the scale
    // is well away from 1: 1.25 qualifies, 1.1 does not.
    if (state.images.size() == 1 && (scale >= 1.2 || scale <= 0.8)) {
        ElementImage& image = *state.images.front();
        if (image.settings.fill == FillMode::Stretch && image.settings.hcorner == 0 && image.settings.vcorner == 0)
            image.bitmap.SetSharp(true);
    }
}

// The state's own settings must be read before its images, as they are the defaults of each image.
// Images from an earlier read are deleted first, so reading again replaces the list instead of
// extending it.
int32_t ReadStateImage(StateImage& state, YXmlNode& node, YBaseStyle& style, const StateImage& defaults, ScaleMode mode) {
    ReadElementRectangle(state.rectangle, node, style, defaults.rectangle);
    ReadImageSettings(state.settings, node, defaults.settings);
    ClearImageList(state.images, false, true);

    int32_t result = 1;
    YXmlChildIterator children;
    children.InitNamed(node, YString("image"));
    while (children.Next()) {
        state.images.push_back(std::make_unique<ElementImage>());
        ElementImage& image = *state.images.back();
        LoadElementImage(image, *children.Current(), style, state.settings);
        const int32_t d = image.settings.oversampling;
        if (mode == ScaleMode::Always || (mode == ScaleMode::OversampledOnly && d >= 2)) {
            const int32_t divisor = std::max(d, 1);  // "Oversampling" 0 or below counts as 1
            // The division brings the bitmap back to its design size before scaling: 200 pixels
            // with an oversampling of 2 count as 100. A width of 1 would give 0 there, hence the
            // lower bound of 1.
            const YPixelSize size{std::max(1, style.ScaleX(image.bitmap.Width() / divisor)),
                                  std::max(1, style.ScaleY(image.bitmap.Height() / divisor))};
            CheckImagePixels(size.width, size.height, "style");
            if (!image.bitmap.IsEmpty()) image.bitmap.Resize(size, YBitmap::kBicubic);
            image.settings.hcorner = style.ScaleX(image.settings.hcorner / divisor);
            image.settings.vcorner = style.ScaleY(image.settings.vcorner / divisor);
            // With several scaled images, the divisor of the last one is returned.
            result = divisor;
        }
    }
    // In OversampledOnly mode the rectangle keeps the node's numbers unless an oversampled image
    // was scaled. In the other two modes it is scaled whatever happened to the bitmaps.
    if (!(mode == ScaleMode::OversampledOnly && result < 2)) ScaleRectangle(state.rectangle, style);
    FinishStateImage(state, style);
    return result;
}

void ReadStateImageSet(StateImageSet& set, YXmlNode& node, YBaseStyle& style, ScaleMode mode) {
    // Attributes on the element node itself serve as defaults for every state, and a state's
    // settings in turn for its images.
    StateImage defaults;
    ReadElementRectangle(defaults.rectangle, node, style, ElementRectangle());
    ReadImageSettings(defaults.settings, node, ImageSettings());

    YXmlNode* normal = node.FindSubItem(YString("normal"));
    // This adds the child to the node tree itself. It lets the normal state be read like any
    // other, so states[0] ends up loaded even when the definition gives nothing for it.
    if (!normal) normal = node.AddChild(YString("normal"));
    const int32_t b = ReadStateImage(set.states[0], *normal, style, defaults, mode);
    set.alphas[0] = static_cast<uint8_t>(style_attributes::Int(node, YString(kAlphaNames[0]), 255));

    for (int32_t i = 1; i < StateImageSet::kStateCount; ++i) {
        StateImage& state = set.states[i];
        if (YXmlNode* child = node.FindSubItem(YString(StateImageSet::StateName(i)))) {
            ReadStateImage(state, *child, style, defaults, mode);
        } else {
            // A state without a node loses its images and its loaded flag, while its settings and
            // rectangle stay as they were. Its alpha is still read below, because the alphas are
            // attributes of the element node.
            ClearImageList(state.images, false, true);
            state.loaded = 0;
        }
        set.alphas[i] = static_cast<uint8_t>(style_attributes::Int(node, YString(kAlphaNames[i]), 255));
    }

    set.borderx = style_attributes::Int(node, YString("borderx"), 2);
    set.bordery = style_attributes::Int(node, YString("bordery"), 2);
    set.contentoffsetx = style_attributes::Int(node, YString("contentoffsetx"), 0);
    set.contentoffsety = style_attributes::Int(node, YString("contentoffsety"), 0);
    set.deflayoutborderx = style_attributes::Int(node, YString("deflayoutborderx"), 0);
    set.deflayoutbordery = style_attributes::Int(node, YString("deflayoutbordery"), 0);
    // The factor of the normal state decides for the whole set. These four values are then given
    // in oversampled pixels: a border of 8 at scale 1 with a factor of 2 becomes 4. With a smaller
    // factor they keep the node's numbers.
    if (b >= 2) {
        set.borderx = style.ScaleX(set.borderx) / b;
        set.bordery = style.ScaleY(set.bordery) / b;
        set.contentoffsetx = style.ScaleX(set.contentoffsetx) / b;
        set.contentoffsety = style.ScaleY(set.contentoffsety) / b;
    }
    // The layout borders are scaled in every case and never divided by the oversampling factor.
    set.deflayoutborderx = style.ScaleX(set.deflayoutborderx);
    set.deflayoutbordery = style.ScaleY(set.deflayoutbordery);
    set.invertclicked = static_cast<uint8_t>(style_attributes::Int(node, YString("invertclicked"), 0));
}

// ---- whole-set operations ----

void RotateStateImageSet(StateImageSet& set) {
    // States that aren't loaded are turned as well, since their settings and rectangles remain in
    // the set. The rectangle's corner size and line width have no direction and are left alone.
    for (StateImage& state : set.states) {
        for (auto& image : state.images) {
            if (!image) continue;
            image->bitmap.RotateClockwise();
            SwapSettings(image->settings);
        }
        SwapSettings(state.settings);
        ElementRectangle& r = state.rectangle;
        std::swap(r.width, r.height);
        std::swap(r.rectangleborderx, r.rectanglebordery);
        std::swap(r.rectangleofsx, r.rectangleofsy);
    }
    std::swap(set.borderx, set.bordery);
    std::swap(set.contentoffsetx, set.contentoffsety);
    std::swap(set.deflayoutborderx, set.deflayoutbordery);
}

void CopyStateImageSet(StateImageSet& destination, const StateImageSet& source) {
    // Memberwise assignment goes through StateImage::operator= for each state, so the images are
    // duplicated, while the knob value pointers still refer to the source's doubles.
    if (&destination != &source) destination = source;
}

}  // namespace veltrane::inline gui
