#pragma once
// The presets window opened over a ManagerFixture's manager on headless windows, for fixtures
// whose GUI base is `Base` (the widget fixture or the message-box fixture).

#include <memory>
#include <string>
#include <vector>

#include "gui/window/gpu_settings.h"
#include "presets/window/preset_list.h"
#include "presets/window/preset_window.h"
#include "tests/presets/preset_doubles.h"

using namespace veltrane;

namespace presettest {

template <class Base>
class PresetWindowFixture : public Base, public ManagerFixture {
protected:
    ~PresetWindowFixture() override {
        window.reset();
        GlobalGuiSettings().secretFeatures.store(0);
    }

    /// Writes the document as the presets file and opens a window on it.
    PresetWindow& Open(YXmlNode& tree) {
        WriteFile(tree);
        window.reset();
        window = std::make_unique<PresetWindow>(manager, nullptr);
        window->Actualise();
        return *window;
    }
    /// The "name" of each list row's preset, top to bottom.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < window->presetList->ItemCount(); ++i)
            rows.push_back(Attr(*window->presetList->ElementAt(i), "name"));
        return rows;
    }
    /// The "name" (presets) or "[Name]" (folders) of the element's children.
    static std::vector<std::string> Children(const YXmlNode& folder) {
        std::vector<std::string> names;
        for (YXmlNode* c = folder.FirstChild(); c != nullptr; c = c->NextSibling())
            names.push_back(veltrane::test::Ascii(c->Name()) == "preset" ? Attr(*c, "name")
                                                                         : "[" + Attr(*c, "Name") + "]");
        return names;
    }

    std::unique_ptr<PresetWindow> window;
};

}  // namespace presettest
