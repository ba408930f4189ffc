/*
 * Implements the settings exchange and name reading that value types inherit, using their virtual
 * text, default and clamp methods.
 */
#include "gui/values/value.h"

#include "core/containers/hashed_name.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

YValue::~YValue() { attachment.Release(); }

void YValue::SetSettingsText(const YString& text) {
    SetFromText(text);
    Clamp();
}

void YValue::ExchangeSettings(bool saving, YXmlNode& node) {
    YHashedName key;
    key.Set(name.ToString());
    if (saving) {
        // A default is saved as no attribute, and loading answers a missing attribute with
        // ResetToDefault, so changing a type's default also changes what such older settings load
        // as.
        if (!IsDefault()) {
            YVariant text;
            text.SetText(GetSettingsText());
            node.SetAttribute(key, text);
        }
    } else if (node.HasAttribute(key)) {
        SetSettingsText(node.GetAttribute().ToString());
    } else {
        ResetToDefault();
    }
    Clamp();
}

void YValue::ReadXml(YXmlNode& element) { ValueBase::ReadName(*this, element); }

void ValueBase::ReadName(YValue& value, YXmlNode& element) {
    static const YHashedName id = YHashedName::FromLiteral("id");
    if (element.HasAttribute(id)) value.name = element.GetAttribute().ToString();
}

}  // namespace veltrane::inline gui
