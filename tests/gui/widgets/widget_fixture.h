#pragma once
// For widget tests: the headless GUI of the control tests with the GUI's caption installed.

#include <fstream>
#include <iterator>
#include <string>

#include "graphics/font/font.h"
#include "gui/caption/caption.h"
#include "gui/widgets/lists/popup_list.h"
#include "gui/window/input_event.h"
#include "io/streams/memory_stream.h"
#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace widgettest {

class WidgetTest : public ::testing::Test, public controltest::GuiFixture {
protected:
    WidgetTest() { InstallCaption(); }
    ~WidgetTest() override { SetCaptionFactory(nullptr); }
};

/// Makes the popup's row current and chooses it as Enter does, then runs the posted events.
inline void ChooseMenuRow(YPopupList* menu, int32_t row) {
    menu->currentIndex.Set(row);
    InputEvent enter;
    enter.kind = InputEvent::kKeyDown;
    enter.key = VKey::kEnter;
    YControl::SendEvent(menu, enter);
    GlobalEventQueue().ExecutePending();
}

inline YString CaptionText(const YCaptionRef& ref) { return ItemText::Get(ref.Get()); }

/// Gives the font DejaVu Sans at 12 points (the font library must be acquired), so that texts
/// measure and draw.
inline void LoadTestFont(YFont& font) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, 0);
    font.SetFromMemory(stream, false, false, 12, 0);
}

}  // namespace widgettest
