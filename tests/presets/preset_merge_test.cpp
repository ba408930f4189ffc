#include "presets/preset_merge.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "core/progress_port.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/archive/archive.h"
#include "xml/dom/xml_node.h"
#include "gui/widgets/basic/button.h"
#include "tests/gui/dialogs/message_box_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"
#include "tests/presets/preset_test_util.h"

using namespace veltrane;

namespace {

using veltrane::test::ReadFile;
using veltrane::test::TempDir;
using veltrane::test::WriteFile;
namespace fs = std::filesystem;

YString Y(const std::string& text) { return FromNative(text); }
std::string S(const YString& text) { return ToNative(text); }

using presettest::Parse;

/// The compact XML text of a tree, without its declaration.
std::string CompactXml(const YXmlNode& tree) {
    YMemoryStream stream;
    tree.Save(stream, false, true);
    std::string text(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
    const size_t end = text.find("?>");
    text = end == std::string::npos ? text : text.substr(end + 2);
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    return text;
}

/// The YBX bytes the framework saves for the tree.
std::string SavedYbx(const std::string& xml) {
    YXmlNode tree;
    Parse(tree, xml);
    YMemoryStream stream;
    tree.SaveYbx(stream, false);
    return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
}

/// The stream holds exactly the bytes, positioned at its start.
void FillStream(YMemoryStream& stream, const std::string& bytes) {
    stream.Clear();
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, 0);
}

std::string AttrOrDash(const YXmlNode& node, const char* name) {
    YString text;
    return S(node.GetAttributeText(text, YHashedName::FromLiteral(name), YString("-")));
}

YXmlNode* Compressed(YXmlNode& parent, const char* name, const std::string& bytes) {
    YXmlNode* preset = parent.AddChild(YString("preset"));
    YVariant text;
    text.SetText(Y(name));
    preset->SetAttribute(YHashedName::FromLiteral("name"), text);
    YVariant one;
    one.SetInt8(1);
    preset->SetAttribute(YHashedName::FromLiteral("compressed"), one);
    preset->Value().SetBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), true);
    return preset;
}

std::string KeyOrError(const char* xml, bool content) {
    YXmlNode tree;
    Parse(tree, xml);
    try {
        return S(content ? GetPresetContentKey(*tree.FirstChild()) : GetPresetKey(*tree.FirstChild()));
    } catch (const YException& e) {
        return "error: " + S(e.Message());
    }
}

TEST(PresetKeys, NameContentAndCompressedKeys) {
    struct Case {
        const char* xml;
        bool content;
        std::string key;
    } cases[] = {
        {"<r><preset a='1' b='x'/></r>", true, "a=1;b=x;"},
        {"<r><preset a='1' exchangeindex='4' b='x'/></r>", true, "a=1;b=x;"},
        {"<r><preset name='Pad' a='1'/></r>", false, "Pad"},
        {"<r><preset name='' a='1'/></r>", false, ""},
        {"<r><preset a='1'/></r>", false, "a=1;"},
        {"<r><preset name='Pad'><x/></preset></r>", true, "error: Cannot merge presets without names."},
        {"<r><preset><x/></preset></r>", false, "error: Cannot merge presets without names."},
        {"<r><preset compressed='0'>abc</preset></r>", true, "compressed=0;"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyOrError(c.xml, c.content), c.key) << c.xml;

    YXmlNode tree;
    YXmlNode* preset = Compressed(tree, "Pad", "settings");
    EXPECT_EQ(S(GetPresetContentKey(*preset)), S(preset->Value().ToString()));
    EXPECT_EQ(S(GetPresetContentKey(*preset)).substr(0, 1), "$");
}

TEST(PresetKeys, NamesAreTrimmedAndRunsShrinkToTheirLastCharacter) {
    YXmlNode tree;
    Parse(tree,
          "<preset name=' top '><Directory Name=' a  b '><PRESET name=' Warm  pad\tthing '/>"
          "<preset name='a \tb'/><other name=' x '/></Directory></preset>");
    NormalisePresetNames(tree);
    YXmlNode* folder = tree.FirstChild();
    EXPECT_EQ(AttrOrDash(tree, "name"), "top");
    EXPECT_EQ(AttrOrDash(*folder, "Name"), " a  b ");
    EXPECT_EQ(AttrOrDash(*folder->FirstChild(), "name"), "Warm pad\tthing");
    EXPECT_EQ(AttrOrDash(*folder->FirstChild()->NextSibling(), "name"), "a\tb");
    EXPECT_EQ(AttrOrDash(*folder->LastChild(), "name"), " x ");
}

TEST(PresetKeys, FolderWordTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"Harpsichord", "Arp"},  {"Synth Bass", "Bass"},       {"Keys", "Keyboards"},
        {"Effects", "FX"},       {"Percussion", "Percussive"}, {"Ambient", "Ambient"},
        {"DRUM loops", "Drums"}, {"Soft pads", "Pad"},         {"Leads", "Lead"},
        {"Organs", "Organ"},     {"Bells", "Bells"},           {"Plucks", "Pluck"},
        {"Synths", "Synth"},     {"Brass", "Brass"},           {"Gators", "Gator"},
        {"Seqs", "Sequences"},   {"Drones", "Drones"},         {"Strings", "Strings"},
        {"Glitch FX", "FX"},
    };
    for (const auto& [name, folder] : cases) EXPECT_EQ(S(AutomaticFolderName(Y(name))), folder) << name;
}

TEST(PresetTrees, ModesWithCompressedAndPlainSources) {
    struct Case {
        int32_t mode;
        int32_t count;
        std::vector<std::string> names;  // the destination's presets afterwards
    } cases[] = {{0, 1, {"Keep", "Warm", "New"}},
                 {1, 3, {"keep", "Warm", "New"}},
                 {2, 3, {"Keep", "Warm", "keep", "New", "warm"}}};
    for (const Case& c : cases) {
        YXmlNode destination;
        Parse(destination, "<XML><preset name='Keep' a='1' info='mine'><sub/></preset></XML>");
        YXmlNode* warm = Compressed(destination, "Warm", "old settings");
        YVariant one;
        one.SetInt8(1);
        warm->SetAttribute(YHashedName::FromLiteral("Favourite"), one);
        YVariant info;
        info.SetText(YString("mine"));
        warm->SetAttribute(YHashedName::FromLiteral("info"), info);
        YXmlNode source;
        Parse(source, "<XML><preset name='keep' b='2'/><preset name='New' c='3'/></XML>");
        Compressed(source, "warm", "new settings");

        EXPECT_EQ(MergePresetTrees(destination, source, 0, c.mode, false, false), c.count) << c.mode;
        std::vector<std::string> names;
        for (YXmlNode* p = destination.FirstChild(); p; p = p->NextSibling()) names.push_back(AttrOrDash(*p, "name"));
        EXPECT_EQ(names, c.names) << c.mode;
        YXmlNode* first = destination.FirstChild();
        YXmlNode* second = first->NextSibling();
        if (c.mode == 1) {
            // Plain: the whole preset is replaced; compressed: only the data changes.
            EXPECT_EQ(CompactXml(*first), "<preset name=\"keep\" b=\"2\" ExchangeIndex=\"0\"/>");
            EXPECT_EQ(AttrOrDash(*second, "Favourite"), "1");
            EXPECT_EQ(AttrOrDash(*second, "info"), "mine");
            EXPECT_EQ(AttrOrDash(*second, "name"), "Warm");
            EXPECT_EQ(S(second->Value().ToString()), S(source.LastChild()->Value().ToString()));
            const YXmlAttribute* stamp = second->Attributes().Find(YHashedName::FromLiteral("ExchangeIndex"));
            ASSERT_NE(stamp, nullptr);
            EXPECT_EQ(stamp->value.GetKind(), YVariant::kInt32);
        } else {
            EXPECT_EQ(AttrOrDash(*first, "ExchangeIndex"), "-");
            EXPECT_EQ(AttrOrDash(*first, "a"), "1");
            EXPECT_EQ(first->ChildCount(), 1);
        }
    }
}

TEST(PresetTrees, FoldersAreMergedCopiedAndRenamed) {
    YXmlNode destination;
    Parse(destination, "<XML><preset name='A'/><Directory Name='Pads'><preset name='P1' v='1'/></Directory></XML>");
    YXmlNode source;
    Parse(source,
          "<XML><Directory Name='pads'><preset name='P1' v='2'/><preset name='P2'/></Directory>"
          "<Directory Name='New'><preset name='N1'/><preset name='N2'/><Directory Name='Deep'><preset "
          "name='N3'/></Directory></Directory></XML>");
    EXPECT_EQ(MergePresetTrees(destination, source, 0, 1, false, false), 5);
    EXPECT_EQ(CompactXml(destination),
              "<XML><preset name=\"A\"/><Directory Name=\"Pads\"><preset name=\"P1\" v=\"2\" ExchangeIndex=\"0\"/>"
              "<preset name=\"P2\" ExchangeIndex=\"0\"/></Directory><Directory Name=\"New\"><preset name=\"N1\" "
              "ExchangeIndex=\"0\"/>"
              "<preset name=\"N2\" ExchangeIndex=\"0\"/><Directory Name=\"Deep\"><preset name=\"N3\" "
              "ExchangeIndex=\"0\"/></Directory>"
              "</Directory></XML>");
    const YXmlNode* copied = destination.LastChild()->FirstChild();
    EXPECT_EQ(copied->Attributes().Find(YHashedName::FromLiteral("ExchangeIndex"))->value.GetKind(), YVariant::kText);

    // Two folders renamed alike stay two when the destination had none of that name; a negative
    // exchange index stamps nothing and still counts every preset at any depth.
    YXmlNode empty;
    Parse(empty, "<XML/>");
    YXmlNode loops;
    Parse(loops,
          "<XML><Directory Name='Drum Loops'><preset name='L'/></Directory><Directory Name='drum kits'>"
          "<preset name='K'/><Directory Name='x'><preset name='K2'/></Directory></Directory></XML>");
    EXPECT_EQ(MergePresetTrees(empty, loops, -1, 2, true, false), 3);
    EXPECT_EQ(CompactXml(empty),
              "<XML><Directory Name=\"Drums\"><preset name=\"L\"/></Directory><Directory Name=\"Drums\">"
              "<preset name=\"K\"/><Directory Name=\"x\"><preset name=\"K2\"/></Directory></Directory></XML>");

    YXmlNode nameless;
    Parse(nameless, "<XML><Directory><preset name='Z'/></Directory></XML>");
    try {
        MergePresetTrees(destination, nameless, 0, 1, false, false);
        ADD_FAILURE() << "a folder without a name cannot be matched";
    } catch (const YException& e) {
        EXPECT_EQ(S(e.Message()), "Could not find required attribute (Name).");
    }
}

/// A user's presets folder and the merge's inputs.
class PresetFileMerge : public ::testing::Test {
protected:
    YString User() const { return Y(dir.File("Echo.presets")); }
    YMemoryStream& New(const std::string& xml) {
        newBytes = SavedYbx(xml);
        FillStream(stream, newBytes);
        return stream;
    }
    std::string UserText() {
        YXmlNode tree;
        tree.LoadFile(User());
        return CompactXml(tree);
    }
    YDateTime Stamp(int8_t minute = 20) const {
        YDateTime time;
        time.year = 2024;
        time.month = 3;
        time.day = 9;
        time.hour = 10;
        time.minute = minute;
        time.second = 30;
        return time;
    }
    int32_t Merge(const std::string& xml, YString& log, YControl* parent = nullptr) {
        return MergePresetFile(parent, User(), New(xml), Stamp(), log);
    }

    TempDir dir;
    YMemoryStream stream;
    std::string newBytes;
};

TEST_F(PresetFileMerge, NoFilesCopiesThenUnchangedByTimeOrBytesIsOmitted) {
    YString log;
    EXPECT_EQ(Merge("<XML><preset name='A'/></XML>", log), INT32_MAX);
    EXPECT_EQ(S(log).rfind("COMPARISON ERROR: Cannot retrieve file time of", 0), 0u) << S(log);
    EXPECT_EQ(S(log).find('\n'), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("Echo.presets")), newBytes);

    // The same file again: its time was not stamped by the copy, but its bytes are equal.
    log = YString("earlier");
    EXPECT_EQ(Merge("<XML><preset name='A'/></XML>", log), 0);
    EXPECT_EQ(S(log), "Omitting because unchanged.");

    // Other bytes, but the file carries the stamped time.
    YDateTime time = Stamp();
    YFile::SetFileTime(User(), nullptr, &time, nullptr);
    log = YString();
    EXPECT_EQ(Merge("<XML><preset name='B'/></XML>", log), 0);
    EXPECT_EQ(S(log), "Omitting because unchanged.");
}

TEST_F(PresetFileMerge, MergesKeepsACopyAsBackupAndStampsTheTime) {
    const std::string old = SavedYbx(
        "<XML><preset name=' Warm  pad ' Favourite='1' a='1'/><preset name='Mine' b='1'/></XML>");
    WriteFile(dir.File("Echo.presets"), old);
    YString log("Installing Echo.presets");
    EXPECT_EQ(Merge("<XML><preset name='warm pad' a='2'/><preset name='New' c='1'/></XML>", log), 2);
    EXPECT_EQ(S(log), "Installing Echo.presets\n\nMerging.\nReturned count: 2\nSaving backup\nSaving new file " +
                          dir.File("Echo.presets") + "\nAdded presets : 2");
    EXPECT_EQ(UserText(),
              "<XML><preset name=\"warm pad\" a=\"2\" ExchangeIndex=\"0\"/><preset name=\"Mine\" b=\"1\"/>"
              "<preset name=\"New\" c=\"1\" ExchangeIndex=\"0\"/></XML>");
    EXPECT_EQ(ReadFile(dir.File("Echo.presetsbackup")), old);
    YDateTime written;
    YFile::GetFileTime(User(), nullptr, &written, nullptr);
    EXPECT_EQ(written.ToMicroseconds(), Stamp().ToMicroseconds());

    // Nothing new: nothing written, the file keeps its time and bytes.
    const std::string merged = ReadFile(dir.File("Echo.presets"));
    log = YString();
    EXPECT_EQ(MergePresetFile(nullptr, User(), New("<XML/>"), Stamp(21), log), 0);
    EXPECT_EQ(S(log), "Merging.\nReturned count: 0");
    EXPECT_EQ(ReadFile(dir.File("Echo.presets")), merged);

    // A failed merge writes nothing either.
    log = YString();
    EXPECT_EQ(MergePresetFile(nullptr, User(), New("<XML><Directory/></XML>"), Stamp(22), log), -1);
    EXPECT_EQ(S(log), "Merging.\nCannot merge: Could not find required attribute (Name).");
    EXPECT_EQ(ReadFile(dir.File("Echo.presets")), merged);
}

TEST_F(PresetFileMerge, TheFactoryFileIsTheDestinationWithoutAUserFile) {
    WriteFile(dir.File("Echopresets.xml"), "<Factory><preset name=\"F\" a=\"1\"/></Factory>");
    WriteFile(dir.File("Echo.presetsbackup"), "stale");
    YString log;
    EXPECT_EQ(Merge("<XML><preset name='N'/></XML>", log), 1);
    EXPECT_EQ(UserText(), "<Factory><preset name=\"F\" a=\"1\"/><preset name=\"N\" ExchangeIndex=\"0\"/></Factory>");
    EXPECT_FALSE(fs::exists(dir.File("Echo.presetsbackup")));
    EXPECT_EQ(ReadFile(dir.File("Echopresets.xml")), "<Factory><preset name=\"F\" a=\"1\"/></Factory>");
}

TEST_F(PresetFileMerge, InvertedMergeAppendsOnlyUserPresetsTheNewFileLacks) {
    const YString path = Y(dir.File("StyleSettings_Dark.presets"));
    WriteFile(dir.File("StyleSettings_Dark.presets"), SavedYbx("<XML><preset a='1'/><preset a='mine'/></XML>"));
    YString log;
    EXPECT_EQ(MergePresetFile(nullptr, path, New("<XML><preset a='1'/><preset a='2'/></XML>"), Stamp(), log), 1);
    EXPECT_EQ(S(log), "Merging.\nStyle settings -> inverted merging\nReturned count: 1\nSaving backup\nSaving new file " +
                          S(path) + "\nAdded presets : 1");
    YXmlNode saved;
    saved.LoadFile(path);
    EXPECT_EQ(CompactXml(saved), "<XML><preset a=\"1\"/><preset a=\"2\"/><preset a=\"mine\" ExchangeIndex=\"0\"/></XML>");

    // Every user preset already there: the new file still replaces the old one.
    log = YString();
    EXPECT_EQ(MergePresetFile(nullptr, path,
                              New("<XML><preset a='mine'/><preset a='1'/><preset a='2'/><preset a='3'/></XML>"), Stamp(21),
                              log),
              0);
    EXPECT_NE(S(log).find("Added presets : 0"), std::string::npos) << S(log);
    saved.LoadFile(path);
    EXPECT_EQ(CompactXml(saved), "<XML><preset a=\"mine\"/><preset a=\"1\"/><preset a=\"2\"/><preset a=\"3\"/></XML>");
}

TEST_F(PresetFileMerge, ASaveCutByTheFileSizeLimitLeavesTheUsersFileWhole) {
    const std::string old = SavedYbx("<XML><preset name='Mine' a='1'/></XML>");
    WriteFile(dir.File("Echo.presets"), old);
    std::string big = "<XML>";
    for (int i = 0; i < 2000; ++i)
        big += "<preset name='P" + std::to_string(i) + "' data='" + std::string(40, 'x') + "'/>";
    big += "</XML>";
    New(big);  // serialised before the limit

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 16384;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) GTEST_SKIP() << "cannot limit the file size here";
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    const auto cut = [&](const YString& path) {
        YString log;
        try {
            stream.Seek(0, 0);
            MergePresetFile(nullptr, path, stream, Stamp(), log);
        } catch (const YException&) {
            return true;
        }
        return false;
    };
    const bool mergeCut = cut(User());
    // The copy step (no user file, no factory file) is whole-or-nothing too.
    const bool copyCut = cut(Y(dir.File("Other.presets")));
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_TRUE(mergeCut);
    EXPECT_TRUE(copyCut);
    EXPECT_EQ(ReadFile(dir.File("Echo.presets")), old);
    EXPECT_EQ(ReadFile(dir.File("Echo.presetsbackup")), old);
    EXPECT_FALSE(fs::exists(dir.File("Other.presets")));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 2) << "no temporary file stays behind";
}

class PresetMergeQuestion : public boxtest::MessageBoxTest {
protected:
    TempDir dir;
};

TEST_F(PresetMergeQuestion, TheCorruptFileQuestionAnsweredYesNoIgnoreAndClosed) {
    const std::string newBytes = SavedYbx("<XML><preset name='N'/></XML>");
    struct Case {
        const char* name;
        int32_t button;  // -1: the close request
        int32_t result;  // INT_MIN: thrown
        const char* line;
        bool replaced;
    } cases[] = {
        {"yes", 0, INT32_MAX, "Couldn't load existing presets. Rewriting.", true},
        {"no", 1, INT_MIN, nullptr, false},
        {"ignore", 2, 0, "Couldn't load existing presets. Ignoring.", false},
        {"closed", -1, INT_MIN, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string user = dir.File(std::string(c.name) + ".presets");
        WriteFile(user, "");  // an empty file cannot be loaded
        int32_t defaultIndex = -1;
        OnEachBox([&](MessageBoxWindow* box, boxtest::WindowId window) {
            ASSERT_NE(box, nullptr);
            for (int32_t i = 0; i < 3; ++i)
                if (box->defaultButton == box->buttons[static_cast<size_t>(i)]) defaultIndex = i;
            if (c.button < 0) CloseRequest(window);
            else Click(window, *box->buttons[static_cast<size_t>(c.button)]);
        });
        YMemoryStream input;
        FillStream(input, newBytes);
        YString log;
        int32_t result = INT_MIN;
        std::string error;
        try {
            result = MergePresetFile(root.get(), Y(user), input, YDateTime(), log);
        } catch (const YException& e) {
            error = S(e.Message());
        }
        EXPECT_EQ(defaultIndex, 1) << c.name << ": No is the default";
        EXPECT_EQ(result, c.result) << c.name;
        if (c.result == INT_MIN) {
            EXPECT_EQ(error.rfind("Couldn't load existing presets. Terminating. ", 0), 0u) << c.name << error;
        } else {
            EXPECT_EQ(S(log).substr(S(log).rfind('\n') + 1), c.line) << c.name;
        }
        EXPECT_EQ(ReadFile(user), c.replaced ? newBytes : "") << c.name;
    }
}

TEST_F(PresetMergeQuestion, SilentRunsAnswerNo) {
    const std::string user = dir.File("Echo.presets");
    WriteFile(user, "");
    OnEachBox([&](MessageBoxWindow* box, boxtest::WindowId window) { AnswerSilently(*box, window); });
    YMemoryStream input;
    FillStream(input, SavedYbx("<XML><preset name='N'/></XML>"));
    YString log;
    EXPECT_THROW(MergePresetFile(root.get(), Y(user), input, YDateTime(), log), YException);
    EXPECT_EQ(ReadFile(user), "");
}

/// The progress port of an extraction, backed by a control that owns the questions.
class OwningBar : public YPlainControl, public YProgressBarControl {
public:
    explicit OwningBar(YControl* parent) : YPlainControl(parent, "bar") {}
    void SetRangeAndValue(double, double, double, bool) override {}
    void Increment(double, bool) override {}
    void SetValue(double, bool) override {}
};

TEST_F(PresetMergeQuestion, AnExtractedArchiveOverAnExistingPresetsFileMerges) {
    InstallPresetFileMerger();
    const fs::path source = dir.Path() / "src";
    const fs::path destination = dir.Path() / "dest";
    WriteFile(source / "Echo.presets", SavedYbx("<XML><preset name='New' a='1'/></XML>"));
    WriteFile(destination / "Echo.presets", SavedYbx("<XML><preset name='Mine' b='1'/></XML>"));
    WriteFile(destination / "Bad.presets", "");
    WriteFile(source / "Bad.presets", SavedYbx("<XML><preset name='New' a='1'/></XML>"));
    YXmlNode root("Package");
    for (const char* name : {"Echo.presets", "Bad.presets"}) {
        YVariant path;
        path.SetText(Y(name));
        root.AddChild(YString("file"))->SetAttribute(YHashedName::FromLiteral("path"), path);
    }
    {
        YFileStream out(Y((dir.Path() / "pack").string()), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(Y(source.string()), root, out, YArchive::SourceFiles(), ArchiveFlags::CompressedEntries);
        out.Close();
    }
    YArchive archive;
    archive.Open(Y((dir.Path() / "pack").string()));
    OwningBar bar(this->root.get());
    int32_t questions = 0;
    OnEachBox([&](MessageBoxWindow* box, boxtest::WindowId window) {
        ++questions;
        Click(window, *box->buttons[2]);  // Ignore
    });
    ProgressReporter reporter;
    reporter.bar = &bar;
    archive.Extract(Y(destination.string()), reporter, nullptr, nullptr, true);
    YXmlNode merged;
    merged.LoadFile(Y((destination / "Echo.presets").string()));
    EXPECT_EQ(CompactXml(merged),
              "<XML><preset name=\"Mine\" b=\"1\"/><preset name=\"New\" a=\"1\" ExchangeIndex=\"0\"/></XML>");
    EXPECT_TRUE(fs::exists(destination / "Echo.presetsbackup"));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ReadFile(destination / "Bad.presets"), "");
}

}  // namespace
