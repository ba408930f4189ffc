/*
 * Tests how the module library starts, serves resources and texts, and shuts down.
 * GetOrCreateModule starts the library with the first module and adds later modules to the same
 * running library, which outlives them until Shutdown. Its resources come from the pack linked
 * into the program or, when none is registered, from a .yrf file beside the program file.
 * Registry, library, pack, text rows and hooks are shared by the whole process, so the fixture
 * resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/lock.h"
#include "io/streams/memory_stream.h"
#include "core/text/utf8_codec.h"
#include "platform/module_services.h"
#include "tests/support/temp_dir.h"
#include "tests/xml/xml_test_util.h"
#include "xml/module/library_subsystems.h"
#include "xml/module/module.h"

using namespace veltrane;

using namespace xmltest;

namespace {

// The order matters: entry i of the style library is compared with kStyleIds[i]. So do the
// prefixes, because ids starting with "font" are expected to be stored uncompressed and those
// starting with "controlcheckbox" to hold a mask, while the rest must be TGA images.
const char* const kStyleIds[] = {"bitmapyes",
                                 "bitmapno",
                                 "bitmapnotice",
                                 "bitmapquestion",
                                 "bitmapexclamation",
                                 "controlcheckboxoff",
                                 "controlcheckboxon",
                                 "controlcheckboxgrayed",
                                 "fontRobotoLight",
                                 "fontRobotoRegular",
                                 "fontRobotoItalic",
                                 "windowimagenormal",
                                 "panelsmallcaptionnormal",
                                 "panelnormalcaptionnormal",
                                 "panellargecaptionnormal",
                                 "displayimagenormal",
                                 "menuimagenormal",
                                 "buttonimagenormal",
                                 "buttonimageclicked",
                                 "checkboxonnormal",
                                 "checkboxoffnormal",
                                 "radiobuttononnormal",
                                 "radiobuttonoffnormal",
                                 "trackerimagenormal",
                                 "trackerselectornormal",
                                 "trackervaluebuttonnormal",
                                 "trackerpointernormal",
                                 "vtrackerimagenormal",
                                 "vtrackerselectornormal",
                                 "vtrackerpointernormal",
                                 "knobimagenormal",
                                 "knobimagearcnormal",
                                 "knobimagebackgroundnormal",
                                 "knobindisplayimagenormal",
                                 "knobindisplayimagearcnormal",
                                 "knobindisplayimagebackgroundnormal",
                                 "rotatorimagenormal",
                                 "rotatorimagearcnormal",
                                 "rotatorimagebackgroundnormal",
                                 "rotatorindisplayimagenormal",
                                 "rotatorindisplayimagearcnormal",
                                 "rotatorindisplayimagebackgroundnormal",
                                 "vscrollbarlocatornormal",
                                 "hscrollbarlocatornormal",
                                 "splittervimagenormal",
                                 "splitterhimagenormal"};

// Copies the bytes instead of casting the pointer, so p needs no alignment. The value is taken in
// the machine's own byte order.
int32_t Int32At(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A result of zero or less from Read ends the loop, so a stream that fails midway yields the bytes
// read up to then.
std::string ReadAll(YStream& stream) {
    std::string out;
    char block[4096];
    for (int64_t got; (got = stream.Read(block, sizeof block)) > 0;) out.append(block, static_cast<size_t>(got));
    return out;
}

// Every test leaves the process as it found it: no module, library shut down, linked pack.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Modules go first, while the library is still up and the font hooks are still set,
        // because their teardown calls the release hook. The hooks are dropped last.
        ClearModuleRegistry();
        LibrarySubsystems::Instance().Shutdown();
        // Puts the linked pack back, since a test may have registered a null pack to force loading
        // from a file.
        RegisterEmbeddedPack(LinkedResourcePack(), LinkedResourcePackSize());
        RegisterTextRows(nullptr);
        YModule::SetProgramFile(YString());
        veltrane::platform::SetNetworkLibraryStartResult(0);
        veltrane::platform::SetWarningBoxHandler(nullptr);
        SetFontLibraryHooks({});
    }
};

class CountingModule : public YModule {
public:
    // Adds ten to the argument count, so the exit code shows both that Run was reached and how
    // many arguments arrived: two arguments give 12.
    int32_t Run() override { return 10 + Arguments().Count(); }
};

std::unique_ptr<YModule> MakeModule() { return std::make_unique<CountingModule>(); }

std::string g_boxText;
bool g_boxFlagWhileOpen = false;
// Samples MessageBoxShowing from inside the handler, the only moment at which the flag is expected
// to be up.
void RecordBox(const std::string& text) {
    g_boxText = text;
    g_boxFlagWhileOpen = MessageBoxShowing();
}

int g_fontStarts = 0;
int g_fontReleases = 0;

}  // namespace

TEST_F(ModuleTest, EmbeddedPackHoldsTheStyleLibrary) {
    const uint8_t* pack = LinkedResourcePack();
    const int32_t size = LinkedResourcePackSize();
    // The pack is a 12-byte header, a 71-byte index and then the data, so the data starts at 12 +
    // 71 = 83. This must be an ASSERT, as the reads below would leave a shorter pack.
    ASSERT_GT(size, 83);
    EXPECT_EQ(Int32At(pack), 0);
    EXPECT_EQ(Int32At(pack + 4), 71);
    EXPECT_EQ(12 + 71 + Int32At(pack + 8), size);
    // The length is given because the signature begins with a zero byte, which would otherwise end
    // the string at once.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pack + 12), 4), std::string("\0YBX", 4));

    LoadEmbeddedResources();
    ASSERT_TRUE(LibraryStarted());
    EXPECT_TRUE(GlobalLockActive());
    YResourceLibrary& resources = LibrarySubsystems::Instance().resources;
    ASSERT_EQ(resources.Count(), 1);
    EXPECT_TRUE(resources.IsDataBorrowed());
    EXPECT_EQ(resources.Data(), pack + 83);  // attached, not copied

    YResourceLibrary style;
    // The resource is itself a complete library, so it is loaded through its stream into a second
    // YResourceLibrary. The id is written in capitals here because lookup ignores case.
    style.Load(resources.GetResource(YString("YSTYLE")).GetStream());
    EXPECT_EQ(style.Name(), YString("ystyle"));
    EXPECT_TRUE(style.FindSubItem(YString("fonts")));
    // Stops the test on a wrong count, because the loop runs to style.Count() and would otherwise
    // index past the end of kStyleIds.
    ASSERT_EQ(style.Count(), 46);
    int64_t total = 0;
    for (int32_t i = 0; i < style.Count(); ++i) {
        YResource& r = style.At(i);
        EXPECT_EQ(r.Id(), YString(kStyleIds[i]));
        EXPECT_EQ(Utf8(r.Element()->Name()), std::string("resource") + kStyleIds[i]);
        const std::string bytes = ReadAll(r.GetStream());
        // Only uncompressed entries add to the total, and by the checks below those are the three
        // fonts. The final comparison therefore catches fonts that have the right first bytes but
        // are cut short.
        total += r.IsCompressed() ? 0 : static_cast<int64_t>(bytes.size());
        if (std::strncmp(kStyleIds[i], "font", 4) == 0) {
            EXPECT_FALSE(r.IsCompressed());
            // These four bytes are the version tag at the start of a TrueType font file.
            EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4)) << kStyleIds[i];
        } else if (std::strncmp(kStyleIds[i], "controlcheckbox", 15) == 0) {
            EXPECT_TRUE(r.IsCompressed());
            EXPECT_EQ(bytes.substr(0, 4), "MASK") << kStyleIds[i];
        } else {
            EXPECT_TRUE(r.IsCompressed());
            // A TGA header takes 18 bytes, so a longer result also makes the reads of bytes 2 and
            // 16 valid. Byte 16 is the number of bits per pixel.
            ASSERT_GT(bytes.size(), 18u);
            EXPECT_EQ(bytes[2], 2) << kStyleIds[i];  // a true-colour TGA
            EXPECT_EQ(bytes[16], 32) << kStyleIds[i];
        }
    }
    EXPECT_GT(total, 100000);

    // A second start changes nothing; shutdown empties the library and switches the lock off.
    LoadEmbeddedResources();
    EXPECT_EQ(resources.Data(), pack + 83);
    LibrarySubsystems::Instance().Shutdown();
    EXPECT_FALSE(LibraryStarted());
    EXPECT_FALSE(GlobalLockActive());
    EXPECT_EQ(resources.Count(), 0);
    // Shutting down a library that is already down has to be harmless: Reset does so around every
    // test, whether or not the library was started.
    LibrarySubsystems::Instance().Shutdown();
}

TEST_F(ModuleTest, ResourceFileBesideTheProgramOnlyWithoutPack) {
    veltrane::test::TempDir dir;
    YResourceLibrary yrf;
    {
        // Builds a one-entry library by hand: the id "fromfile" covers bytes 0 to 2 of a data
        // block that holds "abc".
        YXmlNode index(YString("r"));
        YMemoryStream built;
        const char data[] = "abc";
        YXmlNode* entry = index.AddChild(YString("resources"))->AddChild(YString("resource"));
        YHashedName id, offset, size;
        id.Set(YString("id"));
        offset.Set(YString("offset"));
        size.Set(YString("size"));
        entry->SetAttribute(id, V("fromfile"));
        entry->SetAttribute(offset, V(int32_t{0}));
        entry->SetAttribute(size, V(int32_t{3}));
        YMemoryStream indexBytes;
        index.SaveYbx(indexBytes, false);
        // Three 32-bit values make up the header: zero, the index size and the data size. The last
        // is 3, not sizeof data, which would also count the closing zero of the literal.
        const int32_t header[3] = {0, static_cast<int32_t>(indexBytes.GetSize()), 3};
        built.Write(header, 12);
        built.Write(indexBytes.Data(), indexBytes.GetSize());
        built.Write(data, 3);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before any module looks for it.
        std::ofstream(dir.File("myprog.yrf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(built.Data()), built.GetSize());
    }
    std::ofstream(dir.File("myprog"), std::ios::binary) << "program";
    YModule::SetProgramFile(FromNative(dir.File("myprog")));

    // The linked pack is there: the file is not looked at.
    YModule& withPack = GetOrCreateModule(YString(), MakeModule);
    // With an empty module name the name is taken from the program file, here "myprog".
    EXPECT_EQ(withPack.ModuleName(), YString("myprog"));
    EXPECT_EQ(withPack.ModulePath(), FromNative(dir.File("myprog")));
    EXPECT_TRUE(LibrarySubsystems::Instance().resources.HasResource(YString("ystyle")));
    EXPECT_FALSE(LibrarySubsystems::Instance().resources.HasResource(YString("fromfile")));
    Reset();

    // Without a pack the file beside the program is loaded, once, whatever Initialize is called.
    RegisterEmbeddedPack(nullptr, 0);
    // Reset cleared the program file and registered the linked pack again, so both settings have
    // to be made anew before the module is created.
    YModule::SetProgramFile(FromNative(dir.File("myprog")));
    YModule& module = GetOrCreateModule(YString(), MakeModule);
    module.SetModuleName(YString("Kept"));
    // Initialize already ran when the module was created. Calling it again must neither replace
    // the name set in between nor load the file a second time, so the count below stays at one.
    module.Initialize();
    EXPECT_EQ(module.ModuleName(), YString("Kept"));
    YResourceLibrary& resources = LibrarySubsystems::Instance().resources;
    ASSERT_EQ(resources.Count(), 1);
    EXPECT_EQ(ReadAll(resources.GetResource(YString("fromfile")).GetStream()), "abc");

    // A damaged file ends Initialize quietly.
    Reset();
    RegisterEmbeddedPack(nullptr, 0);
    // Six bytes are fewer than the 12-byte header, so loading fails at once. The module is still
    // created and named, and the library just stays empty.
    std::ofstream(dir.File("myprog.yrf"), std::ios::binary) << "broken";
    YModule::SetProgramFile(FromNative(dir.File("myprog")));
    EXPECT_EQ(GetOrCreateModule(YString(), MakeModule).ModuleName(), YString("myprog"));
    EXPECT_EQ(LibrarySubsystems::Instance().resources.Count(), 0);
}

TEST_F(ModuleTest, RegistryAndStartUp) {
    SetFontLibraryHooks({[] { ++g_fontStarts; }, [] { ++g_fontReleases; }});
    // The counters are global and may hold values from an earlier test in the same process.
    g_fontStarts = g_fontReleases = 0;
    YModule& app = GetOrCreateModule(YString(), MakeModule);
    EXPECT_EQ(FindModule(YString()), &app);
    EXPECT_TRUE(LibraryStarted());
    EXPECT_TRUE(veltrane::platform::DenormalsAreZeroAndFlushToZero());
    EXPECT_EQ(app.DocumentName(), YString("Doc"));
    EXPECT_FALSE(app.ModulePath().IsEmpty());

    const uint8_t* data = LibrarySubsystems::Instance().resources.Data();
    YModule& other = GetOrCreateModule(YString("Other"), MakeModule);
    // Names are matched without regard to case, so this finds the existing module and the factory
    // adds nothing: the count stays at two.
    EXPECT_EQ(&GetOrCreateModule(YString("OTHER"), MakeModule), &other);
    EXPECT_EQ(FindModule(YString("other")), &other);
    EXPECT_EQ(ModuleCount(), 2);
    EXPECT_EQ(LibrarySubsystems::Instance().resources.Data(), data);  // not started again
    // The font start hook runs once for each module created, not once for each library start, and
    // the release hook below matches it.
    EXPECT_EQ(g_fontStarts, 2);

    // Modules going away leave the library running.
    ClearModuleRegistry();
    EXPECT_EQ(ModuleCount(), 0);
    EXPECT_EQ(g_fontReleases, 2);
    EXPECT_TRUE(LibraryStarted());
}

TEST_F(ModuleTest, ProgramEntryReportsFailedStartAndRuns) {
    YArray<YString> arguments;
    arguments.Append_String(YString("/silent"));
    arguments.Append_String(YString("a;b"));
    // Run returns 10 plus the argument count, and 12 shows that "a;b" arrived as one argument and
    // was not split at the semicolon. Afterwards both the module and the library are gone, unlike
    // after ClearModuleRegistry alone.
    EXPECT_EQ(RunModuleProgram(YString(), MakeModule, arguments), 12);
    EXPECT_EQ(ModuleCount(), 0);
    EXPECT_FALSE(LibraryStarted());

    // The network library refuses to start: reported, exit code -1, nothing left behind.
    veltrane::platform::SetNetworkLibraryStartResult(10091);
    veltrane::platform::SetWarningBoxHandler(RecordBox);
    // Called directly, a failed start reaches the caller as an exception. RunModuleProgram below
    // meets the same failure but turns it into a warning box and the exit code -1.
    try {
        GetOrCreateModule(YString(), MakeModule);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 512);
        EXPECT_EQ(Utf8(e.Message()), "WinSock could not be initialized.");
    }
    // The failed start must not leave a half-made module registered, or a later lookup would find
    // it.
    EXPECT_EQ(ModuleCount(), 0);
    g_boxText.clear();
    EXPECT_EQ(RunModuleProgram(YString(), MakeModule, arguments), -1);
    EXPECT_EQ(g_boxText, "WinSock could not be initialized.");
    EXPECT_TRUE(g_boxFlagWhileOpen);
    EXPECT_FALSE(MessageBoxShowing());
    EXPECT_FALSE(LibraryStarted());
}

TEST_F(ModuleTest, TextTableExpandsReferences) {
    // TearDown unregisters the rows after the test body has ended, and static storage keeps them
    // alive until then. The row of null pointers marks the end of the table.
    static const TextRow rows[] = {{"x", "y"},
                                   {"ab", "A{{{x}}}B"},
                                   {"missing", "A{{{z}}}B"},
                                   {"open", "A{{{x"},
                                   {"nested", "<{{{AB}}}>"},
                                   {"loop", "L{{{loop}}}"},
                                   {"pair1", "1{{{pair2}}}"},
                                   {"pair2", "2{{{pair1}}}"},
                                   {nullptr, nullptr}};
    LibrarySubsystems& library = LibrarySubsystems::Instance();
    EXPECT_EQ(library.GetText(YString("x")), YString());  // nothing registered
    RegisterTextRows(rows);
    LoadEmbeddedResources();
    // A reference is replaced by the text of that name, found without regard to case, and by
    // nothing if the name is unknown. "nested" becomes "<", then the expansion of "ab", then ">",
    // which gives "<AyB>". An opening without its closing braces stays as written. "loop" adds one
    // L per level until the depth limit ends it, hence kMaxTextDepth + 1 letters.
    const std::pair<const char*, std::string> cases[] = {
        {"X", "y"},
        {"ab", "AyB"},
        {"missing", "AB"},
        {"open", "A{{{x"},
        {"nested", "<AyB>"},
        {"none", ""},
        {"loop", std::string(LibrarySubsystems::kMaxTextDepth + 1, 'L')},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(Utf8(library.GetText(YString(name))), expected) << name;
    // Two rows that refer to each other are stopped by the same limit: each level adds one
    // character, 1 and 2 in turn.
    const std::string pair = Utf8(library.GetText(YString("pair1")));
    EXPECT_EQ(pair.size(), static_cast<size_t>(LibrarySubsystems::kMaxTextDepth + 1));
    library.Shutdown();
    EXPECT_EQ(library.GetText(YString("x")), YString());
}

namespace {
std::vector<std::string> g_reports;
void RecordReport(const YString& text) { g_reports.push_back(Utf8(text)); }
}  // namespace

// A module's teardown never lets a fault out: a failing font release is reported through the
// error hook, and the next module's teardown still runs.
TEST_F(ModuleTest, AFailingReleaseIsReportedAndTheRestIsReleased) {
    g_fontReleases = 0;
    g_reports.clear();
    SetFontLibraryHooks({nullptr, [] {
                             // The count goes up before the throw, so the failing call is included
                             // and the second module's release passes.
                             if (++g_fontReleases == 1) throw YException("Font library busy.", YException::kGeneral);
                         }});
    SetErrorReportHook(RecordReport);
    GetOrCreateModule(YString("one"), MakeModule);
    GetOrCreateModule(YString("two"), MakeModule);
    ClearModuleRegistry();
    // Reset does not touch this hook, so the test has to remove it itself or later tests would
    // still report into g_reports.
    SetErrorReportHook(nullptr);
    EXPECT_EQ(ModuleCount(), 0);
    EXPECT_EQ(g_fontReleases, 2);
    // The report names its context and its place in the tree.
    ASSERT_EQ(g_reports.size(), 1u);
    // A result of 0 from rfind with position 0 means that the report starts with this text. The
    // text stops at the colon, so the test does not depend on the line number that follows.
    EXPECT_EQ(g_reports[0].rfind("YModule::~YModule: Font library busy. (xml/module/module.cpp:", 0), 0u) << g_reports[0];
}
