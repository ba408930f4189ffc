// The textured style's borders and sizes: client rectangles, caption sizes, outer sizes from the
// element images, the second colour set, and the caption bars it attaches to captioned controls.

#include <algorithm>

#include "core/events/command.h"
#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/style/caption_bar.h"
#include "gui/style/textured_style.h"

namespace veltrane::inline gui {

namespace {

// These ids are matched against ContentType() and have to agree with the list in
// textured_paint.cpp. The same numbers index metrics_, so a changed id also moves a control to
// other borders and offsets.
constexpr int32_t kButtonClassId = 8, kCaptionButtonClassId = 9, kTrackerClassId = 11, kVTrackerClassId = 12,
                  kRotatorClassId = 13, kKnobClassId = 14, kHScrollBarClassId = 15, kVScrollBarClassId = 16,
                  kProgressBarClassId = 21;

// Gives null for a control without a bar, and callers test for that. The cast is there because the
// lookup goes through the mutable attachment table, while the size queries hold a const control.
CaptionBar* BarOf(const YControl& control) {
    return const_cast<YControl&>(control).Attachments().FindObject<CaptionBar>(CaptionBar::kTag);
}

/// The natural size of a set's normal state; a strip (taller than wide) counts one square frame.
YPixelSize NormalStateSize(const StateImageSet& set) {
    const ElementRectangle& r = set.states[StateImageSet::kNormal].rectangle;
    // A 64 by 640 strip gives 64 by 64, and a 64 by 20 image keeps its 20. With width 0 the height
    // is taken as it stands.
    const int32_t h = r.width > 0 && r.height > r.width ? r.width : r.height;
    return {r.width, h};
}

void Offset(YPixelRect& r, int32_t dx, int32_t dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

// The second parameter is ignored. The range test keeps an unknown content type from indexing past
// metrics_; such a type has no border.
YPixelPoint YTexturedStyle::GetBorderSize(int32_t contentType, int32_t) {
    if (contentType < 0 || contentType >= kContentTypeCount) return {0, 0};
    return metrics_[contentType].border;
}

// Starts from the base style's decision and flips it while the control is pressed, if its type
// asks for that. Flipping rather than setting keeps pressed and unpressed different whichever
// colour set the base chose.
bool YTexturedStyle::UseColor2(const YControl* control, uint8_t stateFlags) {
    bool second = YBaseStyle::UseColor2(control, stateFlags);
    if (control == nullptr || (stateFlags & YControl::kPressed) == 0) return second;
    const int32_t type = control->ContentType();
    if (type >= 0 && type < kContentTypeCount && metrics_[type].invertclicked != 0) second = !second;
    return second;
}

// The frame and client come from one of three sources: the value field of a tracker, the knob
// rectangle, or the base style. Whichever was used, the type's content offset is added at the end,
// together with the pressed shift of a button.
void YTexturedStyle::GetClientRects(const YControl& control, YPixelRect& frame, YPixelRect& client) {
    const int32_t type = control.ContentType();
    auto& mutableControl = const_cast<YControl&>(control);
    int32_t shiftX = 0, shiftY = 0;
    const TrackerElement* trackerElement = type == kTrackerClassId    ? &tracker
                                           : type == kVTrackerClassId ? &vtracker
                                                                      : nullptr;
    if (trackerElement != nullptr && trackerElement->enablevaluebutton != 0 && ShowsValueField(control)) {
        const YPixelRect r = type == kTrackerClassId ? GetTrackerRect(mutableControl) : GetVTrackerRect(mutableControl);
        // An inverted rectangle means there is no room for the value field, so the base rectangles
        // are used instead.
        if (r.right < r.left || r.bottom < r.top) {
            YBaseStyle::GetClientRects(control, frame, client);
        } else {
            // The value text keeps the caption's x border off the field's sides, as a field's
            // text does (at the field's edge it touched the pointer beside it).
            frame = client = r;
            // The quarter limit leaves a narrow field at least half its extent for text. With a
            // metric of 6, an extent of 40 is inset by 6 on each side, but an extent of 12 only by
            // 3. The frame keeps the full field.
            const int32_t inset = std::min(GetStdMetric(2), (r.right - r.left) / 4);
            if (inset > 0) {
                client.left += inset;
                client.right -= inset;
            }
        }
    } else if (type == kRotatorClassId || type == kKnobClassId) {
        frame = client = (type == kRotatorClassId ? rotator : knob).GetKnobRect(*this, control);
    } else {
        YBaseStyle::GetClientRects(control, frame, client);
        if ((type == kButtonClassId || type == kCaptionButtonClassId) &&
            (mutableControl.GetDrawState() & YControl::kPressed) != 0) {
            const ButtonElement& element = type == kButtonClassId ? button : captionbutton;
            shiftX = element.contentmovex;
            shiftY = element.contentmovey;
        }
    }
    if (type < 0 || type >= kContentTypeCount) return;
    // Both rectangles move by the same amount, so the inset between them is kept. An offset of (1,
    // 0) with a pressed shift of (1, 1) moves them by (2, 1).
    const YPixelPoint offset = metrics_[type].contentOffset;
    Offset(frame, offset.x + shiftX, offset.y + shiftY);
    Offset(client, offset.x + shiftX, offset.y + shiftY);
}

// Applies the fixed content offset only. The pressed shift of GetClientRects is left out, so this
// area stays put while a button is held down.
YPixelRect YTexturedStyle::ClientArea(const YControl& control, const YPixelRect& own) {
    YPixelRect rect = YBaseStyle::ClientArea(control, own);
    const int32_t type = control.ContentType();
    if (type < 0 || type >= kContentTypeCount) return rect;
    const YPixelPoint offset = metrics_[type].contentOffset;
    Offset(rect, offset.x, offset.y);
    return rect;
}

YPixelPoint YTexturedStyle::GetCaptionSize(const YControl& control) {
    const int32_t type = control.ContentType();
    const CaptionVariant* v = GetCaptionVariant(type, control.CaptionType());
    const YPixelPoint b = GetBorderSize(type, 0);
    // Without a caption variant only the top and bottom borders count, and no width is asked for.
    if (v == nullptr) return {0, 2 * b.y};
    // With a caption height of 20 and a border of 4 this gives 20 when the background starts below
    // the caption, and 24 when it runs behind it.
    YPixelPoint size{0, v->captionHeight + (v->backgroundUnderCaption != 0 ? 0 : b.y)};
    if (CaptionBar* bar = BarOf(control)) {
        // The minimal size has to be computed before MinWidth() is read. Without a bar the width
        // stays 0.
        bar->panel->ComputeMinimalSize();
        size.x = bar->panel->MinWidth();
    }
    return size;
}

YPixelSize YTexturedStyle::GetOuterSize(const YControl& control, YPixelSize content, bool client) {
    const int32_t type = control.ContentType();
    switch (type) {
        case kRotatorClassId:
        case kKnobClassId: {
            const KnobElement& element = type == kRotatorClassId ? rotator : knob;
            const YPixelPoint b = GetBorderSize(type, 0);
            const int32_t bx = ScaleX(b.x), by = ScaleY(b.y);
            const int32_t k = ScaleY(element.KnobImageSize().height);
            // A value button puts the content beside the knob, so the widths add up; otherwise
            // they overlap and the larger one wins. Content 30, knob 40 and border 2 give 74 with
            // the button and 40 without.
            const int32_t width = element.enablevaluebutton != 0 ? content.width + k + 2 * bx
                                                                 : std::max(content.width + 2 * bx, k);
            if (element.textfields != 0) {
                // The name's field, the body, the value's field, one above the other.
                const YPixelSize fields = element.FieldHeights(*this, control);
                // FieldHeights packs two heights into a size: width holds the name field's and
                // height the value field's. Heights 14 and 16 around a knob of 40 give 70.
                return {width, fields.width + k + fields.height};
            }
            return {width, std::max(content.height + 2 * by, k)};
        }
        case kHScrollBarClassId:
        case kVScrollBarClassId: {
            const ScrollBarElement& element = type == kHScrollBarClassId ? hscrollbar : vscrollbar;
            const YPixelSize image = NormalStateSize(element.image);
            const int32_t z = element.scrollbarsize;
            // Content, image frame and scrollbarsize are each a lower bound in both directions, so
            // the bar's thickness never falls below scrollbarsize.
            return {std::max({content.width, image.width, z}), std::max({content.height, image.height, z})};
        }
        case kProgressBarClassId: {
            YPixelSize size = YBaseStyle::GetOuterSize(control, content, client);
            const ElementRectangle& r = progressbar.image.states[StateImageSet::kNormal].rectangle;
            size.width = std::max(size.width, r.width);
            size.height = std::max({size.height, r.height, r.height > r.width ? r.width : 0});
            return size;
        }
        default: return YBaseStyle::GetOuterSize(control, content, client);
    }
}

// Creates the bar on first need and brings it up to date on later calls, so it can be called
// repeatedly. A bar that exists is updated even when the caption type no longer has a variant.
void YTexturedStyle::UpdateCaptionPanel(YControl& control) {
    const CaptionVariant* v = GetCaptionVariant(control.ContentType(), control.CaptionType());
    CaptionBar* bar = BarOf(control);
    if (v != nullptr && bar == nullptr &&
        std::find(captionRefusals.begin(), captionRefusals.end(), &control) == captionRefusals.end()) {
        // Tested before anything is allocated, so a refusal leaves no panel or event connection
        // behind.
        if (control.Attachments().Count() >= YAttachmentTable::kSlots) {
            // Reported once; the control stays without a bar until it is released.
            captionRefusals.push_back(&control);
            ReportFault("YTexturedStyle::UpdateCaptionPanel", YString("The attachment table of the control is full."));
            return;
        }
        auto made = std::make_unique<CaptionBar>();
        made->panel = new CaptionPanel(&control, v);
        CaptionPanel* panel = made->panel;
        panel->doubleClickEvent.Connect(panel, &CaptionPanel::OnDoubleClick);
        panel->textSpace->LeftClickEvent.Connect(&control, &YControl::OnDeveloperKey);
        // The plain pointer is taken before ownership moves into the table; the move leaves the
        // bar at the same address.
        bar = made.get();
        control.Attachments().InsertObject(CaptionBar::kTag, std::move(made));
    }
    if (bar != nullptr) bar->Update(*this, control);
}

void YTexturedStyle::ReleaseCaptionPanel(YControl& control) {
    // Done before the early return, because a refused control has no bar. A stale entry would also
    // refuse a later control created at the same address.
    std::erase(captionRefusals, &control);
    CaptionBar* bar = BarOf(control);
    if (bar == nullptr) return;
    const auto& commands = control.StateItems();
    for (auto it = commands.rbegin(); it != commands.rend(); ++it) {
        // Visits slots 1 to 7 and then 0, and stops at the first match, so one button holder is
        // dropped per command.
        for (int32_t i = 1; i <= 8; ++i) {
            YCommandAttachment& slot = (*it)->attachments[i % 8];
            if (slot.tag != CaptionBar::kCommandTag) continue;
            slot.tag = -1;
            slot.kind = 0;
            slot.object.reset();  // the holder takes its button along
            break;
        }
    }
    // The panel is reached through the bar, so it is deleted before the bar leaves the table.
    delete bar->panel;
    control.Attachments().Remove(CaptionBar::kTag);
}

// Null stands for no command as well as for a command without a button. The button still belongs
// to its holder, so the pointer must not be kept past ReleaseCaptionPanel.
YControl* YTexturedStyle::GetCommandButton(YCommand* command) {
    if (command == nullptr) return nullptr;
    CommandButtonHolder* holder = FindCommandButtonHolder(*command);
    return holder != nullptr ? holder->button : nullptr;
}

bool YTexturedStyle::CaptionTextSpace(YControl& control, YControl*& panel, YPixelRect& textSpace) {
    CaptionBar* bar = BarOf(control);
    // On false both output parameters are left untouched, so the caller must not read them.
    if (bar == nullptr || !bar->panel->IsVisible()) return false;
    panel = bar->panel;
    const YControl* space = bar->panel->textSpace;
    const YPixelPoint at = bar->panel->ParentOffset();
    const YPixelPoint inner = space->ParentOffset();
    // Adds the two nested offsets; right and bottom are inclusive. A panel at (5, 3) with a 100 by
    // 20 text space at (2, 1) gives {7, 4, 106, 23}.
    textSpace = {at.x + inner.x, at.y + inner.y, at.x + inner.x + space->Width() - 1,
                 at.y + inner.y + space->Height() - 1};
    return true;
}

}  // namespace veltrane::inline gui
