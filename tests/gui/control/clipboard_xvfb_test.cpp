// A text round trip through the real clipboard of an X server (SDL2 back end on a private Xvfb).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/text/utf8_codec.h"
#include "gui/control/gui_context.h"
#include "gui/control/clipboard.h"
#include "gui/window/window_system.h"
#include "tests/gui/window/xvfb_session.h"

using namespace veltrane;

namespace {

TEST(ClipboardXvfbTest, TextRoundTripThroughTheXClipboard) {
    windowtest::XvfbSession session;
    if (!session.SkipReason().empty()) GTEST_SKIP() << "no display: " << session.SkipReason();
    windowtest::DisplayOverride display(session.DisplayName());
    auto server = veltrane::platform::display::CreateSdlWindowServer();
    if (server == nullptr) GTEST_SKIP() << "no display: SDL could not open " << session.DisplayName();
    YCriticalSection guiLock;
    auto system = std::make_unique<YWindowSystem>(std::move(server), &guiLock);
    GuiContext().windowSystem = system.get();

    YClipboard::SetText(FromNative("caf\xC3\xA9\r\nline two\t\xE2\x82\xAC"));
    EXPECT_EQ(ToNative(YClipboard::GetText()), "caf\xC3\xA9\nline two\t\xE2\x82\xAC");
    // The 8-bit form of the same text: characters beyond Latin-1 become '?'.
    YByteBuffer bytes;
    YClipboard::GetData(YClipboard::kText, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data)), "caf\xE9\r\nline two\t?");

    GuiContext() = YGuiContext();
}

}  // namespace
