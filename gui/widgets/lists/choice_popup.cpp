/*
 * Turns the items of a discrete YValue into popup entries, chooses between a menu and grouped
 * sections, and splits the entries into those sections. CollectChoiceEntries runs first and its
 * list feeds UseChoiceSections and BuildChoiceSections. Once a caption contains " # " the list
 * carries bare indices, and BuildChoiceSections reads the captions from the value again, so it
 * must get the same value with its items unchanged. Showing goes through one service pointer
 * shared by the whole program, with a built-in menu behind it.
 */
#include "gui/widgets/lists/choice_popup.h"

#include <cmath>

#include "gui/caption/caption.h"
#include "gui/widgets/menus/menu_item.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/values/value_control.h"
#include "gui/widgets/menus/widget_menus.h"
#include "gui/values/value.h"

namespace veltrane::inline gui {

namespace {

ChoicePopupService* g_service = nullptr;

/// A menu row showing an entry's caption as it is (the current entry keeps its mark).
class ChoiceMenuRow final : public YMenuItem {
public:
    ChoiceMenuRow(YCaptionRef caption, int64_t index) : YMenuItem(std::move(caption), index) {}
};

/// The real menu; the popup windows of buttons show nothing yet.
class ChoicePopups final : public ChoicePopupService {
public:
    void ShowGrid(YControl&, const std::vector<ChoiceEntry>&, int32_t) override {}
    void ShowSections(YControl&, const std::vector<ChoiceSection>&) override {}
    /// A popup menu "Menu": a row per entry whose value is the entry index; the choice goes to
    /// the value control's OnChoiceSelected.
    void ShowMenu(YControl& owner, const std::vector<ChoiceEntry>& entries, int32_t columns) override {
        std::vector<std::unique_ptr<YMenuItem>> rows;
        rows.reserve(entries.size());
        for (const ChoiceEntry& entry : entries)
            rows.push_back(std::make_unique<ChoiceMenuRow>(entry.caption, entry.index));
        // The callback keeps a plain pointer to the owner, so the owner must still exist when the
        // menu reports a choice.
        YControl* control = &owner;
        ShowPopupMenu(owner, YString("Menu"), std::move(rows), columns, [control](int32_t index) {
            // An owner that is no YValueControl drops the choice; otherwise the index goes on
            // unfiltered, -1 included.
            if (auto* valueControl = dynamic_cast<YValueControl*>(control)) valueControl->OnChoiceSelected(index);
        });
    }
};

const YString& HashMark() {
    static const YString mark(" # ");
    return mark;
}

// Two empty groups count as the same, so a caller that needs a real group tests for emptiness
// itself.
bool SameGroup(const YString& a, const YString& b) {
    return a.Length() == b.Length() && a.CompareNoCase(0, b, 0, 0x7fffffff) == 0;
}

YString Trimmed(YString text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

/// The first word: the text up to its first blank (the whole text when the blank is missing or
/// first).
YString FirstWord(const YString& text) {
    const int32_t blank = text.Find(YString(" "), 0);
    return blank <= 0 ? text : text.Substring(0, blank);
}

// An image alone is enough to keep an entry; only one with neither image nor text is left out.
bool ShowsSomething(const YCaptionRef& caption) {
    const YCaption* c = AsCaption(caption);
    if (c != nullptr && c->Image() != YCaption::kNoImage) return true;
    return !ChoiceEntryText(caption).IsEmpty();
}

/// The " # " entry p: group before the mark, caption text after it.
bool HashEntry(const YValue& value, int32_t p, ChoiceEntry& entry) {
    entry.caption = value.GetItemCaption(p);
    entry.index = p;
    const YString text = ChoiceEntryText(entry.caption);
    if (text.IsEmpty()) return false;
    const int32_t mark = text.Find(HashMark(), 0);
    if (mark < 0) {
        entry.group = YString();
        return true;
    }
    entry.group = Trimmed(text.Substring(0, mark));
    // Detach comes before the write so that other holders of the shared caption keep the full
    // text.
    entry.caption.Detach().SetText(Trimmed(text.Substring(mark + 3, text.Length() - mark - 3)));
    return true;
}

/// A plain-text entry under a group shows only what follows "<group> " when that starts with a
/// capital letter or a digit.
void StripGroupWord(ChoiceEntry& entry) {
    const YCaption* c = AsCaption(entry.caption);
    if (entry.group.IsEmpty() || (c != nullptr && c->Image() != YCaption::kNoImage)) return;
    const YString text = ChoiceEntryText(entry.caption);
    // Counts on the group being the text's first word, which is not compared again here. Group
    // "Saw" gives skip 4: "Saw 3" becomes "3", "Saw up" stays whole because of the small letter,
    // and plain "Saw" is too short to strip.
    const int32_t skip = entry.group.Length() + 1;
    if (text.Length() <= skip) return;
    const char16_t next = text[skip];
    if (!((next >= u'A' && next <= u'Z') || (next >= u'0' && next <= u'9'))) return;
    entry.caption.Detach().SetText(text.Substring(skip, text.Length() - skip));
}

}  // namespace

void SetChoicePopupService(ChoicePopupService* service) { g_service = service; }
ChoicePopupService* GetChoicePopupService() {
    // Built on the first call that finds no installed service, then kept until the program ends.
    static ChoicePopups real;
    return g_service != nullptr ? g_service : &real;
}

int32_t CurrentChoiceIndex(const YValue& value) {
    const int32_t n = value.GetItemCount();
    if (n < 2) return 0;
    // Spreads 0..1 over the n - 1 steps between entries: with 5 entries 0.5 gives 2, and with 4 it
    // gives 1.5, rounded to 2. The result is not clamped.
    return static_cast<int32_t>(std::round(value.GetNormalised() * (n - 1)));
}

YString ChoiceEntryText(const YCaptionRef& caption) { return ItemText::Get(caption.Get()); }

void MarkCurrentChoice(YCaptionRef& caption) {
    if (auto* c = dynamic_cast<YCaption*>(&caption.Detach())) {
        c->fontIndex = 1;
        c->colorIndex = 2;
    }
}

ChoiceList CollectChoiceEntries(const YValue& value, int32_t current) {
    ChoiceList list;
    const int32_t n = value.GetItemCount();
    for (int32_t i = 0; i < n; ++i) {
        ChoiceEntry entry;
        entry.caption = value.GetItemCaption(i);
        if (!ShowsSomething(entry.caption)) continue;
        // The index stays that of the value's item, so it runs ahead of the position in the list
        // once an entry has been skipped.
        entry.index = i;
        const YString text = ChoiceEntryText(entry.caption);
        if (text.Find(HashMark(), 0) >= 0) {
            // One marked caption switches the whole list over: what was collected is dropped and
            // every item is listed, even one without a caption, because BuildChoiceSections uses
            // the list position as the item index.
            list.hashForm = true;
            list.entries.clear();
            for (int32_t k = 0; k < n; ++k) list.entries.push_back(ChoiceEntry{YCaptionRef(), k, YString()});
            return list;
        }
        if (i == current) MarkCurrentChoice(entry.caption);
        entry.group = FirstWord(text);
        list.entries.push_back(std::move(entry));
    }
    return list;
}

bool UseChoiceSections(const ChoiceList& list) {
    if (list.hashForm) return true;
    if (list.entries.size() <= 19) return false;
    int32_t run = 0;
    for (size_t i = 1; i < list.entries.size(); ++i) {
        const YString& g = list.entries[i].group;
        // Counts neighbours that match, not entries: five equal groups in a row make a run of 4.
        run = (!g.IsEmpty() && SameGroup(g, list.entries[i - 1].group)) ? run + 1 : 0;
        if (run >= 4) return true;
    }
    return false;
}

// Plain entries "Saw 1", "Saw 2", "Noise", "Organ", "Sine 1", "Sine 2" give three sections: "Saw"
// with 1 and 2, one without a header holding Noise and Organ, and "Sine" with 1 and 2.
std::vector<ChoiceSection> BuildChoiceSections(const YValue& value, const ChoiceList& list, int32_t current) {
    std::vector<ChoiceSection> sections;
    const int32_t count = static_cast<int32_t>(list.entries.size());
    const bool hash = list.hashForm;
    YString previous;
    int32_t joins = 0;
    auto groupAt = [&](int32_t p) {
        if (!hash) return list.entries[p].group;
        ChoiceEntry e;
        return HashEntry(value, p, e) ? e.group : YString();
    };
    for (int32_t p = 0; p < count; ++p) {
        ChoiceEntry entry;
        if (hash) {
            if (!HashEntry(value, p, entry)) continue;
        } else {
            entry = list.entries[p];
        }
        const bool last = p == count - 1;
        bool startSection = sections.empty();
        if (!startSection) {
            // Entries without a group join each other only in the " # " form; in the plain form an
            // empty group marks a single entry.
            const bool joinsPrevious = SameGroup(entry.group, previous) && (hash || !entry.group.IsEmpty());
            if (joinsPrevious) {
                // A plain entry opens a section when the current one has already gathered a run,
                // or when the next entry shares its group. The test of last keeps p + 1 inside the
                // list.
                ++joins;
            } else if (hash || joins > 0 || (!last && !entry.group.IsEmpty() && SameGroup(entry.group, groupAt(p + 1)))) {
                startSection = true;
            } else {
                // A single entry stays in the current section with its group emptied, so that
                // StripGroupWord leaves its full text.
                entry.group = YString();
            }
        }
        if (startSection) {
            joins = 0;
            ChoiceSection section;
            if (hash || last || SameGroup(groupAt(p + 1), entry.group)) section.header = entry.group;
            else entry.group = YString();
            sections.push_back(std::move(section));
        }
        if (!hash) StripGroupWord(entry);
        // In the " # " form this is the only place the current entry is marked, since its caption
        // has just been fetched anew.
        if (entry.index == current) MarkCurrentChoice(entry.caption);
        previous = entry.group;
        sections.back().entries.push_back(std::move(entry));
    }
    return sections;
}

}  // namespace veltrane::inline gui
