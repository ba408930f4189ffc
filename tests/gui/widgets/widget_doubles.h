/*
 * Stands in for the services that widgets call to open menus, popups and text dialogs. Each
 * service double stores the arguments of a call and returns at once, so a test first triggers the
 * widget, then reads the stored fields. Where a call brings a callback, the double keeps it, and
 * the test invokes it later to play the user's answer. The change counter and the attribute helper
 * at the end are small aids shared by several tests.
 */
#pragma once
// Recording doubles for the widget tests: the menu and help service and the choice popups (in
// place of the real popup menus, so a test sees what a widget asks for and answers for the user),
// text entry, and a change counter.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/control/control.h"
#include "gui/widgets/lists/choice_popup.h"
#include "gui/widgets/text/text_entry.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace widgettest {

class RecordingMenus : public WidgetMenuService {
public:
    struct Menu {
        // A plain pointer to the control that asked, not owned here; it is valid only while that
        // control lives.
        YControl* owner;
        YString name;
        std::vector<WidgetMenuItem> items;
        std::function<void(int32_t)> chosen;
    };
    void OpenMenu(YControl& owner, const YString& name, std::vector<WidgetMenuItem> items,
                  std::function<void(int32_t)> chosen) override {
        // Calls pile up in opened, so a test can check how many menus were asked for and in which
        // order.
        opened.push_back({&owner, name, std::move(items), std::move(chosen)});
    }
    void ShowHelpWindow(YControl&) override { ++helpShown; }

    std::vector<Menu> opened;
    int helpShown = 0;
};

// Keeps only the latest request. ShowSections leaves shown and menuColumns as an earlier call set
// them, so read kind first to know which fields apply.
class RecordingPopups : public ChoicePopupService {
public:
    void ShowGrid(YControl&, const std::vector<ChoiceEntry>& entries, int32_t columns) override {
        kind = "grid", shown = entries, menuColumns = columns;
    }
    void ShowSections(YControl&, const std::vector<ChoiceSection>& s) override { kind = "sections", sections = s; }
    void ShowMenu(YControl&, const std::vector<ChoiceEntry>& entries, int32_t columns) override {
        kind = "menu", shown = entries, menuColumns = columns;
    }
    std::string kind;
    std::vector<ChoiceEntry> shown;
    std::vector<ChoiceSection> sections;
    // -1 means that neither a grid nor a menu has been shown yet.
    int32_t menuColumns = -1;
};

/// A dialog stand-in that notes its deletion.
class FakeDialog : public YControl {
public:
    // The counter belongs to the creator and must outlive the dialog, whose destructor writes to
    // it.
    FakeDialog(int* deleted) : YControl(nullptr, "ValueByText"), deleted_(deleted) {}
    ~FakeDialog() override { ++*deleted_; }

private:
    int* deleted_;
};

class RecordingTextEntry : public TextEntryService {
public:
    void LiftCursorOverride(bool lift) override { lifts.push_back(lift); }
    std::unique_ptr<YControl> OpenValueDialog(YControl&, const YString& title, const YString& text, const CharacterFilter&,
                                              std::function<void(const YString&)> r) override {
        return Open(title, text, std::move(r), false);
    }
    std::unique_ptr<YControl> OpenEditDialogNonModal(YControl&, const YString& title, const YString& text,
                                                     const CharacterFilter&,
                                                     std::function<void(const YString&)> r) override {
        return Open(title, text, std::move(r), true);
    }
    // Both ways of opening end here and differ only in the nonModal flag. The caller owns the
    // returned dialog and decides when it goes; titles grows with each call, while the other
    // fields describe the latest one.
    std::unique_ptr<YControl> Open(const YString& title, const YString& text, std::function<void(const YString&)> r,
                                   bool nonModal) {
        titles.push_back(title);
        lastText = text;
        lastNonModal = nonModal;
        result = std::move(r);
        // Shows whether the previous dialog went before the new one was opened. On a second call
        // it is 1 if the caller deleted the first dialog beforehand, and 0 if the caller replaces
        // it only with the returned one.
        deletedAtOpen = deleted;
        // The dialog points at this object's counter, so the service has to outlive the dialogs it
        // hands out.
        return std::make_unique<FakeDialog>(&deleted);
    }
    std::vector<bool> lifts;
    std::vector<YString> titles;
    YString lastText;
    bool lastNonModal = false;
    std::function<void(const YString&)> result;
    int deleted = 0;
    int deletedAtOpen = 0;
};

/// Counts the control's change events.
class ChangeCounter : public YEventReceiver {
public:
    // Connects for good and keeps no pointer to the control; tests may reset count between steps.
    explicit ChangeCounter(YControl& control) { control.OnChange.Connect(this, &ChangeCounter::Count); }
    void Count(YEventArgs24&) { ++count; }
    int count = 0;
};

// Stores the value as text, as it would stand in a definition, so the widget's reader has to
// convert it.
inline void SetAttr(YXmlNode& node, const char* name, const char* text) {
    YVariant v;
    v.SetText(YString(text));
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

}  // namespace widgettest
