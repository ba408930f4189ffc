// The composite elements' readers and their Clear operations.

#include "gui/style/elements.h"

#include <algorithm>

#include "gui/style/base_style.h"
#include "gui/style/style_attributes.h"
#include "gui/values/keyword_lists.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

uint8_t Byte(YXmlNode& node, const char* name, int32_t fallback) {
    // Keeps the low 8 bits only, so 256 reads as 0 and -1 as 255; a switch attribute counts as on
    // when the masked byte is not zero.
    return static_cast<uint8_t>(style_attributes::Int(node, name, fallback) & 255);
}

// Reads the set from the child when it exists; false when it does not.
bool ReadIfPresent(StateImageSet& set, YXmlNode& node, const char* child, YBaseStyle& style, ScaleMode mode) {
    // An absent child leaves the set untouched, so a reused record still holds the earlier set
    // unless it was emptied first.
    YXmlNode* found = node.FindSubItem(child);
    if (found == nullptr) return false;
    ReadStateImageSet(set, *found, style, mode);
    return true;
}

// For children that are read in any case: GetOrAddSubItem supplies a node even when the definition
// has none, so the set is always filled, and reading may add children to the tree.
void ReadOrAdd(StateImageSet& set, YXmlNode& node, const char* child, YBaseStyle& style, ScaleMode mode) {
    ReadStateImageSet(set, *node.GetOrAddSubItem(child), style, mode);
}

// The value field of a knob or tracker is at least 60 design pixels wide.
void ApplyValueButtonMinimum(StateImageSet& set, YBaseStyle& style) {
    StateImage& normal = set.states[StateImageSet::kNormal];
    if (!normal.images.empty()) {
        // The minimum is taken in design pixels and scaled afterwards: a minw of 40 becomes 60,
        // then 120 at double scale. The result overwrites its own input, so a second run on the
        // same set would scale twice; call this once after each fresh read.
        ImageSettings& first = normal.images.front()->settings;
        first.minw = style.ScaleX(std::max(first.minw, 60));
    }
    normal.rectangle.width = style.ScaleX(std::max(normal.rectangle.width, 60));
}

// The states keep pointers to value and arcorigin, so writing those two fields reaches every
// state, and the knob must stay at its address while the set is in use; its deleted copying fits
// that. baseangle is copied instead, so it has to be read before this call.
void ReferToKnob(StateImageSet& set, KnobElement& knob, uint8_t isArc, uint8_t rotates) {
    for (StateImage& state : set.states) {
        state.valueRef = &knob.value;
        state.arcOriginRef = &knob.arcorigin;
        state.isArc = isArc;
        state.rotates = rotates;
        state.baseAngle = knob.baseangle;
    }
}

// A body image fitted to the style scale with bilinear filtering (normal state only).
void ResizeNormalImages(StateImageSet& set, YBaseStyle& style) {
    for (auto& image : set.states[StateImageSet::kNormal].images) {
        // An oversampling below 2, including 0, counts as 1, which keeps the divisions below
        // valid. A bitmap 200 pixels wide with factor 2 becomes ScaleX(100), which is 150 pixels
        // at a scale of 150 percent.
        const int32_t d = image->settings.oversampling >= 2 ? image->settings.oversampling : 1;
        YBitmap& bitmap = image->bitmap;
        if (bitmap.IsEmpty()) continue;
        bitmap.Resize({style.ScaleX(bitmap.Width() / d), style.ScaleY(bitmap.Height() / d)}, YBitmap::kBilinear);
    }
}

}  // namespace

// ---- Clear ----

void KnobElement::Clear() {
    image.Empty();
    imagecenter.Empty();
    selector.Empty();
    valuebutton.Empty();
}

void TrackerElement::Clear() {
    image.Empty();
    selector.Empty();
    valuebutton.Empty();
    pointer.Empty();
    // A reload without "enablepointer" must not keep the last package's pointer sizes.
    resizepointerx = 1;
    resizepointery = 1;
}

void CheckElement::Clear() {
    image.Empty();
    on.Empty();
    off.Empty();
    grayed.Empty();
}

// The three sizes are not reset here, because ReadScrollBarElement assigns them on every read.
void ScrollBarElement::Clear() {
    image.Empty();
    locator.Empty();
    imagedark.Empty();
    locatordark.Empty();
}

void ItemElement::Clear() {
    image.Empty();
    item.Empty();
    selecteditem.Empty();
}

// ---- readers ----

int32_t ReadStyleFontIndex(YXmlNode& node, const YString& attribute, int32_t fallback) {
    if (!style_attributes::Has(node, attribute)) return fallback;
    const YString text = style_attributes::Text(node, attribute);
    if (text.Length() == 0) return 0;
    // A negative result from Find is raised to 0, the index that empty text gives too.
    return std::max(0, FontNames().Find(text));
}

void ReduceOversampledImages(StateImageSet& set) {
    StateImage& normal = set.states[StateImageSet::kNormal];
    for (size_t i = 0; i < normal.images.size(); ++i) {
        ElementImage& image = *normal.images[i];
        // Factors of 1 or less are skipped, so a second call finds nothing to do and 0 never
        // becomes a divisor.
        const int32_t d = image.settings.oversampling;
        if (d <= 1) continue;
        if (!image.bitmap.IsEmpty())
            image.bitmap.Resize({image.bitmap.Width() / d, image.bitmap.Height() / d}, YBitmap::kBilinear);
        // Corners and minimum sizes shrink with the bitmap, and do so even when the bitmap is
        // empty. The divisions truncate: with factor 4 a width of 400 becomes 100 and a corner of
        // 10 becomes 2.
        image.settings.hcorner /= d;
        image.settings.vcorner /= d;
        image.settings.minw /= d;
        image.settings.minh /= d;
        image.settings.oversampling = 1;
        // The set stores the size of its first image separately, so it has to shrink along with
        // image 0 and no other.
        if (i == 0) normal.firstImageSize = {normal.firstImageSize.width / d, normal.firstImageSize.height / d};
    }
}

void ReadKnobElement(KnobElement& record, YXmlNode& node, YBaseStyle& style, bool rotator) {
    // Becomes 1 only when the body, the switch attribute and the imagecenter child are all
    // present; the later steps test this field instead of asking the node again.
    record.hascenter = 0;
    if (ReadIfPresent(record.image, node, "image", style, ScaleMode::Never)) {
        if (style_attributes::Int(node, "hascenterimage", 0) != 0 &&
            ReadIfPresent(record.imagecenter, node, "imagecenter", style, ScaleMode::Never))
            record.hascenter = 1;
    }
    ReadIfPresent(record.selector, node, "selector", style, ScaleMode::Never);
    record.enabled = Byte(node, "enabled", 0);
    record.hasarc = Byte(node, "hasarc", 0);
    if (record.hasarc != 0) ReadOrAdd(record.imagearc, node, "imagearc", style, ScaleMode::Always);
    record.hasbackground = Byte(node, "hasbackground", 0);
    if (record.hasbackground != 0) ReadOrAdd(record.imagebackground, node, "imagebackground", style, ScaleMode::Always);
    record.baseangle = style_attributes::Double(node, "baseangle", std::numbers::pi / 4);
    record.selectorratio = style_attributes::Double(node, "selectorratio", 0.5);
    record.enablevaluebutton = Byte(node, "enablevaluebutton", 0);
    record.enablepointer = Byte(node, "enablepointer", 0);
    record.enablemultiimage = Byte(node, "enablemultiimage", 0);
    // Not kept in the record: the switch lives on only in the states' rotates.
    const uint8_t rotation = Byte(node, "enablerotation", 0);

    record.value = 0;
    record.arcorigin = 0;
    ReferToKnob(record.image, record, 0, rotation);
    if (record.hascenter != 0) ReferToKnob(record.imagecenter, record, 0, rotation);
    // The arc set is marked as an arc and gets rotates 0 even when enablerotation is on.
    if (record.hasarc != 0) ReferToKnob(record.imagearc, record, 1, 0);

    // Scaling 100 gives the horizontal scale in percent, so 150 means one and a half times; it
    // only selects the path below.
    const int32_t s = style.ScaleX(100);
    if (record.enablemultiimage != 0) {
        // Multi-image bitmaps are brought to factor 1 only up to 100 percent; above that they keep
        // their oversampled pixels.
        if (s <= 100) {
            ReduceOversampledImages(record.image);
            if (record.hascenter != 0) ReduceOversampledImages(record.imagecenter);
        }
    } else if (s != 100) {
        // A single image is resized at every scale except 100 percent, where its bitmap stays as
        // it was read.
        ResizeNormalImages(record.image, style);
        if (record.hascenter != 0) ResizeNormalImages(record.imagecenter, style);
    }

    record.centertext = Byte(node, "centertext", 1);
    record.uppercasename = Byte(node, "uppercasename", 1);
    record.textfields = Byte(node, "textfields", 0);
    record.valuebuttonoffsetx = style_attributes::Int(node, "valuebuttonoffsetx", 0);
    record.valuebuttonoffsety = style_attributes::Int(node, "valuebuttonoffsety", 0);
    record.fontlabel = ReadStyleFontIndex(node, "fontlabel", rotator ? 4 : 1);
    record.fontunits = ReadStyleFontIndex(node, "fontunits", 0);
    const ColorizeSettings defaults;
    ReadColorizeSettings(record.label, node, defaults, "label");
    ReadColorizeSettings(record.units, node, defaults, "units");
    record.valuealpha = Byte(node, "valuealpha", 255);
    record.valuelightness = style_attributes::Int(node, "valuelightness", 0);
    if (record.enablevaluebutton != 0) {
        ReadOrAdd(record.valuebutton, node, "valuebutton", style, ScaleMode::OversampledOnly);
        ApplyValueButtonMinimum(record.valuebutton, style);
    }
}

void ReadTrackerElement(TrackerElement& record, YXmlNode& node, YBaseStyle& style) {
    ReadOrAdd(record.image, node, "image", style, ScaleMode::OversampledOnly);
    ReadOrAdd(record.selector, node, "selector", style, ScaleMode::OversampledOnly);
    record.selectoroverlay = style_attributes::Int(node, "selectoroverlay", 0);
    record.bordersize = style_attributes::Int(node, "bordersize", 0);
    record.valuebordersize = style_attributes::Int(node, "valuebordersize", 0);
    record.enablevaluebutton = Byte(node, "enablevaluebutton", 0);
    if (record.enablevaluebutton != 0) {
        ReadOrAdd(record.valuebutton, node, "valuebutton", style, ScaleMode::OversampledOnly);
        ApplyValueButtonMinimum(record.valuebutton, style);
    }
    record.enablepointer = Byte(node, "enablepointer", 0);
    // Without pointers, resizepointerx, resizepointery and the pointer set keep what they held
    // before, which is why Clear has to restore them.
    if (record.enablepointer == 0) return;
    record.resizepointerx = style_attributes::Int(node, "resizepointerx", 1);
    record.resizepointery = style_attributes::Int(node, "resizepointery", 1);
    ReadOrAdd(record.pointer, node, "pointer", style, ScaleMode::OversampledOnly);
}

void ReadButtonElement(ButtonElement& record, YXmlNode& node, YBaseStyle& style) {
    ReadOrAdd(record.image, node, "image", style, ScaleMode::OversampledOnly);
    record.contentmovex = style_attributes::Int(node, "contentmovex", 0);
    record.contentmovey = style_attributes::Int(node, "contentmovey", 0);
}

void ReadCheckElement(CheckElement& record, YXmlNode& node, YBaseStyle& style) {
    ReadOrAdd(record.image, node, "image", style, ScaleMode::OversampledOnly);
    ReadOrAdd(record.on, node, "on", style, ScaleMode::Always);
    ReadOrAdd(record.off, node, "off", style, ScaleMode::Always);
    ReadOrAdd(record.grayed, node, "grayed", style, ScaleMode::Always);
    record.contentspace = style_attributes::Int(node, "contentspace", 2);
}

void ReadScrollBarElement(ScrollBarElement& record, YXmlNode& node, YBaseStyle& style) {
    ReadOrAdd(record.image, node, "image", style, ScaleMode::Always);
    ReadOrAdd(record.locator, node, "locator", style, ScaleMode::Always);
    // The dark sets fall back to copies of the light ones, so both light sets must have been read
    // by now.
    if (!ReadIfPresent(record.imagedark, node, "imagedark", style, ScaleMode::Always))
        CopyStateImageSet(record.imagedark, record.image);
    // Each dark set falls back on its own: with imagedark but no locatordark, the dark track is
    // combined with a copy of the light thumb.
    if (!ReadIfPresent(record.locatordark, node, "locatordark", style, ScaleMode::Always))
        CopyStateImageSet(record.locatordark, record.locator);
    const int32_t arrow = style_attributes::Int(node, "arrowsize", 16);
    record.arrowsize = {style.ScaleX(arrow), style.ScaleY(arrow)};
    const StateImage& locator = record.locator.states[StateImageSet::kNormal];
    // Stays 0 by 0 without images, which leaves 16 design pixels as the floor on each axis. A
    // firstImageSize of 10 by 24 gives 16 by 24 before scaling.
    YPixelPoint least{0, 0};
    if (!locator.images.empty()) least = {locator.firstImageSize.width, locator.firstImageSize.height};
    record.locatorminsize = {style.ScaleX(std::max(least.x, 16)), style.ScaleY(std::max(least.y, 16))};
    record.scrollbarsize = style.ScaleX(style_attributes::Int(node, "scrollbarsize", 12));
}

void ReadItemElement(ItemElement& record, YXmlNode& node, YBaseStyle& style) {
    ReadOrAdd(record.image, node, "image", style, ScaleMode::OversampledOnly);
    ReadOrAdd(record.item, node, "item", style, ScaleMode::OversampledOnly);
    ReadOrAdd(record.selecteditem, node, "selecteditem", style, ScaleMode::OversampledOnly);
}

}  // namespace veltrane::inline gui
