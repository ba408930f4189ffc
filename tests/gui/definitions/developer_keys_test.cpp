// The developer keys: the structure dump and the screenshots land in "!temp".

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "graphics/bitmap/bitmap.h"
#include "io/files/system_folders.h"
#include "tests/gui/control/control_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using controltest::SolidControl;
namespace fs = std::filesystem;

// Presses the developer key on a small window holding one solid-coloured field and checks which
// files land in the user temp folder and which events are raised. SetUp deletes the three expected
// files before it builds the controls, so leftovers of an earlier run cannot satisfy an existence
// check. Press calls the handler of the chosen control directly, and Raised collects the event
// values of window and field in one list.
class DeveloperKeysTest : public ::testing::Test, public GuiFixture, public YEventReceiver {
protected:
    void SetUp() override {
        for (const char* name : {"ControlStructure_Dev.xml", "Screenshot_Dev.png", "Screenshot_Dev_field.png"}) {
            fs::remove(TempFile(name));
        }
        window = MakeWindow(60, 40);
        window->SetName(YString("Dev"));
        field = new SolidControl(window, "field", 0xFF00C000);
        field->SetPosition(10, 5);
        field->SetSize(20, 10);
        window->DeveloperEvent.Connect(this, &DeveloperKeysTest::Raised);
        field->DeveloperEvent.Connect(this, &DeveloperKeysTest::Raised);
    }
    // With an empty name this gives the path of the folder itself, which the folder test uses to
    // look further up.
    static std::string TempFile(const char* name) {
        return ToNative(JoinPath(GetSystemFolder(kSystemFolderUserTemp), YString(name)));
    }
    // The modifiers must be set first, because the event arguments are passed on with their
    // default values.
    void Press(YControl* control, uint8_t modifiers) {
        headless->SetModifiers(modifiers);
        YEventArgs24 args;
        control->OnDeveloperKey(args);
    }
    void Raised(YEventArgs24& args) { raised.push_back(args.value); }

    YControl* window = nullptr;
    SolidControl* field = nullptr;
    std::vector<int64_t> raised;
};

TEST_F(DeveloperKeysTest, CtrlShiftAltDumpsTheWindowsStructure) {
    Press(field, InputEvent::kCtrl | InputEvent::kShift | InputEvent::kAlt);
    const std::string path = TempFile("ControlStructure_Dev.xml");
    ASSERT_TRUE(fs::exists(path));
    YXmlNode loaded;
    loaded.LoadFile(FromNative(path));
    EXPECT_EQ(ToNative(loaded.Name()), "ControlStructure");
    EXPECT_FALSE(fs::exists(TempFile("Screenshot_Dev.png")));
    // Both controls are connected to Raised, yet a press on the field adds a single entry, whose
    // value is the modifier mask.
    EXPECT_EQ(raised, std::vector<int64_t>{InputEvent::kCtrl | InputEvent::kShift | InputEvent::kAlt});
}

TEST_F(DeveloperKeysTest, CtrlShiftWritesScreenshotsOfTheWindowAndTheControl) {
    Press(field, InputEvent::kCtrl | InputEvent::kShift);
    YBitmap whole;
    whole.LoadPngFile(FromNative(TempFile("Screenshot_Dev.png")));
    EXPECT_EQ(whole.Width(), 60);
    EXPECT_EQ(whole.Height(), 40);
    YBitmap part;
    part.LoadPngFile(FromNative(TempFile("Screenshot_Dev_field.png")));
    ASSERT_EQ(part.Width(), 20);
    ASSERT_EQ(part.Height(), 10);
    // The first and last pixels of the 20 x 10 picture both have the field's colour, so the cut
    // starts at its corner (10, 5) and has no offset.
    EXPECT_EQ(part.Pixel(0, 0), 0xFF00C000u);
    EXPECT_EQ(part.Pixel(19, 9), 0xFF00C000u);
    EXPECT_FALSE(fs::exists(TempFile("ControlStructure_Dev.xml")));

    // The window's own handler writes the window only.
    fs::remove(TempFile("Screenshot_Dev_field.png"));
    // The field's picture from the first press is deleted just before, so finding none now shows
    // that this press wrote none.
    Press(window, InputEvent::kCtrl | InputEvent::kShift);
    EXPECT_TRUE(fs::exists(TempFile("Screenshot_Dev.png")));
    EXPECT_FALSE(fs::exists(TempFile("Screenshot_Dev_field.png")));
}

TEST_F(DeveloperKeysTest, WithoutCtrlAndShiftNothingIsWritten) {
    // Each of these combinations lacks Ctrl, Shift or both.
    for (uint8_t modifiers : {0, InputEvent::kCtrl | InputEvent::kAlt, InputEvent::kShift | InputEvent::kAlt}) {
        Press(field, modifiers);
    }
    EXPECT_FALSE(fs::exists(TempFile("ControlStructure_Dev.xml")));
    EXPECT_FALSE(fs::exists(TempFile("Screenshot_Dev.png")));
    EXPECT_TRUE(raised.empty());
}

TEST_F(DeveloperKeysTest, AWindowNameCannotLeadOutOfTheFolder) {
    const fs::path temp = TempFile("");
    // SetUp does not know these two names, so leftovers in either place are removed here.
    fs::remove(temp.parent_path().parent_path() / "Dev.png");
    fs::remove(TempFile("Dev.png"));
    window->SetName(YString("../../Dev"));
    Press(window, InputEvent::kCtrl | InputEvent::kShift);
    // "Screenshot_../../Dev.png" steps up inside the name only.
    EXPECT_TRUE(fs::exists(TempFile("Dev.png")));
    EXPECT_FALSE(fs::exists(temp.parent_path().parent_path() / "Dev.png"));
}

}  // namespace
