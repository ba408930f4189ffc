// The documentation generator: the page of a window with a sub-window, its progress and cancel,
// and which pages reach the browser.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/events/command.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/control/help_doubles.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using controltest::SolidControl;
namespace fs = std::filesystem;

// Binary mode keeps line ends as they were written. A file that cannot be opened gives an empty
// string, so a missing page shows up as a failed text comparison.
std::string ReadFile(const YString& path) {
    std::ifstream in(ToNative(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture is also the event receiver. Writing the page reaches the button and raises its event
// into WriteAdvanced, which writes a second window, and that raises its own event into
// WhileWritten. Both listeners leave what they saw in the fields for the test to check afterwards.
class DocumentationTest : public ::testing::Test, public GuiFixture, public YEventReceiver {
protected:
    void SetUp() override {
        window = MakeWindow(120, 80);
        window->SetName(YString("Editor"));
        window->SetCaption(YString("Editor"), 2);
        window->SetHelp(YString("<name>Editor</name> edits <b>shapes</b> & curves."));
        // The command has no control of its own; its help text is expected inside the window's
        // help block, after a paragraph tag.
        command = &window->AddStateItem(std::make_unique<YCommand>(YString("snap"), YCaptionRef(), true));
        command->helpText = YString("<name>Snap</name> keeps points on the grid.");
        advanced = new SolidControl(window, "Advanced");
        advanced->SetSize(40, 20);
        advanced->SetCaption(YString("Advanced"), 0);
        advanced->SetHelp(YString("Opens the <control>advanced</control> settings."));
        advanced->DocumentationEvent.Connect(this, &DocumentationTest::WriteAdvanced);
    }

    // The button's documentation listener: builds its window, writes it and destroys it.
    void WriteAdvanced(YEventArgs24& args) {
        // The event carries the writer's address as an integer value, so it is cast back by way of
        // intptr_t. The listener borrows the writer and must not keep or delete it.
        auto* writer = reinterpret_cast<DocumentationWriter*>(static_cast<intptr_t>(args.value));
        auto* settings = new YPlainControl(root.get(), "AdvancedSettings");
        settings->SetSize(60, 40);
        // The native window has to exist before the writing starts, since visibility is read
        // through Native()->handle both here and in WhileWritten.
        settings->CreateWindow(window, YString("Advanced settings"), 0, 0, 60, 40);
        settings->SetHelp(YString("Fine <i>tuning</i>."));
        settings->SetCaption(YString("Advanced settings"), 2);
        settings->DocumentationEvent.Connect(this, &DocumentationTest::WhileWritten);
        DocumentationGenerator::WriteSubWindow(*settings, *writer, YString(), -1);
        // Visibility and depth are read after the writing returned but before the delete, which
        // takes the handle away.
        shownAfter = system->IsWindowVisible(settings->Native()->handle);
        subWindowDepth = writer->depth;
        delete settings;
    }

    // Runs inside WriteSubWindow, the one moment at which the window can be seen in its shown
    // state.
    void WhileWritten(YEventArgs24& args) {
        auto* settings = static_cast<YControl*>(args.sender);
        shownWhileWritten = system->IsWindowVisible(settings->Native()->handle);
    }

    YControl* window = nullptr;
    SolidControl* advanced = nullptr;
    YCommand* command = nullptr;  // owned by the window
    // The start values are the opposite of what the test expects (true, false and 1), so a
    // listener that never ran fails the test.
    bool shownWhileWritten = false;
    bool shownAfter = true;
    int32_t subWindowDepth = -1;
};

TEST_F(DocumentationTest, ThePageHoldsTheWindowItsControlsAndItsSubWindow) {
    const YString path = DocumentationGenerator::WritePage(*window);
    EXPECT_EQ(path, JoinPath(GetSystemFolder(kSystemFolderUserTemp), YString("Documentation_Editor.html")));
    const std::string page = ReadFile(path);
    // One unbroken fragment, so the order counts as well: the window's heading and help, the
    // command's help joined to it, the button's item, then the sub-window under a smaller heading.
    // The ampersand in the help must come out escaped, while the b and i tags pass through.
    const std::string expected =
        "<h1>Editor</h1>\n"
        "<div class=\"help\"><strong class=\"name\">Editor</strong> edits <b>shapes</b> &amp; curves.<p>"
        "<strong class=\"name\">Snap</strong> keeps points on the grid.</div>\n"
        "<div class=\"item\"><h6>Advanced</h6><div class=\"help\">Opens the <span class=\"control\">advanced"
        "</span> settings.</div>\n</div>\n"
        "<h3>Advanced settings</h3>\n<div class=\"help\">Fine <i>tuning</i>.</div>\n";
    EXPECT_NE(page.find(expected), std::string::npos) << page;
    // A reverse search from position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<title>Editor</title>"), std::string::npos);
    // The sub-window was shown while it was written, hidden after; the depth came back.
    EXPECT_TRUE(shownWhileWritten);
    EXPECT_FALSE(shownAfter);
    EXPECT_EQ(subWindowDepth, 1);
}

TEST_F(DocumentationTest, TheProgressWindowCountsTheControlsAndItsCancelLeavesNoPage) {
    // The constructor registers the double and the end of the test unregisters it, so it must be
    // declared before WritePage runs.
    helptest::RecordingProgress progress;
    const YString path = JoinPath(GetSystemFolder(kSystemFolderUserTemp), YString("Documentation_Editor.html"));
    fs::remove(ToNative(path));
    DocumentationGenerator::WritePage(*window);
    EXPECT_EQ(progress.maximum, 2.0);
    EXPECT_EQ(progress.position, 1.0);
    ASSERT_EQ(progress.texts.size(), 2u);
    EXPECT_EQ(ToNative(progress.texts[0]), "Editor");
    EXPECT_EQ(ToNative(progress.texts[1]), "Advanced settings");
    EXPECT_EQ(progress.closed, 1);

    // The first run left a page here; unless it is removed, the existence check after the
    // cancelled run would find that one.
    fs::remove(ToNative(path));
    progress.calls = 0;
    // With calls back at 0, the first progress call passes and the second throws, since 2 > 1. The
    // exception has to leave WritePage without a file, yet still destroy the progress window,
    // which takes closed from 1 to 2.
    progress.cancelAfter = 1;
    try {
        DocumentationGenerator::WritePage(*window);
        FAIL() << "not cancelled";
    } catch (const YException& e) {
        EXPECT_EQ(ToNative(e.Message()), "Processing has been cancelled.");
    }
    EXPECT_FALSE(fs::exists(ToNative(path)));
    EXPECT_EQ(progress.closed, 2);
}

TEST_F(DocumentationTest, OnlyPagesInTheTemporaryFolderReachTheBrowser) {
    helptest::RecordingLauncher launcher;
    const YString temp = GetSystemFolder(kSystemFolderUserTemp);
    const YString page = DocumentationGenerator::WritePage(*window);
    EXPECT_TRUE(DocumentationGenerator::OpenPage(page));
    // Among these are a file elsewhere, the folder itself, paths with dot components, a relative
    // name, and the folder's path with x.html appended without a separator. The last one shows
    // that a bare prefix comparison is not enough.
    const YString refused[] = {YString("/etc/passwd"),
                               temp,
                               JoinPath(temp, YString("")),
                               FromNative(ToNative(temp) + "/../x.html"),
                               FromNative(ToNative(temp) + "/./x.html"),
                               FromNative(ToNative(temp) + "x.html"),
                               YString("x.html")};
    for (const YString& path : refused) EXPECT_FALSE(DocumentationGenerator::OpenPage(path)) << ToNative(path);
    // A single entry proves that the refused paths never got as far as the launcher.
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], ToNative(page));
}

TEST(DocumentationWriterTest, MarkupBecomesEscapedHtmlAndAFaultKeepsWhatCameBefore) {
    struct Case {
        const char* markup;
        const char* html;
    };
    // In the first case the tagset goes together with its content, while the unknown x tag goes
    // but its text y stays. The script tags are dropped with their text kept, p loses its
    // attributes, and the lone < at the end stops the parsing after the bold word with the div
    // still closed.
    const Case cases[] = {
        {"a <tagset name=\"x\"><b></tagset><x>y</x> \"q\"", "<div class=\"help\">a y &quot;q&quot;</div>\n"},
        {"<script>alert(1)</script><li>one</li>", "<div class=\"help\">alert(1)<li>one</li></div>\n"},
        {"<p align=\"left\" onclick=\"x\">text", "<div class=\"help\"><p>text</div>\n"},
        {"kept <b>bold</b> <", "<div class=\"help\">kept <b>bold</b> </div>\n"},
    };
    for (const Case& c : cases) {
        // A new writer for each case, so that Body() holds the output of that case alone.
        DocumentationWriter writer;
        writer.Markup(FromNative(c.markup));
        EXPECT_EQ(writer.Body(), c.html) << c.markup;
    }
    DocumentationWriter deep;
    // Level 1 at depth 7 would go past h6, the deepest heading HTML has, so the level must stop at
    // 6. The heading's text is escaped too.
    deep.depth = 7;
    deep.Heading(YString("<T>"), 1);
    EXPECT_EQ(deep.Body(), "<h6>&lt;T&gt;</h6>\n");
}

}  // namespace
