#pragma once
// For the planning tests: the catalogue state over the headless GUI, with the manager's boxes
// shown as the standard dialogs. Each box is recorded and answered with the next queued modal
// value (3 Yes, 4 No), else with its default button as a silent run would.

#include <deque>
#include <string>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/manager/dialog_messages.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "xml/dom/widget_xml.h"
#include "tests/app/catalogue/catalogue_fixture.h"
#include "tests/gui/dialogs/message_box_fixture.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

struct ShownBox {
    std::string title;
    std::string text;
    int32_t defaultValue = 0;  // the default button's modal value
};

class PlanningTest : public boxtest::MessageBoxTest, public CatalogueState {
protected:
    PlanningTest() {
        Start();
        model.messages = &dialogs;
        OnEachBox([this](MessageBoxWindow* box, boxtest::WindowId window) {
            if (box == nullptr) return;
            ShownBox seen;
            seen.title = veltrane::test::Ascii(box->GetCaption());
            seen.text = veltrane::test::Ascii(ItemText::Get(box->info->GetCaption(nullptr, 0, 0).Get()));
            if (box->defaultButton) seen.defaultValue = static_cast<YButton*>(box->defaultButton)->modalValue;
            boxes.push_back(seen);
            if (answers.empty()) {
                AnswerSilently(*box, window);
            } else {
                system->EndModalLoop(window, answers.front());
                answers.pop_front();
            }
        });
    }
    ~PlanningTest() override { Stop(); }

    /// A plug-in record with its settings element, shown by a tile when asked (the planning
    /// reads only that it has one).
    PluginItem& AddPlugin(const char* name, const char* flags = "", const char* packageNames = "", bool withTile = true) {
        YXmlNode& item = catalogue.AddPlugin("Effects", name, packageNames);
        YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.pluginSettings, name);
        auto* plugin = new PluginItem(&model, &item, &state, "Effects", 0, "", false, name, flags);
        plugin->hasTile = withTile;
        model.plugins.Append_String(plugin);
        return *plugin;
    }
    /// A package record over its own "files" element and settings element.
    PackageItem& AddPackage(const char* name, const char* flags = "", bool installed = false) {
        YXmlNode& files = catalogue.AddPackage(YString(name), YString(), YString(flags));
        YXmlNode& state = CatalogueBuilder::AddSettingsItem(model.packageSettings, name);
        auto* package = new PackageItem(&model, &files, &state, nullptr, name, name, flags);
        package->installed = installed ? 1 : 0;
        model.packages.Append_String(package);
        return *package;
    }
    static void Select(PluginItem& plugin, bool selected = true) { plugin.selected = selected; }
    static std::vector<std::string> Names(const AddonItem& record) {
        std::vector<std::string> out;
        for (const YString& name : record.names) out.push_back(veltrane::test::Ascii(name));
        return out;
    }
    static bool Marked(const PackageItem& package) { return package.download && package.install; }

    DialogMessages dialogs;
    std::vector<ShownBox> boxes;
    std::deque<int32_t> answers;
};
