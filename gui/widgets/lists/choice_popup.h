#pragma once
// The choice popup's entry lists: which entries of a discrete value are shown, whether they go
// to a popup menu or to a popup window of sections grouped by their first word (or by the part
// before " # "), and how the sections fall. The popups are shown through ChoicePopupService: the
// menu is a real popup menu; the popup windows of buttons (grid and sections) do nothing until
// their windows exist. Tests install a recording double. GUI thread.

#include <cstdint>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"

namespace veltrane::inline gui {

class YControl;
class YValue;

struct ChoiceEntry {
    YCaptionRef caption;
    int32_t index = 0;
    YString group;
};

struct ChoiceList {
    std::vector<ChoiceEntry> entries;  // in the " # " form: indices only, captions fetched again
    bool hashForm = false;
};

struct ChoiceSection {
    YString header;
    std::vector<ChoiceEntry> entries;  // `index`: the entry index the button hands back
};

/// The entry index `GetNormalised` points at (0 with fewer than two entries).
int32_t CurrentChoiceIndex(const YValue& value);
/// The entry's text: the caption's text.
YString ChoiceEntryText(const YCaptionRef& caption);
/// Makes the caption private and marks it as the current entry (font 1, style colour 2).
void MarkCurrentChoice(YCaptionRef& caption);
/// The entries with an image or a text, the current one marked.
ChoiceList CollectChoiceEntries(const YValue& value, int32_t current);
/// The popup window of sections is used in the " # " form, or for more than 19 entries of which
/// five in a row share a non-empty first word; else a popup menu.
bool UseChoiceSections(const ChoiceList& list);
/// The sections of the popup window, in column order.
std::vector<ChoiceSection> BuildChoiceSections(const YValue& value, const ChoiceList& list, int32_t current);

/// The popup windows and menu the choice popup opens; a choice (or -1) is handed to `chosen`.
class ChoicePopupService {
public:
    virtual ~ChoicePopupService() = default;
    /// A grid popup window of `columns` buttons a row at the mouse position.
    virtual void ShowGrid(YControl& owner, const std::vector<ChoiceEntry>& entries, int32_t columns) = 0;
    /// A popup window with a column per section, 8-pixel spacer columns between sections.
    virtual void ShowSections(YControl& owner, const std::vector<ChoiceSection>& sections) = 0;
    /// A popup menu "Menu" with a row per entry (command: the entry index) in `columns` columns.
    virtual void ShowMenu(YControl& owner, const std::vector<ChoiceEntry>& entries, int32_t columns) = 0;
};

/// Borrowed; null puts the real menu back.
void SetChoicePopupService(ChoicePopupService* service);
/// The installed service, else the real one (never null).
ChoicePopupService* GetChoicePopupService();

}  // namespace veltrane::inline gui
