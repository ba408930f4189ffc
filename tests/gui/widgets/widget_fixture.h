#pragma once
// For widget tests: the headless GUI of the control tests with the GUI's caption installed.

#include "gui/caption/caption.h"
#include "tests/gui/control/control_fixture.h"

namespace widgettest {

class WidgetTest : public ::testing::Test, public controltest::GuiFixture {
protected:
    WidgetTest() { InstallCaption(); }
    ~WidgetTest() override { SetCaptionFactory(nullptr); }
};

inline YString CaptionText(const YCaptionRef& ref) { return ItemText::Get(ref.Get()); }

}  // namespace widgettest
