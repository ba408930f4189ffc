/*
 * Checks a command from construction to destruction. A new command is compared with its default
 * field values, a list of four commands is turned into caption bar buttons and help texts, and a
 * command that is both an event source and a chained listener is destroyed. The list test gives
 * each command a different mix of code, flags and help text, so that one list covers order,
 * visibility, opacity and enabling.
 */
#include "core/events/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrane;

namespace {

std::string NativeText(const YString& text) {
    std::string out;
    // Narrows each unit to one char, which is enough for the ASCII names used here.
    for (int32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
    return out;
}

YCaptionRef Caption(const char* text) { return YCaptionRef::FromCString(text, 25); }

TEST(CommandTest, ConstructionDefaults) {
    YCaptionRef caption = Caption("Up");
    YCommand command(YString("ScaleUp"), caption, false);
    EXPECT_EQ(caption.ShareCount(), 2);  // shares the given caption
    EXPECT_EQ(command.flags, 0xD3);
    // 0xF3 is 0xD3 plus 0x20, so the third constructor argument shows up as that one bit.
    EXPECT_EQ(YCommand(YString("Enable"), caption, true).flags, 0xF3);
    EXPECT_EQ(command.flags2, 1);
    EXPECT_EQ(command.code, 0);
    EXPECT_EQ(command.colour, 0x00808080u);
    EXPECT_EQ(command.minWidth, 0);
    EXPECT_EQ(command.maxWidth, 0x7FFFFFFF);
    EXPECT_FALSE(command.IsOn());
    EXPECT_FALSE(command.IsFlagged());
    for (const YCommandAttachment& slot : command.attachments) EXPECT_EQ(slot.tag, -1);
    EXPECT_EQ(command.switchedCaption.Get(), nullptr);
}

TEST(CommandTest, CaptionBarButtonsAndHelp) {
    std::vector<std::unique_ptr<YCommand>> list;
    for (const char* name : {"A", "B", "C", "D"})
        list.push_back(std::make_unique<YCommand>(YString(name), Caption(name), name[0] == 'B'));
    YCommand& a = *list[0];
    YCommand& b = *list[1];
    YCommand& c = *list[2];
    YCommand& d = *list[3];
    // Codes 160, 10, 160 and 156 are deliberately out of order and hold a tie, so both the sorting
    // and the order of equal codes show.
    a.code = 160;
    b.code = 10;
    c.code = 160;
    d.code = 156;
    b.flags2 |= YCommand::kOpaque | YCommand::kUsesSwitchedCaption;
    b.switchedCaption = Caption("B on");
    c.flags &= static_cast<uint8_t>(~YCommand::kShown);
    // With this bit cleared D is enabled even when CaptionBarButtons gets false. B keeps the bit
    // and follows the argument.
    d.flags &= static_cast<uint8_t>(~YCommand::kEnabledWhileAllowed);
    a.helpText = YString("<name>A</name> does a");
    c.helpText = YString("hidden");

    std::vector<YCaptionBarButton> buttons = CaptionBarButtons(list, false);
    // ASSERT ends the test on a wrong size, since the indexing below would run past the end. C
    // counts here although it is not shown.
    ASSERT_EQ(buttons.size(), 4u);
    std::string order;
    for (const YCaptionBarButton& button : buttons) order += NativeText(button.command->name);
    EXPECT_EQ(order, "BDAC");  // ascending code; A before C as registered
    EXPECT_EQ(buttons[0].opacity, 255);
    EXPECT_EQ(buttons[1].opacity, 180);
    EXPECT_TRUE(buttons[0].toggles);
    EXPECT_NE(buttons[0].switchedCaption.Get(), nullptr);
    EXPECT_EQ(buttons[1].switchedCaption.Get(), nullptr);
    EXPECT_FALSE(buttons[3].shown);
    EXPECT_FALSE(buttons[0].enabled);  // enabled only while the window allows
    EXPECT_TRUE(buttons[1].enabled);   // enabled regardless
    EXPECT_TRUE(CaptionBarButtons(list, true)[0].enabled);

    std::vector<YString> help = CommandHelpTexts(list);
    ASSERT_EQ(help.size(), 1u);  // C is not shown, B and D have no help text
    EXPECT_EQ(NativeText(help[0]), "<name>A</name> does a");
}

struct CommandHandler : YEventReceiver {
    void OnExecute(YEventArgs32B&) {}
};

TEST(CommandTest, DestructionDisconnects) {
    // Both stand outside the block, so they outlive the command and can show that it left them:
    // handler as a receiver of its event, other as a source that calls into it.
    CommandHandler handler;
    YEvent32B other;
    {
        YCommand command(YString("Enable"), Caption("On"), true);
        command.OnExecute.Connect(&handler, &CommandHandler::OnExecute);
        other.Connect(&command.OnClick, &YEvent32B::Raise);  // a button forwards its clicks
        EXPECT_EQ(handler.ConnectionCount(), 1);
    }
    EXPECT_EQ(handler.ConnectionCount(), 0);
    EXPECT_EQ(other.ListenerCount(), 0);
}

}  // namespace
