/*
 * Keeps a control's caption, bar and stored state in step with one value, or with two that form an
 * interval. Steps, taps, typed text and popup choices end in a call on the value, then
 * gui::ExecuteOnChange and a redraw or relayout. Actualise is the common refresh: it invalidates
 * the control and has UpdateValueText rebuild the caption, which Paint and GetContentSize also do
 * first so they do not use stale text. Flag bits record which values are owned. The tap start, tap
 * clock and text-entry services are shared by all controls.
 */
#include "gui/widgets/values/value_control.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "graphics/drawer/drawer.h"
#include "gui/caption/caption.h"
#include "gui/control/style.h"
#include "gui/control/style_services.h"
#include "gui/definitions/type_registry.h"
#include "gui/values/value.h"
#include "gui/widgets/lists/choice_popup.h"
#include "gui/widgets/text/text_entry.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/widget_xml.h"
#include "platform/clock.h"

namespace veltrane::inline gui {

namespace {

int64_t SystemTapClock() { return veltrane::platform::MonotonicMilliseconds(); }
YValueControl::TapClock g_tapClock = &SystemTapClock;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int32_t RoundValueAway(double x) { return static_cast<int32_t>(std::round(x)); }

}  // namespace

// One start time for all controls, in the tap clock's milliseconds; zero means no press is waiting
// for its release.
int64_t& YValueControl::TapStartTime() {
    static int64_t start = 0;
    return start;
}

// A null clock restores the system one, so g_tapClock can be called without a check.
void YValueControl::SetTapClock(TapClock clock) { g_tapClock = clock != nullptr ? clock : &SystemTapClock; }

YValueControl::YValueControl(YControl* parent, const YString& name, YValue* value, bool ownsValue, YValue* maxValue,
                             bool ownsMaxValue)
    : YStatic(parent, name, YCaptionRef()), value_(value), maxValue_(maxValue) {
    showFocus = true;
    if (ownsValue) valueFlags |= kOwnsValue;
    if (ownsMaxValue) valueFlags |= kOwnsMaxValue;
    if (value_ != nullptr) {
        InvalidateRect(OwnRect());
        UpdateValueText();
    }
}

YValueControl::~YValueControl() {
    DeleteOwned();
    if (editor) editor->BeforeDestroy();
    editor.reset();
}

// Borrowed pointers stay set; only owned ones are deleted and nulled. Clearing both flags at the
// end makes a second call do nothing, which matters because ReadXml and the destructor both come
// here.
void YValueControl::DeleteOwned() {
    if (valueFlags & kOwnsValue) delete value_;
    if (valueFlags & kOwnsMaxValue) delete maxValue_;
    if (valueFlags & kOwnsValue) value_ = nullptr;
    if (valueFlags & kOwnsMaxValue) maxValue_ = nullptr;
    valueFlags &= ~(kOwnsValue | kOwnsMaxValue);
}

void YValueControl::SetValue(YValue* value, bool owns) {
    // Passing the pointer already held must not delete it; such a call only changes who owns it.
    if ((valueFlags & kOwnsValue) && value_ != value) delete value_;
    value_ = value;
    valueFlags = owns ? (valueFlags | kOwnsValue) : (valueFlags & ~kOwnsValue);
    Actualise();
}

// A barAlpha of zero or less leaves the style's colour untouched. A positive one scales its alpha:
// alpha 255 with barAlpha 128 gives (256 * 128) >> 8 = 128. The + 1 lets a full colour alpha pass
// barAlpha through unreduced.
uint32_t YValueControl::ValueColour(YDrawer& drawer) const {
    const uint32_t c = drawer.GetStdColor(kValueColourIndex);
    if (barAlpha <= 0) return c;
    return (c & 0x00FFFFFFu) | (((((c >> 24) + 1) * static_cast<uint32_t>(barAlpha)) >> 8) << 24);
}

// Builds the new caption in a local reference and publishes it at the end through
// SetSharedCaption. Without a value the text is empty, even if a maximum is set.
void YValueControl::UpdateValueText() {
    YCaptionRef next;
    if (value_ == nullptr) {
        next = YCaptionRef(YString(), 24);
    } else if (maxValue_ == nullptr) {
        next = value_->GetCaption();
    } else {
        const double lo = value_->GetNormalised(), hi = maxValue_->GetNormalised();
        // Crossed limits are exchanged unless kKeepOrder is set: 0.7 and 0.3 become 0.3 and 0.7.
        // This comes before the texts are read, so the caption shows the sorted pair. As painting
        // and measuring also come through here, either can raise the change event.
        if (hi < lo && (valueFlags & kKeepOrder) == 0) {
            value_->SetNormalised(hi);
            maxValue_->SetNormalised(lo);
            gui::ExecuteOnChange(*this);
        }
        {
            // The lock covers only taking the reference; the text is then composed outside it.
            ScopedLock hold(ControlLock());
            next = caption_;
        }
        YString text = value_->GetText();
        text.Append(" .. ");
        text.Append(maxValue_->GetText());
        YCaptionContent& content = next.Detach();
        content.SetText(text);
        if (auto* full = dynamic_cast<YCaption*>(&content)) full->textCallback = nullptr;
    }
    YCaptionContent& content = next.Detach();
    if (auto* full = dynamic_cast<YCaption*>(&content)) {
        // Without kCaptionStyle the caption keeps its own alpha and colour; the blend mode below
        // is set either way.
        if (menuFlags & kCaptionStyle) {
            YStyleInstance& style = StyleInstance();
            // A negative metric index selects the control's fixed valueCaptionAlpha instead of
            // asking the style.
            const uint8_t alpha = captionAlphaMetric >= 0 ? static_cast<uint8_t>(style.GetStdMetric(captionAlphaMetric))
                                                          : valueCaptionAlpha;
            full->textAlpha = alpha;
            full->imageAlpha = alpha;
            if (captionTintMetric >= 0) {
                const uint32_t base = style.GetStdColor(1, this, GetDrawState());
                const uint32_t tint = style.GetStdColor(kValueColourIndex, this, GetDrawState());
                // Mixing weight from 0 to 255: the tint's own alpha scaled by the style metric. At
                // 255 or more the tint's colour replaces the base, at 0 the base stays exact, and
                // in between each channel is blended. The base's alpha is kept in all three cases.
                const uint32_t a = (((tint >> 24) + 1) * static_cast<uint32_t>(style.GetStdMetric(captionTintMetric))) >>
                                   8;
                uint32_t mixed = base;
                if (a >= 255) {
                    mixed = (base & 0xFF000000u) | (tint & 0x00FFFFFFu);
                } else if (a > 0) {
                    mixed = base & 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t b = (base >> shift) & 0xFF, t = (tint >> shift) & 0xFF;
                        // With a = 128, a base channel of 0 and a tint channel of 255 give (255 *
                        // 128) >> 8 = 127.
                        mixed |= (((b * (255 - a) + t * a) >> 8) & 0xFF) << shift;
                    }
                }
                full->color = mixed;
                full->colorIndex = -1;
            }
        }
        full->textBlend = BlendMode::LightenByContrast;
    }
    SetSharedCaption(next);
}

void YValueControl::Actualise() {
    YControl::Invalidate();
    UpdateValueText();
}

// The rectangles come from the style when it is a YStyle; any other style instance gets the whole
// client area for both. They are set before Actualise so the refresh follows the new layout.
void YValueControl::Arrange() {
    YControl::Arrange();
    if (auto* style = dynamic_cast<YStyle*>(&StyleInstance())) {
        style->GetClientRects(*this, innerRect_, valueTextRect_);
    } else {
        innerRect_ = valueTextRect_ = ClientRect();
    }
    Actualise();
}

void YValueControl::GetContentSize(int32_t& width, int32_t& height) {
    UpdateValueText();
    YStatic::GetContentSize(width, height);
}

// Spans from the value's origin to its quantised position, so value_ must not be null. Horizontal
// example: left 10, right 210, origin 0.5, value 0.25 give edges 110 and 60, swapped to 60..110. A
// vertical bar counts up from the bottom: on a height of 100, 0.25 lies 25 above it.
YPixelRect YValueControl::BarRect() const {
    const YPixelRect r = ClientRect();
    const double o = value_->GetNormalisedOrigin(), v = value_->GetNormalisedQuantised();
    if (valueFlags & kHorizontal) {
        int32_t a = std::clamp(r.left + RoundValueAway(o * (r.right - r.left)), r.left, r.right);
        int32_t b = std::clamp(r.left + RoundValueAway(v * (r.right - r.left)), r.left, r.right);
        if (a > b) std::swap(a, b);
        return {a, r.top, b, r.bottom};
    }
    int32_t a = std::clamp(r.bottom - RoundValueAway(o * (r.bottom - r.top)), r.top, r.bottom);
    int32_t b = std::clamp(r.bottom - RoundValueAway(v * (r.bottom - r.top)), r.top, r.bottom);
    if (a > b) std::swap(a, b);
    return {r.left, a, r.right, b};
}

void YValueControl::Paint(YDrawer& drawer) {
    UpdateValueText();
    // A barAlpha of zero means no bar, while a negative one still paints it with the style's own
    // alpha.
    if (value_ != nullptr && barAlpha != 0) {
        YPixelRect bar = BarRect();
        drawer.FillRectangle(bar, ValueColour(drawer), BlendMode::AlphaBlend);
    }
    const uint8_t saved = appearance;
    // The bit is cleared only while the caption is painted. The catch block restores the field
    // too, so an exception cannot leave the control's appearance altered.
    appearance &= ~0x02;
    try {
        PaintCaption(drawer, valueTextRect_);
    } catch (...) {
        appearance = saved;
        throw;
    }
    appearance = saved;
}

void YValueControl::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    {
        ScopedLock hold(ControlLock());
        LoadCaptionXml(caption_, element);
    }
    // Owned values go before the new ones are created. A borrowed value survives unless the
    // element brings a replacement, and a replacement is always owned.
    DeleteOwned();
    TypeRegistry& registry = EnsureTypeRegistry();
    if (YXmlNode* child = element.FindSubItem(YString("value"))) {
        if (valueFlags & kOwnsValue) delete value_;
        value_ = registry.CreateValue(*child).release();
        valueFlags |= kOwnsValue;
    }
    if (YXmlNode* child = element.FindSubItem(YString("maxvalue"))) {
        maxValue_ = registry.CreateValue(*child).release();
        valueFlags |= kOwnsMaxValue;
    }
    Actualise();
}

bool YValueControl::SaveState(YXmlNode& node) {
    bool written = YControl::SaveState(node);
    const auto save = [&](YValue* value, const char* name) {
        if (value == nullptr) return;
        YXmlNode* child = node.GetOrAddSubItem(YString(name));
        value->ExchangeSettings(true, *child);
        // A value that wrote nothing leaves no empty child behind, yet the method still reports
        // true because a value was present.
        if (child->Attributes().Count() == 0 && child->ChildCount() == 0) node.RemoveChild(child, false);
        written = true;
    };
    save(value_, "Value");
    save(maxValue_, "MaxValue");
    return written;
}

void YValueControl::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    // A "selected" attribute takes precedence: it sets the item index, and neither value's
    // settings are read.
    if (YVariant* selected = widgetxml::Find(node, "selected")) {
        if (value_ != nullptr) value_->SetItemIndex(selected->ToInt());
    } else {
        if (value_ != nullptr) {
            YXmlNode* child = node.FindSubItem(YString("Value"));
            // Without a "Value" child the settings are read from the node itself.
            value_->ExchangeSettings(false, child != nullptr ? *child : node);
        }
        if (maxValue_ != nullptr) {
            YXmlNode* child = node.FindSubItem(YString("MaxValue"));
            if (child != nullptr) {
                maxValue_->ExchangeSettings(false, *child);
            } else {
                // The maximum does not fall back to the node, whose settings would be taken for
                // the first value; it reads from an empty element instead.
                YXmlNode empty(YString("MaxValue"));
                maxValue_->ExchangeSettings(false, empty);
            }
        }
    }
    Actualise();
    YControlEventArgs args;
    args.sender = this;
    StateLoadedEvent.ExecuteImmediately(args);
}

// Children are handled first, then both values go to their defaults. The listeners hear
// StateLoadedEvent, not the change event.
void YValueControl::OnStateLoaded() {
    ChildrenStateLoaded(*this);
    if (value_ != nullptr) value_->ResetToDefault();
    if (maxValue_ != nullptr) maxValue_->ResetToDefault();
    Actualise();
    YControlEventArgs args;
    args.sender = this;
    StateLoadedEvent.ExecuteImmediately(args);
}

// A menu gesture opens the parameter menu instead of resetting, and counts as handled even when
// kParameterMenu is off. Otherwise the change event is sent even if nothing moved, and the result
// tells whether either value did.
bool YValueControl::ResetToDefault(const InputEvent* event) {
    if (value_ != nullptr && event != nullptr && IsMenuGesture(event->modifiers)) {
        if (menuFlags & kParameterMenu) ShowParameterMenu();
        return true;
    }
    bool changed = value_ != nullptr && value_->ResetToDefault();
    // The |= evaluates its right side regardless, so the maximum is reset even when the value has
    // already changed.
    if (maxValue_ != nullptr) changed |= maxValue_->ResetToDefault();
    gui::ExecuteOnChange(*this);
    if (changed) Actualise();
    return changed;
}

void YValueControl::ShowParameterMenu() {
    WidgetMenuService* service = GetWidgetMenuService();
    if (service == nullptr) return;
    service->OpenMenu(*this, YString("Menu"), ParameterMenuItems(*this),
                      [this](int32_t command) { OnParameterMenu(command); });
}

// Command 1 resets directly rather than through ResetToDefault, so no gesture check can reopen the
// menu; command 2 shows the help window.
void YValueControl::OnParameterMenu(int32_t command) {
    if (command == 1) {
        bool changed = value_ != nullptr && value_->ResetToDefault();
        if (maxValue_ != nullptr) changed |= maxValue_->ResetToDefault();
        gui::ExecuteOnChange(*this);
        if (changed) Actualise();
    } else if (command == 2) {
        if (WidgetMenuService* service = GetWidgetMenuService()) service->ShowHelpWindow(*this);
    }
}

// Zero units send no event. Any other step on an existing value does, even when StepWheel reports
// no change, for instance one that only skips the redraw.
void YValueControl::StepValue(int32_t units, bool onMaximum) {
    YValue* value = ChosenValue(onMaximum);
    if (units == 0 || value == nullptr) return;
    if (value->StepWheel(units)) Actualise();
    gui::ExecuteOnChange(*this);
}

// Positions outside 0..1 are pulled to the nearer end, so 1.2 sets 1.0.
void YValueControl::SetNormalisedValue(double x, bool onMaximum) {
    YValue* value = ChosenValue(onMaximum);
    if (value == nullptr) return;
    if (value->SetNormalised(std::clamp(x, 0.0, 1.0))) Actualise();
    gui::ExecuteOnChange(*this);
}

// The press stores the time and the release turns the time held into a period in seconds: 500 ms
// gives SetFromPeriod(0.5). As the start is shared, press and release need not reach the same
// control.
void YValueControl::Tap(bool press, bool onMaximum) {
    YValue* value = ChosenValue(onMaximum);
    if (value == nullptr) return;
    int64_t& start = TapStartTime();
    if (press) {
        start = g_tapClock();
        return;
    }
    if (start <= 0) return;
    const int64_t elapsed = g_tapClock() - start;
    // Cleared before the value is set, so a second release without a new press does nothing.
    start = 0;
    if (value->SetFromPeriod(static_cast<double>(elapsed) * 0.001)) Actualise();
    gui::ExecuteOnChange(*this);
}

YCaptionRef YValueControl::GetLabelCaption() { return YCaptionRef(YString(), 24); }

// The linked control's text wins if that control is a YStatic with non-empty text; otherwise the
// default name is used.
YString YValueControl::GetParameterName() {
    if (auto* label = dynamic_cast<YStatic*>(LinkedControl())) {
        const YString text = ItemText::Get(label->GetCaption(nullptr, 0, 0).Get());
        if (!text.IsEmpty()) return text;
    }
    return GetDefaultParameterName();
}

namespace {

void ApplyText(YControl& control, YValue* value, const YString& text) {
    if (value == nullptr) return;
    value->SetFromText(text);  // a text the value cannot read leaves it unchanged
    // Clamping follows the parse so typed text cannot leave the value outside its limits; the
    // change event goes out even if the text was not understood.
    value->Clamp();
    gui::ExecuteOnChange(control);
    control.Actualise();
}

}  // namespace

namespace {

TextEntryService* g_textEntry = nullptr;
std::atomic<TextEntryService*> g_builtInTextEntry{nullptr};

// Lifts the cursor override for one scope; the destructor puts it back on early returns and
// exceptions as well. Copying is barred because each copy would end the lift again.
class CursorOverrideLift {
public:
    explicit CursorOverrideLift(TextEntryService& service) : service_(service) { service_.LiftCursorOverride(true); }
    ~CursorOverrideLift() { service_.LiftCursorOverride(false); }
    CursorOverrideLift(const CursorOverrideLift&) = delete;
    CursorOverrideLift& operator=(const CursorOverrideLift&) = delete;

private:
    TextEntryService& service_;
};

}  // namespace

void SetTextEntryService(TextEntryService* service) { g_textEntry = service; }
// Returns only the installed service; the built-in one is a fallback that EditAsText consults
// itself.
TextEntryService* GetTextEntryService() { return g_textEntry; }
void SetBuiltInTextEntryService(TextEntryService* service) { g_builtInTextEntry.store(service); }

void YValueControl::EditAsText(bool maximum) {
    YValue* value = ChosenValue(maximum);
    TextEntryService* service = GetTextEntryService();
    if (service == nullptr) service = g_builtInTextEntry.load();
    if (value == nullptr || service == nullptr) return;
    // The lift lasts until this method returns, not until a non-modal editor is closed.
    CursorOverrideLift lift(*service);
    YString title(maximum ? "Enter new maximum value" : "Enter new value");
    const YString name = GetParameterName();
    if (!name.IsEmpty()) {
        title.Append(YString(" : "));
        title.Append(name);
    }
    // The previous editor is told and dropped before a new one opens, so the control holds at most
    // one.
    if (editor) {
        editor->BeforeDestroy();
        editor.reset();
    }
    if (maximum) {
        editor = service->OpenEditDialogNonModal(*this, title, value->GetText(), value->GetInputKind(),
                                                 [this](const YString& text) { OnMaxValueText(text); });
    } else {
        editor = service->OpenValueDialog(*this, title, value->GetText(), value->GetInputKind(),
                                          [this](const YString& text) { OnValueText(text); });
        // Only the first value's editor is handed to the value; the maximum's dialog gets plain
        // text entry.
        if (editor) value->OpenEditor(editor.get());
    }
}

void YValueControl::OnValueText(const YString& text) { ApplyText(*this, value_, text); }

void YValueControl::OnMaxValueText(const YString& text) { ApplyText(*this, maxValue_, text); }

// Picks one of three forms: a grid when the value asks for columns, sections when grouping is
// allowed and the list is in hash form or has more than 19 entries, else a plain menu.
void YValueControl::ShowChoicePopup() {
    ChoicePopupService* service = GetChoicePopupService();
    if (value_ == nullptr || (valueFlags & kChoicePopup) == 0 || service == nullptr) return;
    const int32_t current = CurrentChoiceIndex(*value_);
    const int32_t columns = value_->GetMenuColumns();
    if (columns != 0) {
        ChoiceList grid = CollectChoiceEntries(*value_, -1);
        // A hash-form list is replaced by one entry per item with its full caption, so the grid
        // covers every index from 0 up.
        if (grid.hashForm) {
            grid.entries.clear();
            for (int32_t i = 0; i < value_->GetItemCount(); ++i) {
                YCaptionRef caption = value_->GetItemCaption(i);
                grid.entries.push_back(ChoiceEntry{caption, i, YString()});
            }
        }
        service->ShowGrid(*this, grid.entries, columns);
        return;
    }
    ChoiceList list = CollectChoiceEntries(*value_, current);
    if ((valueFlags & kGroupedPopup) && (list.hashForm || list.entries.size() > 19) && UseChoiceSections(list)) {
        service->ShowSections(*this, BuildChoiceSections(*value_, list, current));
        return;
    }
    if (list.hashForm) {
        // A " # " list as a menu shows each entry's part after the mark.
        for (ChoiceEntry& entry : list.entries) {
            entry.caption = value_->GetItemCaption(entry.index);
            const YString text = ChoiceEntryText(entry.caption);
            const int32_t mark = text.Find(YString(" # "), 0);
            // In "Filter # Low" the mark is at 6, so the text from 9 on, "Low", remains.
            if (mark >= 0) entry.caption.Detach().SetText(text.Substring(mark + 3, text.Length() - mark - 3));
            // Marking comes last because the caption has just been fetched anew and its text cut.
            if (entry.index == current) MarkCurrentChoice(entry.caption);
        }
    }
    const int32_t count = static_cast<int32_t>(list.entries.size());
    // Up to 32 entries pass 0; beyond that one per full 32, so 33 gives 1 and 100 gives 3.
    service->ShowMenu(*this, list.entries, count > 32 ? count / 32 : 0);
}

void YValueControl::OnChoiceSelected(int32_t index) {
    if (value_ == nullptr || index < 0) return;
    value_->SetItemIndex(index);
    gui::ExecuteOnChange(*this);
    RequestRelayout();
}

// Steps through the items of a single discrete value and wraps at both ends; intervals and empty
// lists are left alone.
void YValueControl::StepChoice(int32_t direction) {
    if (value_ == nullptr || maxValue_ != nullptr || !value_->IsDiscrete()) return;
    const int32_t n = value_->GetItemCount();
    if (n <= 0) return;
    const int32_t current = CurrentChoiceIndex(*value_);
    // Adding 100 * n keeps the sum positive for a backward step: with n = 5, current 0 and
    // direction -1, 499 % 5 = 4, the last item.
    value_->SetItemIndex((direction + current + 100 * n) % n);
    gui::ExecuteOnChange(*this);
    RequestRelayout();
}

}  // namespace veltrane::inline gui
