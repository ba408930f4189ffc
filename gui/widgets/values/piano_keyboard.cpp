/*
 * Lays out, paints and hit-tests a scrolling piano. Each paint first recomputes the key rectangles
 * from the client area, zoom and scroll position, and pointer events are then matched against
 * those same rectangles, so hits follow what was last drawn. Scroll positions are kept in pixels
 * at zoom 1 and multiplied by the zoom only during layout. With a zoomer present its position is
 * the master and the scroll cell is a copy taken at layout; otherwise the scroll cell itself holds
 * the position.
 */
#include "gui/widgets/values/piano_keyboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/events/event_queue.h"
#include "graphics/drawer/drawer.h"
#include "graphics/font/text_layout.h"
#include "gui/control/pixel_rects.h"
#include "gui/control/style_services.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/zoomer.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

// Edges are offsets from the octave's left side. Key 0, for example, ends at 9 beside the black
// key and at 15 below it. A black key repeats the x1 before it so that the next white key's lower
// part can start from the previous x1 without looking further back.
const PianoKeyGeometry kPianoKeyGeometry[12] = {
    {9, 15, false}, {19, 15, true},  {27, 31, false}, {37, 31, true},  {46, 46, false}, {55, 62, false},
    {65, 62, true}, {73, 78, false}, {83, 78, true},  {91, 94, false}, {101, 94, true}, {110, 110, false},
};

namespace {

constexpr int32_t kPianoLeftTriangleIcon = 7;
constexpr int32_t kPianoRightTriangleIcon = 8;
constexpr uint32_t kWhiteKey = 0xF0F0F0;
constexpr uint32_t kBlackKey = 0x141414;
constexpr uint32_t kGreyKey = 0xB4B4B4;
constexpr int32_t kLabelStrip = 14;
constexpr int32_t kKeysHeight = 56;

const char* const kPianoHelpItems[] = {
    "<control>Left mouse button</control> marks or unmarks a particular key.",
    "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if the display does not "
    "fit in the available space.",
};

// To the nearest integer, halves away from zero.
int32_t NearlyEqualKey(double x) { return static_cast<int32_t>(std::lround(x)); }

// Stopping at half the int32 range leaves headroom: the sum or difference of two clamped
// coordinates still fits 32 bits.
int32_t ClampKeyCoordinate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

uint32_t KeyWithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

// Every channel scaled so the brightest one becomes `target` (all equal to it from black).
uint32_t ScaleTo(uint32_t colour, int32_t c, int32_t target) {
    const auto ch = [&](int32_t shift) {
        // The channel v is at most c, the brightest one, so the result never exceeds target and
        // the channels keep their proportions.
        const int32_t v = (colour >> shift) & 0xFF;
        return static_cast<uint32_t>(c == 0 ? target : v * target / c) << shift;
    };
    return (colour & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

int32_t Brightest(uint32_t colour) {
    return std::max({static_cast<int32_t>((colour >> 16) & 0xFF), static_cast<int32_t>((colour >> 8) & 0xFF),
                     static_cast<int32_t>(colour & 0xFF)});
}

// The cap at 255 keeps channels from spilling into their neighbours: 0x141414 raised by 20 becomes
// 0x282828, while 0xF0F0F0 stops at 0xFFFFFF.
uint32_t Brighten(uint32_t colour, int32_t d) {
    const int32_t c = Brightest(colour);
    return ScaleTo(colour, c, std::min(c + d, 255));
}

// Lowers the brightest channel by d and the others in proportion, ending at black: 0xF0F0F0
// lowered by 40 gives 0xC8C8C8.
uint32_t Darken(uint32_t colour, int32_t d) {
    const int32_t c = Brightest(colour);
    if (c == 0) return colour;
    return ScaleTo(colour, c, std::max(c - d, 0));
}

// Takes each channel to 60 percent, 255 to 153, and keeps the alpha. Paint uses it so that a
// marked or highlighted black key stays darker than a white key with the same flag.
uint32_t Dark(uint32_t colour) {
    const auto ch = [&](int32_t shift) {
        return static_cast<uint32_t>(static_cast<int32_t>(((colour >> shift) & 0xFF) * 0.6)) << shift;
    };
    return (colour & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// Edges count as inside, yet the {0, 0, -1, -1} rectangle that stands for a missing part contains
// no point because its right edge lies before its left.
bool KeyRectContains(const YPixelRect& r, YPixelPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

YPianoKeyboard::YPianoKeyboard(YControl* parent, const YString& name, PianoScrollMode mode) : YControl(parent, name) {
    SetContentType(kNoBackground);
    tabStop = true;
    if (mode == PianoScrollMode::Fit) pianoFlags |= kFit;
    if (mode == PianoScrollMode::ZoomerOnly || mode == PianoScrollMode::ZoomerWithButtons) {
        pianoFlags |= kHasZoomer;
        const int32_t buttons = mode == PianoScrollMode::ZoomerWithButtons
                                    ? (YZoomer::kZoomInButton | YZoomer::kZoomOutButton)
                                    : 0;
        zoomer_ = new YZoomer(this, YString("Zoomer"), 1, 0.0, 1.0, buttons, 1e-8);
        zoomer_->requestMode = true;
        zoomer_->view = this;
        // Zoom requests change the zoom cell here, and the handlers then give the zoomer a range
        // that matches the new zoom.
        zoomer_->zoomInRequest.Connect(this, &YPianoKeyboard::OnZoomIn);
        zoomer_->zoomOutRequest.Connect(this, &YPianoKeyboard::OnZoomOut);
        AppendLayout<YSideLayout>(*this, YSideLayout::kBottom).AddControl(*zoomer_);
    } else if (mode == PianoScrollMode::BorderButtons) {
        const auto make = [&](int32_t icon, YSideLayout::Side side) {
            auto* button = new YRepeaterButton(this, YString(), YCaptionRef::FromStdIcon(icon, 0),
                                               YEvent::MakeListener(this, &YPianoKeyboard::OnBorderButton));
            button->useParentHelp = true;
            AppendLayout<YSideLayout>(*this, side).AddControl(*button);
            return button;
        };
        leftButton_ = make(kPianoLeftTriangleIcon, YSideLayout::kLeft);
        rightButton_ = make(kPianoRightTriangleIcon, YSideLayout::kRight);
        // The steps are scaled once, at construction, and carry opposite signs, so one listener
        // serves both buttons by adding the step of its sender.
        leftStep_ = -ScaleX(kBorderStep);
        rightStep_ = ScaleX(kBorderStep);
    }
}

YPianoKeyboard::~YPianoKeyboard() {
    if (pianoFlags & kOwnsMarked) delete[] marked;
    if (pianoFlags & kOwnsHighlighted) delete[] highlighted;
}

int32_t YPianoKeyboard::ScaleX(int32_t length) const { return StyleInstance().ScaleX(length); }
int32_t YPianoKeyboard::ScaleY(int32_t length) const { return StyleInstance().ScaleY(length); }

// The width of all keys at zoom 1, the unit in which scroll positions are kept. At an unscaled 112
// pixels per octave, 128 keys give 14336 / 12 = 1194.
int32_t YPianoKeyboard::TotalWidth() const {
    return ClampKeyCoordinate(static_cast<int64_t>(ScaleX(kOctaveUnits)) * std::max(noteCount, 0) / 12);
}

void YPianoKeyboard::GetContentSize(int32_t& width, int32_t& height) {
    const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
    // With a zoomer the keys scroll inside whatever width the layout grants, so one pixel is
    // enough; otherwise the full zoomed width is requested.
    width = zoomer_ == nullptr
                ? ClampKeyCoordinate(static_cast<int64_t>(std::max(noteCount, 0)) * ScaleX(z * kOctaveUnits) / 12)
                : 1;
    height = ScaleY(kKeysHeight + keyAreaHeight);
}

void YPianoKeyboard::LayoutKeys() {
    const YPixelRect client = ClientRect();
    const int32_t count = std::clamp(noteCount, 0, 128);
    // Starts every key with an empty rectangle; black keys never receive a lower one, and hit
    // testing relies on that.
    keyRects_.assign(static_cast<size_t>(count), YPixelRect{0, 0, -1, -1});
    lowerRects_.assign(static_cast<size_t>(count), YPixelRect{0, 0, -1, -1});
    labelStrips_.clear();
    const int32_t keysTop = keyAreaHeight > 0 ? client.bottom - ScaleY(keyAreaHeight) : client.top;
    labelHeight_ = (pianoFlags & kLabels) ? ScaleY(kLabelStrip) : 0;
    const int32_t keysBottom = client.bottom - labelHeight_;
    // The upper parts take about two thirds of the key height: with keys from 0 to 90, y2 is 60
    // and the white lower parts run from 61 to 90.
    const int32_t y2 = keysTop + 2 * (keysBottom - keysTop) / 3;
    const bool fit = (pianoFlags & kFit) != 0;
    const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
    double u = kOctaveUnits, stretch = 1;
    int64_t offset = 0;
    if (fit) {
        const int32_t units = kOctaveUnits * count / 12;
        // 128 keys make 1194 units, so a client 2388 pixels wide stretches them by 2. With too few
        // keys to make one unit the factor stays 1, which avoids a division by zero.
        stretch = units > 0 ? static_cast<double>(client.right - client.left + 1) / units : 1;
    } else {
        u = ScaleX(z * kOctaveUnits);
        // The limits keep the rounded position within int32 before it is stored in the cell.
        if (zoomer_ != nullptr) scroll.Set(NearlyEqualKey(std::clamp(zoomer_->Position(), -1e9, 1e9)));
        offset = static_cast<int64_t>(scroll.Get()) * z;
    }
    int32_t octaveLeft = client.left, previousW = 0, previousH = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = i / 12, n = i % 12;
        const PianoKeyGeometry& g = kPianoKeyGeometry[n];
        // Each octave's left edge is computed from its index instead of being added to the
        // previous one, so rounding errors do not pile up across the keyboard.
        if (n == 0) octaveLeft = ClampKeyCoordinate(client.left - offset + NearlyEqualKey(k * u * stretch));
        int32_t w, h;
        if (fit) {
            w = client.left + NearlyEqualKey((112.0 * k + g.x0) * stretch);
            h = client.left + NearlyEqualKey((112.0 * k + g.x1) * stretch);
        } else {
            w = octaveLeft + z * ScaleX(g.x0);
            h = octaveLeft + z * ScaleX(g.x1);
        }
        YPixelRect& upper = keyRects_[static_cast<size_t>(i)];
        // Keys 4 and 11 have no black key after them, so they give up their last pixel as a
        // separator. Unscaled at zoom 1, key 4 covers 38 to 45 and key 5 starts at 47.
        upper = {n == 0 ? octaveLeft : previousW + 1, keysTop, (n == 4 || n == 11) ? w - 1 : w, y2};
        if (!g.black) {
            // Leaves one clear pixel between white keys: unscaled at zoom 1, key 0 covers 0 to 14
            // and key 2 starts at 16.
            lowerRects_[static_cast<size_t>(i)] = {n == 0 ? octaveLeft : previousH + 1, y2 + 1, h - 1, keysBottom};
        }
        // One strip closes each octave, including a partial last one: with 128 keys the eleventh
        // strip ends at key 127.
        if (labelHeight_ > 0 && (n == 11 || i == count - 1)) {
            labelStrips_.push_back({octaveLeft, client.bottom - labelHeight_ + 1, h - 1, client.bottom});
        }
        previousW = w;
        previousH = h;
    }
}

// With the default base of -1, octave 0 is labelled with -1 and octave 5 with 4. When names are
// given, the array needs an entry for each octave painted, 11 for 128 keys, since the index is not
// checked.
YString YPianoKeyboard::OctaveLabel(int32_t octave) const {
    if (octaveNames != nullptr) return YString(octaveNames[octave]);
    YString label("C");
    label.Append(YString::FromInt(static_cast<int64_t>(octave) + octaveBase));
    return label;
}

void YPianoKeyboard::Paint(YDrawer& drawer) {
    // The alpha of style colour 1 acts as the opacity of the whole keyboard and is multiplied into
    // the key colours below.
    const uint32_t s = drawer.GetStdColor(1) >> 24;
    const auto resolve = [&](const ColourSetting& setting) {
        return (setting.colour >> 24) != 0 ? setting.colour : drawer.GetStdColor(setting.index);
    };
    const uint32_t markedC = resolve(markedColour), highlightC = resolve(highlightColour), bothC = resolve(bothColour);
    const YPixelRect previous = drawer.GetClipRect();
    const YPixelRect clip = pixelrects::Intersect(previous, ClientRect());
    // Leaves before the clip is changed, so there is nothing to restore. The layout stays that of
    // the last visible paint, and the self-repainting at the end of this method pauses until
    // another paint arrives.
    if (clip.IsEmpty()) return;
    drawer.SetClipRect(clip);
    LayoutKeys();
    const int32_t count = static_cast<int32_t>(keyRects_.size());
    // From 13 keys on there is a second C, and greying the Cs then helps to tell the octaves
    // apart.
    const bool greyC = count >= 13;
    const int32_t current = note.Get();
    YFont& font = drawer.GetStdFont(-1);
    size_t strip = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = i % 12;
        const bool black = kPianoKeyGeometry[n].black;
        uint32_t colour = KeyWithAlpha(black ? kBlackKey : (n == 0 && greyC ? kGreyKey : kWhiteKey), s);
        // Without a flag array the current note is the one marked key. A flag array must hold at
        // least as many entries as keys are laid out, at most 128.
        const bool isMarked = marked != nullptr ? marked[i] != 0 : i == current;
        const bool isHighlighted = highlighted != nullptr && highlighted[i] != 0;
        if (isMarked || isHighlighted) {
            colour = isMarked && isHighlighted ? bothC : (isMarked ? markedC : highlightC);
            if (black) colour = Dark(colour);
        }
        uint32_t alpha = colour >> 24;
        if (i == hoverKey_) {
            // Adds 20 without passing 255: the alpha is first limited to 235.
            alpha = std::min<uint32_t>(alpha, 235) + 20;
            colour = Brighten(colour, 20);
        }
        // The + 1 makes a full alpha of 255 yield exactly s after the shift, while alpha 0 stays
        // 0.
        colour = KeyWithAlpha(colour, ((alpha + 1) * s) >> 8);
        YPixelRect upper = keyRects_[static_cast<size_t>(i)];
        drawer.FillRectangleGradient(upper, Brighten(colour, 20), colour, 0, BlendMode::AlphaBlend);
        if (!black) {
            YPixelRect lower = lowerRects_[static_cast<size_t>(i)];
            drawer.FillRectangleGradient(lower, colour, Darken(colour, 40), 0, BlendMode::AlphaBlend);
        }
        // Repeats the condition under which LayoutKeys adds a strip, which keeps the running strip
        // index in step with the octave; change both together.
        if (labelHeight_ > 0 && (n == 11 || i == count - 1) && strip < labelStrips_.size()) {
            YPixelRect box = labelStrips_[strip++];
            drawer.FillRectangle(box, KeyWithAlpha(kBlackKey, s), BlendMode::AlphaBlend);
            const uint8_t flags = octaveNames != nullptr ? (kTextCentre | kTextMiddle | kTextSingleLine)
                                                         : (kTextMiddle | kTextSingleLine);
            drawer.AlignedTextOut(font, box, OctaveLabel(i / 12), flags, KeyWithAlpha(kWhiteKey, s),
                                  BlendMode::AlphaBlend);
        }
    }
    drawer.SetClipRect(previous);
    // Repainted at every frame tick while visible: the flag arrays change without notification.
    if (count > 0) Invalidate();
}

// Points on the separator pixels or the label strips belong to no key and give -1, as does any
// point before the first layout.
int32_t YPianoKeyboard::KeyAt(YPixelPoint point) const {
    for (size_t i = 0; i < keyRects_.size(); ++i) {
        if (KeyRectContains(keyRects_[i], point) || KeyRectContains(lowerRects_[i], point)) return static_cast<int32_t>(i);
    }
    return -1;
}

// The change event is posted only when a flag toggles or the note moves, so pressing the current
// note again posts none. The press event follows in every case, even when no key was hit, and
// comes after the state has been updated.
void YPianoKeyboard::PressKeyAt(YPixelPoint point) {
    const int32_t key = KeyAt(point);
    bool changed = false;
    if (key >= 0) {
        if (marked != nullptr) {
            marked[key] = marked[key] != 0 ? 0 : 1;
            changed = true;
        } else if (note.Get() != key) {
            note.Set(key);
            changed = true;
        }
    }
    if (changed) {
        PostOnChange();
        Invalidate();
    }
    YControlEventArgs args;
    args.sender = this;
    PressEvent.Post(&GlobalEventQueue(), args);
}

int32_t YPianoKeyboard::CurrentPosition() const {
    if (pianoFlags & kFit) return 0;
    if (zoomer_ != nullptr) return NearlyEqualKey(std::clamp(zoomer_->Position(), -1e9, 1e9));
    return scroll.Get();
}

void YPianoKeyboard::RefreshZoomerRange() {
    if (zoomer_ == nullptr || (pianoFlags & kFit)) return;
    const YPixelRect& client = ClientRect();
    const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
    // The visible length is also given in zoom 1 pixels: a client of 600 pixels at zoom 4 shows
    // 150 of them. The current position is passed back so that only the range and the visible
    // length change.
    zoomer_->SetRange(0, TotalWidth(), zoomer_->Position(), static_cast<double>((client.right - client.left + 1) / z),
                      false);
}

void YPianoKeyboard::SetScrollPosition(int32_t position) {
    if (pianoFlags & kFit) {
        Invalidate();
        return;
    }
    const YPixelRect& client = ClientRect();
    const int32_t total = TotalWidth();
    const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
    if (zoomer_ != nullptr) {
        zoomer_->SetRange(0, total, position, static_cast<double>((client.right - client.left + 1) / z), false);
    } else {
        int64_t p = position;
        // Pulls back a position that would leave empty space after the last key: with a total of
        // 1194 and a client of 600, 700 becomes 594. Keys narrower than the client would give a
        // negative result, which the next line raises to 0.
        if (!(static_cast<int64_t>(total) - p > client.right - client.left)) p = total - (client.right - client.left + 1);
        scroll.Set(ClampKeyCoordinate(std::max<int64_t>(p, 0)));
    }
    Invalidate();
}

// Moves only when the note's left edge is out of view, and then centres it. Unscaled at zoom 1
// with a client of 600 at position 0, note 80 lies at 8960 / 12 = 746, so the position becomes 746
// - 300 = 446. Notes are treated as equal twelfths of an octave here, not by their painted edges.
void YPianoKeyboard::ScrollToNote(int32_t n) {
    const YPixelRect& client = ClientRect();
    const int32_t width = client.right - client.left + 1;
    if ((pianoFlags & kFit) || width <= 0) return;
    const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
    const int64_t p = CurrentPosition();
    const int64_t x = static_cast<int64_t>(ScaleX(z * kOctaveUnits)) * n / 12;
    if (p * z <= x && x < p * z + width) return;
    SetScrollPosition(ClampKeyCoordinate((x - width / 2) / z));
}

void YPianoKeyboard::SetNoteValue(const YValueRecord<int32_t>& record, bool scrollTo) {
    note.Apply(record);
    Invalidate();
    if (scrollTo) ScrollToNote(record.Referred());
}

void YPianoKeyboard::OnZoomIn(YEventArgs24&) {
    // Clamping before the step brings an out-of-range cell value back into 1 to 16 first. The cell
    // has to change before the range is refreshed, because the visible length is divided by the
    // zoom.
    zoom.Set(std::min(std::clamp(zoom.Get(), 1, kMaxZoom) + 1, kMaxZoom));
    RefreshZoomerRange();
}

void YPianoKeyboard::OnZoomOut(YEventArgs24&) {
    zoom.Set(std::max(std::clamp(zoom.Get(), 1, kMaxZoom) - 1, 1));
    RefreshZoomerRange();
}

void YPianoKeyboard::OnBorderButton(YEventArgs32B& args) {
    const int32_t step = args.sender == leftButton_ ? leftStep_ : rightStep_;
    SetScrollPosition(ClampKeyCoordinate(static_cast<int64_t>(scroll.Get()) + step));
}

void YPianoKeyboard::Arrange() {
    YControl::Arrange();
    RefreshZoomerRange();
    // Comes after the range refresh, since scrolling starts from the zoomer's position. With a
    // flag array there is no single note to bring into view.
    if ((pianoFlags & kScrollToNoteOnArrange) && marked == nullptr) ScrollToNote(note.Get());
}

void YPianoKeyboard::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Piano"));
    widgetxml::SetText(node, "control", YString("Piano provides an easy way to mark a set of keys for some purpose."));
    for (const char* item : kPianoHelpItems) node.AddChild(YString("controlitem"))->Value().SetText(YString(item));
}

bool YPianoKeyboard::OnEvent(InputEvent& event) {
    // Converts window coordinates to control coordinates, which the key rectangles use.
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    switch (event.kind) {
        case InputEvent::kLeftDown: PressKeyAt(at); return true;
        case InputEvent::kMove: {
            const int32_t key = KeyAt(at);
            // Requests a repaint only when the pointer crosses to another key, not on every move.
            if (key != hoverKey_) {
                hoverKey_ = key;
                Invalidate();
            }
            return true;
        }
        case InputEvent::kLeave:
            if (hoverKey_ != -1) {
                hoverKey_ = -1;
                Invalidate();
            }
            return true;
        case InputEvent::kWheel: {
            // Leaves the switch, so a wheel turn with Alt goes to the base class.
            if (event.modifiers & InputEvent::kAlt) break;
            const int32_t d = event.wheelDelta;
            // Ctrl without a zoomer is not taken here and scrolls like a plain wheel turn.
            if ((event.modifiers & InputEvent::kCtrl) && zoomer_ != nullptr) {
                if (d > 0) zoomer_->ZoomIn(true, false);
                else zoomer_->ZoomOut(true, false);
                Invalidate();
                return true;
            }
            // Whole notches count and the rest is dropped, while a delta below 120 counts as one
            // notch in its direction: -240 moves by -40 and 30 moves by 20.
            const int32_t steps = std::abs(d) >= 120 ? d / 120 : (d > 0) - (d < 0);
            SetScrollPosition(ClampKeyCoordinate(static_cast<int64_t>(CurrentPosition()) + kWheelStep * steps));
            return true;
        }
        default: break;
    }
    return YControl::OnEvent(event);
}

}  // namespace veltrane::inline gui
