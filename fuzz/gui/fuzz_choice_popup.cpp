// Choice-popup grouping of arbitrary entry-name lists: whatever the names, every entry that is
// shown lands in exactly one section, in list order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/caption/caption.h"
#include "gui/startup/gui_services.h"
#include "gui/values/choice_values.h"
#include "gui/widgets/lists/choice_popup.h"

using namespace veltrane;

// Splits the bytes into entry names at line feeds, has them grouped into popup sections and
// compares the grouped indices with those expected from the entry list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (InstallCaption(), InstallGuiServices(), true);
    (void)installed;
    std::vector<YString> texts;
    std::u16string line;
    for (size_t i = 0; i < size && texts.size() < 200; ++i) {
        if (data[i] == '\n') {
            texts.push_back(YString::FromUtf16(line));
            line.clear();
        } else {
            line.push_back(static_cast<char16_t>(data[i]));
        }
    }
    // The last line has no line feed after it; adding it here means that even an empty input gives
    // one entry, so index 0 is valid.
    texts.push_back(YString::FromUtf16(line));
    int32_t index = 0;
    YValueStringList value(YString("Choice"), &index, texts);
    const int32_t current = CurrentChoiceIndex(value);
    const ChoiceList list = CollectChoiceEntries(value, current);
    if (!UseChoiceSections(list)) return 0;
    std::vector<int32_t> expected;
    for (const ChoiceEntry& entry : list.entries) {
        // In the hash form an entry whose caption leaves no text is not expected, so a section
        // that holds it fails the comparison.
        if (list.hashForm && ChoiceEntryText(value.GetItemCaption(entry.index)).IsEmpty()) continue;
        expected.push_back(entry.index);
    }
    std::vector<int32_t> seen;
    for (const ChoiceSection& section : BuildChoiceSections(value, list, current)) {
        if (section.entries.empty()) std::abort();
        for (const ChoiceEntry& entry : section.entries) seen.push_back(entry.index);
    }
    // One comparison catches lost, repeated and reordered entries: 0, 5, 2 against 0, 2, 5 aborts.
    if (seen != expected) std::abort();
    return 0;
}
