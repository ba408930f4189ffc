// Value types on arbitrary definitions and texts: the first byte picks a registered value type,
// the rest is split at line breaks into attribute texts for its ReadXml, then entry and settings
// texts; every text is also looked up in the keyword lists.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "gui/values/keyword_lists.h"
#include "gui/values/standard_name_lists.h"
#include "gui/definitions/type_registry.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// The order matters: a name's index is the bit of the second input byte that selects it, so
// reordering changes what stored inputs mean.
const char* const kAttributes[] = {"min", "max", "default", "value", "inc", "maxinc", "format", "step", "id"};

// The results are dropped; a lookup only has to survive whatever text it gets.
void LookUpEverywhere(const YString& text) {
    PlacementNames().Find(text);
    CornerTypeNames().Find(text);
    StdCursorNames().Find(text);
    ControlTypeNames().Find(text);
    StdMetricNames().Find(text);
    StdIconNames().Find(text);
    LanguageNames().Find(text);
    CountryNames().Find(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int32_t typeCount = 0;
    const char* const* types = TypeRegistry::ValueTypeNames(typeCount);
    const char* type = types[data[0] % typeCount];
    const uint8_t attributeMask = data[1];

    std::vector<YString> parts;
    std::string current;
    // Runs one step past the last byte so that the final text is stored without a closing line
    // break; testing i == size first keeps data[size] unread. Empty texts are kept: "a\n\nb" gives
    // "a", "" and "b".
    for (size_t i = 2; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            parts.push_back(YString::FromLatin1(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    // Done before a value exists, so the lists see every text even when creation fails or throws.
    for (const YString& part : parts) LookUpEverywhere(part);

    YXmlNode element{YString("value")};
    YVariant typeText;
    typeText.SetText(YString(type));
    element.SetAttribute(YHashedName::FromLiteral("type"), typeText);
    size_t next = 0;
    // Set bits take texts in order: mask 0x05 with three texts fills "min" and "default" and
    // leaves the third for the loop below.
    for (int bit = 0; bit < 8 && next < parts.size(); ++bit) {
        if (!(attributeMask & (1 << bit))) continue;
        YVariant v;
        v.SetText(parts[next++]);
        element.SetAttribute(YHashedName::FromLiteral(kAttributes[bit]), v);
    }
    // A YException skips the remaining texts and the settings exchange; any other exception
    // escapes and fails the run.
    try {
        std::unique_ptr<YValue> value = EnsureTypeRegistry().CreateValue(element);
        if (!value) return 0;
        for (; next < parts.size(); ++next) {
            value->SetFromText(parts[next]);
            value->TextToNormalised(parts[next]);
            value->SetSettingsText(parts[next]);
            value->GetText();
            value->GetSettingsText();
            value->NormalisedToText(value->GetNormalised());
            // Text length doubles as the number source: an empty text steps by -3, ten characters
            // by 7.
            value->Step(static_cast<int32_t>(parts[next].Length()) - 3, parts[next].Length() % 70);
            value->StepWheel(static_cast<int32_t>(parts[next].Length()) * 4 - 9);
            value->SetItemIndex(parts[next].Length() - 2);
            value->GetItemCaption(parts[next].Length());
        }
        YXmlNode settings{YString("settings")};
        // Both calls share one node, so the second works on what the first left there.
        value->ExchangeSettings(true, settings);
        value->ExchangeSettings(false, settings);
    } catch (const YException&) {
        // A format that ends inside a placeholder is the formatter's own error.
    }
    return 0;
}
