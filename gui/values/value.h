#pragma once
// YValue: the root of every value object and the one interface through which value controls
// (knobs, sliders, value buttons, switchers) show, enter, step and store a value: display text,
// a normalised position 0..1, steps, items for menus and cyclic stepping, and a settings
// exchange. Numeric values are numeric_value.h and unit_values.h, frequencies
// frequency_values.h, named choices choice_values.h. Values take no locks: whoever shares one
// between threads serialises its use (value controls use them on the GUI thread).

#include <cstdint>

#include "core/events/caption_ref.h"
#include "core/text/character_filter.h"
#include "core/base/ystring.h"
#include "xml/dom/xml_attachment.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YControl;

/// The compact text of a value's name and format: a static literal is referred to, not copied.
using YTinyString = YShortString;

/// Text-layout flags of every value caption: single line, vertically centred.
inline constexpr uint8_t kValueCaptionLayout = 24;

class YValue {
public:
    /// Deletes an owned attachment.
    virtual ~YValue();
    YValue(const YValue&) = delete;
    YValue& operator=(const YValue&) = delete;

    // ---- settings ----
    /// The text saved in settings; GetText unless a type stores plain numbers.
    virtual YString GetSettingsText() const { return GetText(); }
    /// SetFromText, then Clamp.
    virtual void SetSettingsText(const YString& text);
    /// Back to the default, then Clamp; true when the value differed from it.
    virtual bool ResetToDefault() = 0;
    virtual bool IsDefault() const = 0;
    /// Saving writes GetSettingsText as the attribute named after the value (nothing when the
    /// value is at its default); loading passes a present attribute to SetSettingsText and
    /// resets to the default when it is missing. Clamp follows either way.
    virtual void ExchangeSettings(bool saving, YXmlNode& node);
    /// Reads a definition element; the root reads "id" into the name. Throws what the element's
    /// attribute conversions throw.
    virtual void ReadXml(YXmlNode& element);

    // ---- the value interface ----
    virtual const CharacterFilter& GetInputKind() const { return TheAnyTextFilter(); }
    virtual YString GetText() const { return ToText(); }
    virtual YString ToText() const = 0;
    virtual YCaptionRef GetCaption() const { return YCaptionRef(GetText(), kValueCaptionLayout); }
    /// Text that cannot be read leaves the value unchanged (false). True when it changed.
    virtual bool SetFromText(const YString& text) = 0;
    /// Opens the type's companion editor beside a text entry (its popup window); most types
    /// have none.
    virtual void OpenEditor(YControl* parent) { (void)parent; }
    virtual void Clamp() = 0;
    /// n steps of the increment (times 2^shift, capped by the largest increment); true when
    /// the value changed.
    virtual bool Step(int32_t n, int32_t shift) = 0;
    /// The mouse wheel; n units (a notch sends 4). True when the value changed.
    virtual bool StepWheel(int32_t n) = 0;
    /// A tapped period (seconds); only time and frequency values take one.
    virtual bool SetFromPeriod(double seconds) {
        (void)seconds;
        return false;
    }
    virtual double ApplyCurve(double x) const { return x; }
    virtual double RemoveCurve(double x) const { return x; }
    virtual void RemoveCurveArray(double* values, int32_t count) const { (void)values, (void)count; }
    virtual void RemoveCurveArray(float* values, int32_t count) const { (void)values, (void)count; }
    virtual double ValueToNormalised(double v) const {
        (void)v;
        return 0;
    }
    virtual double GetNormalised() const = 0;
    virtual double GetNormalisedQuantised() const { return GetNormalised(); }
    virtual bool SetNormalised(double x) = 0;
    /// The text the value would show at position x; the value does not change.
    virtual YString NormalisedToText(double x) const = 0;
    virtual YCaptionRef NormalisedToCaption(double x) const {
        return YCaptionRef(NormalisedToText(x), kValueCaptionLayout);
    }
    /// The position the text would give (0 when it cannot be read).
    virtual double TextToNormalised(const YString& text) const = 0;
    virtual double GetNormalisedOrigin() const { return 0; }
    virtual int32_t GetItemCount() const = 0;
    virtual YCaptionRef GetItemCaption(int32_t index) const = 0;
    virtual bool SetItemIndex(int32_t index) = 0;
    virtual int32_t GetMenuColumns() const { return 0; }

    /// Integer and choice values: the value control offers its item menu and cyclic steps.
    bool IsDiscrete() const { return discrete_ != 0; }
    /// Set by construction and by every write, also one that keeps the value.
    bool WasWritten() const { return written_ != 0; }

    /// The attribute name under which settings store the value; "id" of the definition.
    YTinyString name{"value"};
    /// An object that travels with the value; an owned one is deleted with it.
    YXmlAttachmentSlot attachment;

protected:
    explicit YValue(bool discrete) : discrete_(discrete ? 1 : 0) {}

    // The value's own eight bytes; the storage pointer of the typed values points here unless
    // an owner binds a variable of its own.
    union OwnStorage {
        int64_t i64;
        int32_t i32;
        int16_t i16;
        double f64;
        float f32;
    };
    OwnStorage own_{};
    uint8_t discrete_ = 0;
    uint8_t written_ = 1;
};

/// Helpers that every value type's definition reader shares.
struct ValueBase {
    /// An "id" attribute, when present, becomes the value's name; otherwise the name stays.
    static void ReadName(YValue& value, YXmlNode& element);
};

}  // namespace veltrane::inline gui
