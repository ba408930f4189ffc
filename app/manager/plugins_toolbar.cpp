// The selection toolbar of the "Plugins" page: search and "Clear" in the filter row, the
// selected count, "Select all", "Select none" and the bundle buttons of the "Bundles" panel, and
// the routines that show, hide and select tiles.

#include "app/catalogue/manager_model.h"
#include "app/catalogue/plugin_item.h"
#include "app/manager/plugin_tile.h"
#include "app/manager/plugins_page.h"
#include "app/manager/record_tiles.h"
#include "core/containers/hashed_name.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "gui/caption/caption.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/text/edit.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

constexpr int32_t kToolbarFontLarge1 = 4;
constexpr int32_t kToolbarFontLarge2 = 5;
// Ctrl, Alt and Shift as GetKeyModifiers reports them.
constexpr uint8_t kHiddenKeys = 0x10 | 0x20 | 0x40;

// Each call appends a layout of its own, so every control becomes a separate row and the order of
// the calls is the order of the rows.
void AddToolbarRow(YControl& owner, YControl& control) {
    AppendLayout<YSideLayout>(owner, YSideLayout::kTop).AddControl(control);
}

void AddSpacerRow(YControl& owner) {
    auto* spacer = new YPlainControl(&owner, YString());
    spacer->SetContentType(YControl::kEmpty);
    spacer->minClientSizeX = spacer->minClientSizeY = 8;
    spacer->layoutRatioX = spacer->layoutRatioY = 0;
    AddToolbarRow(owner, *spacer);
}

// Each new text gets a new caption, so the alignment has to be set again every time, and before
// the caption is handed to the label. A caption of another type keeps the alignment it has.
void SetCentredCaption(YStaticText& label, const YString& text) {
    YCaptionRef caption(text, 25);
    if (auto* shown = dynamic_cast<YCaption*>(&caption.Detach())) shown->alignment = 0;
    label.SetCaption(caption);
}

}  // namespace

// Appends to the filter row behind the label and the boxes already there. Boxes made later are
// moved in front of these controls by BuildCategoryBoxes.
void PluginsPage::BuildSearchControls() {
    auto* spacer = new YContainer(page, YString("ToppSpacer"));
    spacer->SetContentType(YControl::kEmpty);
    filterRow->AddControl(*spacer);

    auto* label = new YStaticText(page, YString(), YCaptionRef(YString("Search : "), 24));
    label->SetFont(kToolbarFontLarge1);
    filterRow->AddControl(*label);

    auto* edit = new YEdit(page, YString("Search"), YString(), true);
    edit->SetColorizeColor(0xFF7F0000);
    edit->textColorIndex = 2;
    edit->SetHelp(YString(
        "<name>Search</name> filters the list of available plugins to those containing the keywords in their name."));
    edit->OnChange.Connect(this, &PluginsPage::OnSearchChange);
    filterRow->AddControl(*edit);
    // Stored in the window's member, which is where ApplySearchFilter and OnClearSearch read it;
    // both also cope with null.
    links.searchEdit = edit;

    clearButton = new YButton(page, YString("Clear"), YCaptionRef(YString("Clear"), 25));
    clearButton->layoutRatioX = 0;
    clearButton->layoutBorderX = clearButton->layoutBorderY = 8;
    clearButton->SetHelp(YString("<name>Clear</name> button deletes all text in the search field."));
    clearButton->clickEvent.Connect(this, &PluginsPage::OnClearClick);
    filterRow->AddControl(*clearButton);
}

// Makes the fixed rows first, then one button per "bundle" element in the order of the definition.
// The window adds its version rows to the same control afterwards, so they come below.
void PluginsPage::BuildBundleRows() {
    YControl& rows = *bundlesControl;
    auto* selected = new YStaticText(&rows, YString(), YCaptionRef(YString("Selected"), 25));
    selected->layoutRatioX = 100;
    SetCentredCaption(*selected, YString("Selected"));
    AddToolbarRow(rows, *selected);
    AddSpacerRow(rows);

    auto* count = new YStaticText(&rows, YString(), YCaptionRef(YString("0"), 25));
    // The "0" agrees with the initial value of selectedTiles, so nothing has to be counted before
    // the label is made.
    count->SetFont(kToolbarFontLarge2);
    count->layoutRatioX = 100;
    count->SetHelp(YString("<name>Selected plugin count</name> shows total count of selected plugins."));
    AddToolbarRow(rows, *count);
    // The grid is built before this row, so until here the link can be null; ShowSelectedCount
    // tests for that.
    links.selectedCountLabel = count;
    AddSpacerRow(rows);

    selectAllButton = new YButton(&rows, YString("SelectAll"), YCaptionRef(YString("Select all"), 25));
    selectAllButton->SetHelp(YString("<name>Select all</name> selects all plugins for install / change process."));
    selectAllButton->clickEvent.Connect(this, &PluginsPage::OnSelectAllClick);
    AddToolbarRow(rows, *selectAllButton);
    selectNoneButton = new YButton(&rows, YString("SelectNone"), YCaptionRef(YString("Select none"), 25));
    selectNoneButton->SetHelp(YString("<name>Select none</name> de-selects all plugins."));
    selectNoneButton->clickEvent.Connect(this, &PluginsPage::OnSelectNoneClick);
    AddToolbarRow(rows, *selectNoneButton);
    AddSpacerRow(rows);
    AddSpacerRow(rows);

    for (YXmlNode* bundle = model.definition.FirstChild(); bundle; bundle = bundle->NextSibling()) {
        // The categories are children of the same root and are skipped here, as BuildGrid skips
        // the bundles.
        if (CompareTextNoCase(bundle->Name(), YString("bundle")) != 0) continue;
        YString name;
        bundle->GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
        // "id" is required and its absence throws, whereas a missing "name" only gives an empty
        // caption.
        const int64_t id = bundle->GetRequiredAttribute(YHashedName::FromLiteral("id")).ToInt();
        // A bundle named "Basic" gives a control named "SelectBasic".
        YString controlName("Select");
        controlName.Append(name);
        auto* button = new YButton(&rows, controlName, YCaptionRef(name, 25));
        // All bundle buttons share one click handler, so each button carries the id of its bundle.
        button->Attachments().InsertValue(kRecordTag, id);
        button->SetHelp(YFormat("Select plugins according to {0}.").AddText(name).text);
        YString highlight;
        // A missing "highlight" counts as "0" and gives a plain button 27 high. Any other number,
        // such as "1", gives the highlighted one, 39 high.
        bundle->GetAttributeText(highlight, YHashedName::FromLiteral("highlight"), YString("0"));
        if (highlight.ToInt64() != 0) {
            // The caption's one colour index serves its text and its image.
            if (auto* caption = dynamic_cast<YCaption*>(&button->CaptionHolder().Detach())) caption->colorIndex = 3;
            button->minClientSizeY = 39;
        } else {
            button->minClientSizeY = 27;
        }
        button->clickEvent.Connect(this, &PluginsPage::OnBundleClick);
        AddToolbarRow(rows, *button);
        bundleButtons.push_back(button);
    }
    AddSpacerRow(rows);
}

// Sets the tiles of ordinary categories both ways, so it also brings back tiles that a search has
// hidden. That is why the handlers for a changed text or box run it before ApplySearchFilter.
// Tiles of hidden categories are left as they are.
void PluginsPage::ApplyCategoryFilter() {
    for (PluginItem* plugin : model.plugins) {
        YHighlightPanel* tile = TileOf(*plugin);
        if (tile == nullptr || plugin->hiddenCategory) continue;
        const uint8_t* shown = links.categoryFilter.FindValue(plugin->categoryName);
        // A category without an entry in the filter counts as shown.
        tile->SetVisible(shown == nullptr || *shown != 0);
    }
    // The search filter that follows tests tiles with IsShown, which also asks for a positive
    // size, so tiles that have just come back must be laid out first.
    window.UpdateLayout();
}

// With a text, this only narrows what is visible: a tile that is already hidden stays hidden even
// if its name matches. Going from "abc" to "ab" therefore needs ApplyCategoryFilter first to bring
// the wider set back. With an empty text only headings change, and the tiles are left to
// ApplyCategoryFilter.
void PluginsPage::ApplySearchFilter() {
    const YString text = links.searchEdit ? links.searchEdit->GetText() : YString();
    const size_t headings = links.headings.size();
    if (text.IsEmpty()) {
        // The headings an earlier search hid come back with their categories' check boxes.
        for (size_t i = 0; i < headings && i < headingHidden.size(); ++i) {
            if (headingHidden[i]) continue;
            const uint8_t* shown = links.categoryFilter.FindValue(headingNames[i]);
            links.headings[i]->SetVisible(shown == nullptr || *shown != 0);
        }
    } else {
        // The hidden categories' headings go with their tiles (below).
        for (size_t i = 0; i < headings && i < headingHidden.size(); ++i)
            if (!headingHidden[i]) links.headings[i]->SetVisible(false);
        // The ordinary headings have just been hidden, and each matching tile turns its own back
        // on, so a category without a match loses its heading.
        for (PluginItem* plugin : model.plugins) {
            YHighlightPanel* tile = TileOf(*plugin);
            if (tile == nullptr) continue;
            // FindNoCase gives a position, and 0 is a match at the start of the name, hence the
            // test for 0 or more.
            if (IsShown(tile) && plugin->name.FindNoCase(text, 0) >= 0) {
                tile->SetVisible(true);
                if (plugin->categoryIndex >= 0 && static_cast<size_t>(plugin->categoryIndex) < headings)
                    links.headings[static_cast<size_t>(plugin->categoryIndex)]->SetVisible(true);
            } else {
                tile->SetVisible(false);
            }
            if (plugin->hiddenCategory && !IsShown(tile) && plugin->categoryIndex >= 0 &&
                static_cast<size_t>(plugin->categoryIndex) < headings)
                links.headings[static_cast<size_t>(plugin->categoryIndex)]->SetVisible(false);
        }
    }
    window.UpdateLayout();
}

// Ordinary headings are not touched. The loop stops at the shorter of the two lists.
void PluginsPage::ShowHiddenCategoryHeadings(bool shown) {
    for (size_t i = 0; i < headingHidden.size() && i < links.headings.size(); ++i)
        if (headingHidden[i]) links.headings[i]->SetVisible(shown);
}

// The full count, which also rebuilds the flags TileSelectionChanged works from. Total and flags
// have to be renewed together, or later single steps would start from a wrong base.
void PluginsPage::UpdateSelectedCount() {
    countedTiles.assign(static_cast<size_t>(model.plugins.Count()), 0);
    selectedTiles = 0;
    for (PluginItem* plugin : model.plugins) {
        const YHighlightPanel* tile = plugin->hasTile ? TileOf(*plugin) : nullptr;
        if (tile == nullptr || !tile->selected) continue;
        ++selectedTiles;
        // A record with a position outside the list is in the total but has no flag;
        // TileSelectionChanged sends such a record back to this full count.
        if (plugin->position >= 0 && plugin->position < model.plugins.Count())
            countedTiles[static_cast<size_t>(plugin->position)] = 1;
    }
    ShowSelectedCount();
}

void PluginsPage::ShowSelectedCount() {
    if (links.selectedCountLabel != nullptr) SetCentredCaption(*links.selectedCountLabel, YString::FromInt(selectedTiles));
}

void PluginsPage::TileSelectionChanged(const PluginItem& plugin, bool selected) {
    // One tile changed: the count moves by it alone, without a walk over every tile.
    const int32_t position = plugin.position;
    // The position is trusted only if it leads back to this very record; otherwise everything is
    // counted again.
    if (position < 0 || position >= model.plugins.Count() || model.plugins[position] != &plugin) {
        UpdateSelectedCount();
        return;
    }
    // Tiles built since the last count start unselected: their first selection comes here.
    if (countedTiles.size() < static_cast<size_t>(model.plugins.Count()))
        countedTiles.resize(static_cast<size_t>(model.plugins.Count()), 0);
    uint8_t& counted = countedTiles[static_cast<size_t>(position)];
    // A repeated report of the same state must not move the count twice. With a total of 3,
    // selecting a tile gives 4, a second report of that selection returns here, and deselecting it
    // gives 3 again.
    if (counted == (selected ? 1 : 0)) return;
    counted = selected ? 1 : 0;
    selectedTiles += selected ? 1 : -1;
    ShowSelectedCount();
}

// Hidden categories are left out even when they bear the box's name.
void PluginsPage::ShowCategoryHeadings(const YCheckBox& box) {
    // Every heading of the box's category: a name used twice has one box for both.
    const bool on = box.State() != 0;
    for (size_t i = 0; i < headingNames.size() && i < links.headings.size(); ++i)
        if (!headingHidden[i] && CompareTextNoCase(headingNames[i], box.Name()) == 0) links.headings[i]->SetVisible(on);
}

void PluginsPage::OnCategoryFilterChanged(YControl* sender) {
    auto* box = dynamic_cast<YCheckBox*>(sender);
    // A null sender or one that is no check box is ignored.
    if (box == nullptr) return;
    // The search comes last on purpose: with a text in the field it hides the heading shown here
    // again unless one of its tiles matches.
    ShowCategoryHeadings(*box);
    ApplyCategoryFilter();
    ApplySearchFilter();
}

void PluginsPage::OnWindowStateLoaded(YEventArgs24&) {
    // All headings are set first, so the two filters run once for all boxes and not once per box.
    for (YCheckBox* box : categoryBoxes) ShowCategoryHeadings(*box);
    ApplyCategoryFilter();
    ApplySearchFilter();
}

void PluginsPage::OnSearchTextChanged() {
    // Restores every tile its category allows, so the search starts from the full set and not from
    // what the previous text left over.
    ApplyCategoryFilter();
    ApplySearchFilter();
}

void PluginsPage::OnClearSearch() {
    if (links.searchEdit) links.searchEdit->SetText(YString());
    // With the field empty the two calls do not depend on each other: this one sets headings only,
    // the next one tiles only.
    ApplySearchFilter();
    ApplyCategoryFilter();
}

void PluginsPage::OnSelectAll() {
    // All three keys must be down: the mask is 0x70, so two of them, such as 0x30, still mean an
    // ordinary "Select all". Other modifier bits are ignored. With the keys held, the click
    // reveals the hidden categories and selects nothing.
    if ((window.GetKeyModifiers() & kHiddenKeys) == kHiddenKeys) {
        for (PluginItem* plugin : model.plugins)
            if (YHighlightPanel* tile = TileOf(*plugin); tile && plugin->hiddenCategory && tile->IsEffectivelyEnabled())
                tile->SetVisible(true);
        ShowHiddenCategoryHeadings(true);
        // Gives the revealed tiles a size, so that IsShown accepts them and a later ordinary click
        // can select them.
        window.UpdateLayout();
        return;
    }
    for (PluginItem* plugin : model.plugins) {
        YHighlightPanel* tile = TileOf(*plugin);
        // Only tiles in view are selected, so category boxes and search limit what "Select all"
        // does, while tiles filtered out keep the selection they have. The version test comes last
        // and runs only for tiles that passed the others.
        if (tile && tile->IsEffectivelyEnabled() && IsShown(tile) && plugin->IsKernelVersionSufficient())
            SetTileSelection(*tile, true, static_cast<uint8_t>(links.selectedTileAlpha));
    }
    window.UpdateLayout();
}

void PluginsPage::OnSelectNone() {
    for (PluginItem* plugin : model.plugins) {
        YHighlightPanel* tile = TileOf(*plugin);
        // Unlike OnSelectAll there is no IsShown test: tiles hidden by a filter are deselected
        // too. Disabled tiles keep their selection.
        if (tile && tile->IsEffectivelyEnabled() && plugin->IsKernelVersionSufficient()) SetTileSelection(*tile, false);
    }
    window.UpdateLayout();
}

// The listeners only unpack the event; the work is in the handlers without event arguments, which
// the window's members call as well. The type of the sender is checked in OnCategoryFilterChanged.
void PluginsPage::OnCategoryBox(YEventArgs24& args) { OnCategoryFilterChanged(static_cast<YControl*>(args.sender)); }
void PluginsPage::OnSearchChange(YEventArgs24&) { OnSearchTextChanged(); }
void PluginsPage::OnClearClick(YEventArgs32B&) { OnClearSearch(); }
void PluginsPage::OnSelectAllClick(YEventArgs32B&) { OnSelectAll(); }
void PluginsPage::OnSelectNoneClick(YEventArgs32B&) { OnSelectNone(); }

}  // namespace veltrane::inline app
