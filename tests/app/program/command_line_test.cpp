#include "app/program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace {

YArray<YString> Arguments(const std::vector<std::string>& texts) {
    YArray<YString> arguments;
    for (const std::string& text : texts) arguments.Append_String(FromNative(text));
    return arguments;
}

std::vector<std::string> Texts(const YArray<YString>& list) {
    std::vector<std::string> texts;
    for (const YString& text : list) texts.push_back(ToNative(text));
    return texts;
}

struct Case {
    std::vector<std::string> arguments;
    bool silent, uninstall, fromPlugin, cloud, all;
    std::vector<std::string> plugins;
    int32_t help;
};

TEST(CommandLineTest, OptionsInArgumentOrder) {
    const Case cases[] = {
        {{}, false, false, false, false, false, {}, -1},
        {{"/path/to/veltrane"}, false, false, false, false, false, {}, -1},
        {{"/silent"}, true, false, false, false, true, {}, -1},
        {{"/SILENT"}, true, false, false, false, true, {}, -1},
        {{"--silent"}, true, false, false, false, true, {}, -1},
        {{"/silent", "PluginA;PluginB"}, true, false, false, false, false, {"PluginA", "PluginB"}, -1},
        {{"/silent", "A;;B;"}, true, false, false, false, false, {"A", "", "B"}, -1},
        {{"/silent", "/uninstall"}, true, true, false, false, true, {}, -1},
        {{"/silent", "--uninstall"}, true, true, false, false, true, {}, -1},
        {{"/uninstall", "/silent"}, true, true, false, false, true, {}, -1},
        // Options are never the list, wherever they stand: the list is the first other argument
        // after "/silent".
        {{"/silent", "/voruvid"}, true, false, false, true, true, {}, -1},
        {{"/silent", "/voruvid", "A;B"}, true, false, false, true, false, {"A", "B"}, -1},
        {{"/silent", "/uninstall", "A"}, true, true, false, false, false, {"A"}, -1},
        {{"/silent", "/silent", "P2"}, true, false, false, false, false, {"P2"}, -1},
        {{"/launchfromplugin", "/VoruVid"}, false, false, true, true, false, {}, -1},
        {{"/uninstall", "/help"}, false, true, false, false, false, {}, 3},
        {{"/help", "/uninstall"}, false, false, false, false, false, {}, 3},
        {{"/Help"}, false, false, false, false, false, {}, 3},
        {{"--help"}, false, false, false, false, false, {}, 0},
        {{"-h"}, false, false, false, false, false, {}, 0},
        // Whole arguments only, with accents ignored; unknown ones are ignored.
        {{"/silentx", "/sil", "silent", "-silent", "/demo"}, false, false, false, false, false, {}, -1},
        {{"/sil\xc3\xa9nt"}, true, false, false, false, true, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const RunOptions options = ReadCommandLine(Arguments(c.arguments));
        EXPECT_EQ(options.SilentMode, c.silent);
        EXPECT_EQ(options.UninstallMode, c.uninstall);
        EXPECT_EQ(options.LaunchedFromPlugin, c.fromPlugin);
        EXPECT_EQ(options.CloudMode, c.cloud);
        EXPECT_EQ(options.SilentAllPlugins, c.all);
        EXPECT_EQ(Texts(options.SilentPluginList), c.plugins);
        EXPECT_EQ(options.helpExitCode, c.help);
    }
}

TEST(CommandLineTest, SilentAnywhereCountsEvenAfterHelp) {
    EXPECT_TRUE(AnySilentOption(Arguments({"/help", "/silent"})));
    EXPECT_FALSE(ReadCommandLine(Arguments({"/help", "/silent"})).SilentMode);
    EXPECT_FALSE(AnySilentOption(Arguments({"PluginA", "/uninstall"})));
}

}  // namespace
