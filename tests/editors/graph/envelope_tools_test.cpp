// The envelope menu's tools end to end on headless windows: the formula box, CSV export and
// import through the file selection window, and the sample level analyser over WAV files written
// here. Every modal run is answered by the hook; boxes are recorded.

#include "editors/graph/envelope_tools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/envelope/envelope.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/envelope_graph_menu.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/sample_level_analyser.h"
#include "graphics/image/path_icons.h"
#include "gui/dialogs/file_selection_window_build.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/text/edit.h"
#include "gui/control/windows.h"
#include "io/streams/memory_stream.h"
#include "tests/editors/graph/envelope_graph_test.h"
#include "tests/editors/graph/envelope_listener.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace veltrane::editors {
namespace {

using audio::EnvelopePoint;
using Points = std::vector<std::pair<double, double>>;

YString ToolPathText(const fs::path& path) { return FromNative(path.string()); }

// Reads in binary mode so that CRLF line ends reach the comparison unchanged. A file that cannot
// be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces an existing file. The temporary stream closes at the end of the statement, so the bytes
// are on disk before the next step opens the file.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

/// A 16-bit PCM WAV: `channels` interleaved from the per-channel sample lists (equal lengths).
std::string Wav(const std::vector<std::vector<float>>& channels, uint32_t rate) {
    std::string out;
    // Appends the low byte first, as WAV fields need: le(1000, 2) gives the bytes E8 03.
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    // Needs at least one channel, since the frame count is taken from the first. Two channels of
    // 2000 frames give 2000 * 2 * 2 = 8000 data bytes.
    const uint32_t n = static_cast<uint32_t>(channels.size());
    const uint32_t frames = static_cast<uint32_t>(channels[0].size());
    const uint32_t dataSize = frames * n * 2;
    out += "RIFF";
    // The RIFF size counts what follows it: 4 bytes for the form type, 24 for the format chunk and
    // 8 for the data chunk's header make 36, so 8000 data bytes give 8036.
    le(36 + dataSize, 4);
    out += "WAVEfmt ";
    le(16, 4);
    le(1, 2);
    le(n, 2);
    le(rate, 4);
    le(rate * n * 2, 4);
    le(n * 2, 2);
    le(16, 2);
    out += "data";
    le(dataSize, 4);
    // Frames are the outer loop, which interleaves the channels. Levels must stay within -1..1
    // because nothing clamps them before the 16-bit cast: 0.9 becomes 29490.
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < n; ++c)
            le(static_cast<uint16_t>(static_cast<int16_t>(std::lround(channels[c][f] * 32767.0f))), 2);
    return out;
}

/// Each block of `block` frames holds a peak of level(block index).
std::vector<float> Blocks(int32_t frames, int32_t block, const std::function<float(int32_t)>& level) {
    // Only the first frame of a block is set and the rest stay silent, so an analysis with another
    // block length would show other peaks. Blocks(2000, 10, level) asks for levels 0 to 199 and
    // puts them at frames 0, 10, ... 1990. The block length must be above 0 or the loop does not
    // advance.
    std::vector<float> data(static_cast<size_t>(frames), 0.0f);
    for (int32_t i = 0; i < frames; i += block) data[static_cast<size_t>(i)] = level(i / block);
    return data;
}

void FillMono(audio::AudioSample& s, const std::vector<float>& data, double rate) {
    s.Create(1, rate, static_cast<int32_t>(data.size()), true);
    std::copy(data.begin(), data.end(), s.Data(0));
}

// Drives the tools as a user would. A test calls a menu handler, the handler runs a modal window,
// and the run hook passes that window to Answer, which fills it in and ends the loop; the handler
// then finishes and the test checks the envelope, the files and the recorded boxes. What Answer
// does is set beforehand through fileName, beforeOk and other.
class EnvelopeToolsTest : public EnvelopeGraphTest {
protected:
    EnvelopeToolsTest() {
        windows = std::make_unique<YWindows>(&guiLock, &styleLock);
        InstallPathIconProvider();
        InstallFileSelectionWindow();
        InstallEnvelopeTools();
        // The envelope and the listener share one lock, so the listener can tell whether a change
        // event arrived while the envelope was still locked.
        Env().Lock = &lock;
        listener.lock = &lock;
        Env().Changed.Connect(&listener, &EnvelopeListener::OnEnvelope);
        system->SetModalRunHook([this](dialogtest::WindowId id) { Answer(id); });
    }
    ~EnvelopeToolsTest() override {
        // The tool handlers, the run hook and the selection builder are set outside this object,
        // so they are taken back here before the members they rely on are gone.
        for (int32_t t = 0; t < 4; ++t) SetEnvelopeMenuToolHandler(static_cast<EnvelopeMenuTool>(t), nullptr);
        system->SetModalRunHook(nullptr);
        // The lock is a member of this class and the graph one of the base class, so the envelope
        // outlives the lock and must not keep a pointer to it.
        Env().Lock = nullptr;
        SetFileSelectionBuilder(nullptr);
        windows.reset();
    }

    Points Current() {
        Points out;
        for (const EnvelopePoint* p : Env().Points) out.emplace_back(p->X, p->Y);
        return out;
    }
    std::unique_ptr<YEnvelopeGraphMenu> Menu() {
        targets.clear();
        return std::make_unique<YEnvelopeGraphMenu>(*editor, graph, YPixelPoint{10, 10}, targets, true);
    }

    // File windows: recorded; `fileName` typed (save) or selected (open) in the temp folder, then
    // `beforeOk` and Ok; an empty name cancels. Boxes: recorded and closed. Other windows: `other`.
    void Answer(dialogtest::WindowId id) {
        // The type of the window's client decides the answer. Ending the modal loop is what lets
        // the calling handler go on, so set `other` before opening a window that is neither a box
        // nor a file window.
        auto record = system->Find(id);
        YControl* client = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
        if (auto* box = dynamic_cast<MessageBoxWindow*>(client)) {
            // Stored as caption, colon and text, such as "Information: 2 points have been
            // imported."; a box without an info control leaves the text empty.
            boxes.push_back(
                ToNative(box->GetCaption()) + ": " +
                ToNative(box->info != nullptr ? widgettest::CaptionText(*box->info->GetCaptionRef()) : YString()));
            system->EndModalLoop(id, 1);
        } else if (auto* files = dynamic_cast<FileSelectionWindow*>(client)) {
            // Stored as name, caption and first filter, joined by colons.
            fileWindows.push_back(ToNative(files->Name()) + ": " + ToNative(files->GetCaption()) + ": " +
                                  ToNative(files->GetFilterText(0)));
            // Looked up anew for each file window. A window without a custom panel or without this
            // box leaves the pointer null and adds no state.
            replaceBox = files->customPanel != nullptr
                             ? dynamic_cast<YCheckBox*>(dialogtest::Named(*files->customPanel, "Replace"))
                             : nullptr;
            // Noted before beforeOk can change the box, so the list holds the state the window
            // opened with.
            if (replaceBox != nullptr) replaceStates.push_back(replaceBox->State());
            // The loop ends with 2 here and with 1 for Ok, which is how the handler tells the two
            // apart.
            if (fileName.empty()) {
                system->EndModalLoop(id, 2);
                return;
            }
            // The root comes first, so that a bare name typed into the edit belongs to the temp
            // folder. A window without a name edit has the file selected by its full path instead.
            files->fileSelector->SetRootPath(ToolPathText(folder), false);
            if (files->fileNameEdit != nullptr) files->fileNameEdit->SetText(YString::FromLatin1(fileName));
            else files->fileSelector->SelectFile(ToolPathText(folder / fileName));
            // Runs when the file is already chosen and just before Ok, so a test can still switch
            // Replace off or delete the chosen file.
            if (beforeOk) beforeOk(*files);
            system->EndModalLoop(id, 1);
        } else if (client != nullptr && other) {
            other(*client, id);
            system->EndModalLoop(id, 1);
        }
    }

    YCriticalSection styleLock;
    std::unique_ptr<YWindows> windows;
    veltrane::test::TempDir temp;
    // Must stay below temp: members are initialised in the order they are declared, and this one
    // takes its path from temp.
    fs::path folder = temp.Path();
    EnvelopePointList targets;
    YRecursiveLock lock;
    EnvelopeListener listener;
    YEventArgs32B click;

    std::string fileName;
    std::function<void(FileSelectionWindow&)> beforeOk;
    std::function<void(YControl&, dialogtest::WindowId)> other;
    std::vector<std::string> boxes;
    std::vector<std::string> fileWindows;
    YCheckBox* replaceBox = nullptr;     // the open window's, while it runs
    std::vector<int32_t> replaceStates;  // as each import window opened
};

// A wrong count ends this function only, which keeps the loop from reading past the shorter list;
// the calling test goes on. The label tells the table rows apart in a failure.
void ExpectPoints(const Points& got, const Points& want, const char* label) {
    ASSERT_EQ(got.size(), want.size()) << label;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << label << " x " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << label << " y " << i;
    }
}

Points ToPairs(const std::vector<EnvelopeToolPoint>& points) {
    Points out;
    for (const EnvelopeToolPoint& p : points) out.emplace_back(p.x, p.y);
    return out;
}

// ---- Formula ----

TEST(EnvelopeFormulaTest, PointsOfTheWorkedFormulas) {
    // The points are spread evenly with both ends included: 4 points over 0..1 lie at 0, 1/3, 2/3
    // and 1. The formula sees x in the envelope's own range, and its result is clamped, so "2"
    // gives 1 everywhere. One value that is not finite fails the whole formula; `want` is read
    // only where ok is true.
    struct Case {
        const char* formula;
        int32_t count;
        double minX, maxX;
        bool ok;
        Points want;
    } cases[] = {
        {"x", 2, 0, 1, true, {{0, 0}, {1, 1}}},
        {"2", 4, 0, 1, true, {{0, 1}, {1.0 / 3, 1}, {2.0 / 3, 1}, {1, 1}}},
        {"x", 3, 0.25, 0.75, true, {{0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}}},
        {"x < 0.5 ? -1 : 1", 2, 0, 1, true, {{0, 0}, {1, 1}}},  // clamped into 0..1
        {"sin(", 16, 0, 1, false, {}},
        {"", 16, 0, 1, false, {}},
        {"sqrt(x - 0.5)", 16, 0, 1, false, {}},  // a NaN at x = 0
        {"1 / x", 16, 0, 1, false, {}},          // an infinity at x = 0
        {"x", 1, 0, 1, true, {{0, 0}, {1, 1}}},  // fewer than 2 counts as 2
    };
    for (const Case& c : cases) {
        std::vector<EnvelopeToolPoint> points;
        EXPECT_EQ(EvaluateFormulaPoints(YString(c.formula), c.count, c.minX, c.maxX, 0, 1, points), c.ok) << c.formula;
        if (c.ok) ExpectPoints(ToPairs(points), c.want, c.formula);
    }
    std::vector<EnvelopeToolPoint> sine;
    ASSERT_TRUE(EvaluateFormulaPoints(YString("sin(x*6.28)"), 16, 0, 1, 0, 1, sine));
    ASSERT_EQ(sine.size(), 16u);
    // The second half of the wave is negative and is clamped to 0. At i = 8 the argument is 8 / 15
    // * 6.28 = 3.35, whose sine is about -0.21, so the expected y is 0.
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(sine[i].x, i / 15.0, 1e-12);
        EXPECT_NEAR(sine[i].y, std::max(0.0, std::sin(i / 15.0 * 6.28)), 1e-12);
    }
}

// The callback in `other` runs inside OnExpression while the box is open, so the counts it takes
// show the envelope changing live and not after Ok. The flat curve of two points is there to show
// that opening the box leaves it alone.
TEST_F(EnvelopeToolsTest, TheBoxRebuildsLiveKeepsTheLastGoodFormulaAndHasNoCancel) {
    SetPoints({{0, 0.5}, {1, 0.5}});
    auto menu = Menu();
    int32_t menuChanges = 0;
    struct Counter : YEventReceiver {
        int32_t* n;
        void On(YEventArgs24&) { ++*n; }
    } counter;
    counter.n = &menuChanges;
    menu->OnChange.Connect(&counter, &Counter::On);
    std::vector<size_t> counts;
    other = [&](YControl& w, dialogtest::WindowId) {
        auto* box = dynamic_cast<ExpressionBox*>(&w);
        // A failed assertion leaves only this callback. The counts then stay empty and the
        // comparison after the box has closed fails too.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Name(), YString("GraphExpression"));
        EXPECT_EQ(box->GetCaption(), YString("Expression evaluator"));
        EXPECT_EQ(box->CancelButton(), nullptr);
        EXPECT_EQ(box->count.Get(), 16);
        EXPECT_EQ(Current().size(), 2u);  // opening changes nothing
        auto type = [&](const char* text) {
            box->Editor()->SetText(YString(text));
            box->Editor()->ExecuteOnChange();  // as typing does
        };
        type("x");
        counts.push_back(Env().Count());
        type("x+sin(");  // incomplete: the curve stays
        counts.push_back(Env().Count());
        // A valid formula goes back in before the count changes, because a rebuild from the
        // incomplete one would keep the old 16 points.
        type("x");
        // The value is set before the change event is raised, since the rebuild started by the
        // event has to find 40 already in place.
        box->count.SetFromText(YString("40"));
        box->countKnob->ExecuteOnChange();
        counts.push_back(Env().Count());
    };
    menu->OnExpression(click);
    // The menu's change events wait in the queue, so they must be run before menuChanges is
    // checked.
    GlobalEventQueue().ExecutePending();
    // The middle 16 comes from the incomplete formula: the points of the first "x" are still
    // there.
    EXPECT_EQ(counts, (std::vector<size_t>{16, 16, 40}));
    ASSERT_EQ(Env().Count(), 40);
    // The last of the 40 points lies at x = 1, where the formula "x" gives 1.
    EXPECT_NEAR(Env().Point(39).Y, 1.0, 1e-12);
    EXPECT_GE(listener.envelopeChanges, 2);
    EXPECT_TRUE(listener.lockFree);
    EXPECT_EQ(listener.lastIndex, -1);
    EXPECT_GE(menuChanges, 1);  // text changes queue the menu's change event
    EXPECT_TRUE(boxes.empty());
}

// ---- CSV ----

TEST(EnvelopeCsvTest, ReadsEachLineByItsFirstSeparator) {
    // A semicolon or tab splits a line even after an earlier comma, so "0,5;0,25" reads as 0.5 and
    // 0.25. With commas alone the first one splits and a later one is a decimal mark: "1,5,2"
    // gives 1 and 5.2, which needs the limit of 10 to escape clamping. A line without a separator
    // is skipped, text that is no number reads as 0, and values outside the range, infinities
    // included, go to the nearest limit.
    struct Case {
        const char* text;
        double maxX, maxY;
        Points want;
    } cases[] = {
        {"0,5;0,25", 1, 1, {{0.5, 0.25}}},
        {"0.5,0.25", 1, 1, {{0.5, 0.25}}},
        {"1,5,2", 10, 10, {{1, 5.2}}},
        {"x;y", 1, 1, {{0, 0}}},
        {"2;-3", 1, 1, {{1, 0}}},
        {"0.5", 1, 1, {}},
        {"", 1, 1, {}},
        {"\n\n", 1, 1, {}},
        {"0.1\t0.2", 1, 1, {{0.1, 0.2}}},
        {"nan;inf\r\n-inf;1e999", 1, 1, {{0, 1}, {0, 1}}},
        {"0.25;0.5\r\n0.75;1\r\n", 1, 1, {{0.25, 0.5}, {0.75, 1}}},
        {"0.3;0.4", 1, 1, {{0.3, 0.4}}},  // no final line end
        {" +0.5; 1e-1 junk", 1, 1, {{0.5, 0.1}}},
        {"+-1;-0x1p-2", 1, 1, {{0, 0}}},
        {"0x1p-2;1e-999", 1, 1, {{0.25, 0}}},
        {"0,00000000000000000000000000000000000000000000000000000001;.5", 1, 1, {{1e-56, 0.5}}},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        stream.Write(c.text, static_cast<int64_t>(std::strlen(c.text)));
        // Back to the start, because writing left the position behind the last byte and the reader
        // would find nothing.
        stream.Seek(0, 0);
        std::vector<EnvelopeToolPoint> points;
        ReadEnvelopeCsv(stream, 0, c.maxX, 0, c.maxY, points);
        ExpectPoints(ToPairs(points), c.want, c.text);
    }
}

TEST_F(EnvelopeToolsTest, ExportWritesEveryPointWithSixDecimalsAndCrlf) {
    // Lowered so that the negative values of the second export lie inside the envelope's range.
    Env().MinY = -1;
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    auto menu = Menu();
    // Typed without an extension; the file is expected as out.csv.
    fileName = "out";
    menu->OnExportCsv(click);
    EXPECT_EQ(fileWindows, (std::vector<std::string>{"File_ImportCSV: Export a CSV file: CSV files (csv)"}));
    EXPECT_EQ(ReadFile(folder / "out.csv"), "0.000000;0.000000\r\n0.500000;1.000000\r\n1.000000;0.000000\r\n");
    // The first y rounds to zero at six decimals and must be written without a minus sign. The
    // second export also replaces the file of the first.
    SetPoints({{0, -0.0000004}, {1, -0.25}});
    menu->OnExportCsv(click);
    EXPECT_EQ(ReadFile(folder / "out.csv"), "0.000000;0.000000\r\n1.000000;-0.250000\r\n");
    EXPECT_TRUE(boxes.empty());
    fileName.clear();  // cancelled: nothing written
    menu->OnExportCsv(click);
    EXPECT_EQ(ReadFile(folder / "out.csv"), "0.000000;0.000000\r\n1.000000;-0.250000\r\n");
}

TEST_F(EnvelopeToolsTest, AFailedExportLeavesNoPartialFileAndKeepsTheOldOne) {
    SetPoints({{0, 0}, {1, 1}});
    auto menu = Menu();
    fs::create_directory(folder / "taken.csv");  // a folder where the file should go
    fileName = "taken";
    menu->OnExportCsv(click);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 matches at the start only, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("taken.csv"), std::string::npos) << boxes[0];
    // The failed export must also clear away any .tmp file it made on the way.
    for (const auto& entry : fs::directory_iterator(folder)) EXPECT_NE(entry.path().extension(), ".tmp");
    EXPECT_TRUE(fs::is_directory(folder / "taken.csv"));

    if (geteuid() == 0) return;  // a read-only folder does not stop root
    WriteFile(folder / "old.csv", "old");
    // Without write permission the folder takes no new entries, yet old.csv itself could still be
    // opened for writing. The export must fail all the same and leave the old content, so it may
    // not write into the existing file directly.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    fileName = "old";
    menu->OnExportCsv(click);
    // Restored before the checks, because the temp folder cannot be emptied without write
    // permission.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(ReadFile(folder / "old.csv"), "old");
}

TEST_F(EnvelopeToolsTest, ImportReplacesOrMergesOnceAndReportsTheCount) {
    SetPoints({{0.1, 0.1}, {0.9, 0.9}});
    auto menu = Menu();
    // The middle line has no separator and is skipped, which is why the box reports 2 points for 3
    // lines. The last line mixes a decimal comma with a semicolon: 0,75;1 is x 0.75 and y 1.
    WriteFile(folder / "in.csv", "0.5;0.25\r\nheader only\r\n0,75;1\r\n");
    fileName = "in.csv";
    menu->OnImportCsv(click);
    EXPECT_EQ(fileWindows, (std::vector<std::string>{"File_ImportCSV: Import a CSV file: CSV files (csv;txt)"}));
    EXPECT_EQ(replaceStates, std::vector<int32_t>{1});
    ExpectPoints(Current(), {{0.5, 0.25}, {0.75, 1}}, "replace");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Information: 2 points have been imported."}));
    // Both points arrive in one edit, so listeners hear of the import once and not once per point.
    EXPECT_EQ(listener.envelopeChanges, 1);
    EXPECT_TRUE(listener.lockFree);

    // Replace switched off: merged in x order.
    SetPoints({{0.1, 0.1}, {0.9, 0.9}});
    // replaceBox is read when the callback runs; Answer has pointed it at the open window's box by
    // then.
    beforeOk = [&](FileSelectionWindow&) { replaceBox->SetChecked(YCell::Given(0)); };
    menu->OnImportCsv(click);
    ExpectPoints(Current(), {{0.1, 0.1}, {0.5, 0.25}, {0.75, 1}, {0.9, 0.9}}, "merge");

    // An empty file with Replace on.
    beforeOk = nullptr;
    WriteFile(folder / "empty.csv", "");
    fileName = "empty.csv";
    boxes.clear();
    menu->OnImportCsv(click);
    EXPECT_EQ(replaceStates, (std::vector<int32_t>{1, 1, 1}));  // checked again at every import
    EXPECT_TRUE(Current().empty());
    // An empty file counts as a successful import of nothing, so it raises the information box and
    // not an error.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Information: 0 points have been imported."}));
}

TEST_F(EnvelopeToolsTest, AnImportThatCannotReadChangesNothing) {
    SetPoints({{0.1, 0.1}, {0.9, 0.9}});
    auto menu = Menu();
    WriteFile(folder / "gone.csv", "0.5;0.5\n");
    fileName = "gone.csv";
    // The file exists while the window selects it and is gone when the import opens it, so the
    // failure happens in the reading and not in the selection.
    beforeOk = [&](FileSelectionWindow&) { fs::remove(folder / "gone.csv"); };
    menu->OnImportCsv(click);
    ExpectPoints(Current(), {{0.1, 0.1}, {0.9, 0.9}}, "unchanged");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u) << boxes[0];
    EXPECT_EQ(listener.envelopeChanges, 0);
    fileName.clear();  // cancelled
    menu->OnImportCsv(click);
    EXPECT_EQ(Current().size(), 2u);
}

// ---- Sample level analyser ----

TEST(SampleLevelTest, BlocksAndPointsOfTheWorkedExamples) {
    // A block is the rate times the detail, rounded down but at least one frame: 44100 * 0.0001 =
    // 4.41 gives 4, and 4000 * 0.0001 = 0.4 gives 1. Points start at each block and must stay
    // below x = 1. With 400 frames and blocks of 1, frame 399 would land on x = 1, so 399 points
    // remain; 4410 frames in blocks of 4 end at frame 4408 and give 1103.
    struct Case {
        const char* label;
        double rate;
        int32_t frames;
        double start, end, detail;
        int64_t block;
        size_t points;
    } cases[] = {
        {"48 kHz, 0.01 s", 48000, 48000, 0, 1, 0.01, 480, 100},
        {"44.1 kHz, 0.01 s", 44100, 44100, 0, 1, 0.01, 441, 100},
        {"44.1 kHz, 0.0001 s", 44100, 4410, 0, 1, 0.0001, 4, 1103},
        {"4 kHz, 0.0001 s: one frame", 4000, 400, 0, 1, 0.0001, 1, 399},
        {"3 s read over the first", 1000, 3000, 0, 1, 0.01, 10, 100},
    };
    for (const Case& c : cases) {
        audio::AudioSample s;
        FillMono(s, std::vector<float>(static_cast<size_t>(c.frames), 0.5f), c.rate);
        SampleLevelResult r;
        ASSERT_TRUE(AnalyseSampleLevel(s, c.start, c.end, c.detail, 0, 1, 0, 1, r)) << c.label;
        EXPECT_EQ(r.blockFrames, c.block) << c.label;
        EXPECT_EQ(r.points.size(), c.points) << c.label;
        EXPECT_LT(r.points.back().x, 1.0) << c.label;
    }
    // 48 kHz over one second: x = p / 47999 for p = 0, 480, ... 47520.
    audio::AudioSample one;
    // The peaks repeat 0.25, 0.5, 0.75 and 1 from block to block, so a shifted block would show as
    // a wrong y.
    FillMono(one, Blocks(48000, 480, [](int32_t b) { return (b % 4 + 1) / 4.0f; }), 48000);
    SampleLevelResult r;
    ASSERT_TRUE(AnalyseSampleLevel(one, 0, 1, 0.01, 0, 1, 0, 1, r));
    EXPECT_NEAR(r.points[99].x, 47520.0 / 47999.0, 1e-12);
    EXPECT_NEAR(r.points[0].y, 0.25, 1e-6);
    EXPECT_NEAR(r.points[3].y, 1.0, 1e-6);  // the loudest block reaches the top

    // Start 0.25 s, end 0.5 s, detail 0.05 s: five blocks at 0, 0.2, ... 0.8 of the span (x 2..4).
    ASSERT_TRUE(AnalyseSampleLevel(one, 0.25, 0.5, 0.05, 2, 4, -1, 1, r));
    // 48000 * 0.05 = 2400 frames. The span of 0.25 s ends inside the sample and counts its full
    // 12000 frames, so block 1 lies at 2400 / 12000 = 0.2 of the way, which is x = 2 + 0.2 * 2 =
    // 2.4.
    EXPECT_EQ(r.blockFrames, 2400);
    ASSERT_EQ(r.points.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(r.points[i].x, 2 + 0.4 * i, 1e-12);

    // Silence sits at the bottom.
    audio::AudioSample quiet;
    FillMono(quiet, std::vector<float>(1000, 0.0f), 1000);
    ASSERT_TRUE(AnalyseSampleLevel(quiet, 0, 1, 0.1, 0, 1, -2, 1, r));
    for (const EnvelopeToolPoint& p : r.points) EXPECT_EQ(p.y, -2.0);

    // Nothing to analyse: end not after start, no usable rate, no frames.
    EXPECT_FALSE(AnalyseSampleLevel(one, 0.5, 0.5, 0.01, 0, 1, 0, 1, r));
    EXPECT_FALSE(AnalyseSampleLevel(one, 0.6, 0.2, 0.01, 0, 1, 0, 1, r));
    audio::AudioSample noRate;
    FillMono(noRate, std::vector<float>(100, 0.5f), 0);
    EXPECT_FALSE(AnalyseSampleLevel(noRate, 0, 1, 0.01, 0, 1, 0, 1, r));
    audio::AudioSample empty;
    EXPECT_FALSE(AnalyseSampleLevel(empty, 0, 1, 0.01, 0, 1, 0, 1, r));
}

TEST_F(EnvelopeToolsTest, TheAnalyserLoadsAFileAndFollowsItsMarksAndKnob) {
    // Stereo at 1 kHz for 2 s: the first channel rises block by block, the second is loud.
    const auto first = Blocks(2000, 10, [](int32_t b) { return b < 100 ? (b + 1) / 100.0f : 0.5f; });
    // Constant and louder than most of the first channel, so the rising values checked below would
    // be off if this channel were mixed in.
    const auto second = std::vector<float>(2000, 0.9f);
    WriteFile(folder / "tone.wav", Wav({first, second}, 1000));
    WriteFile(folder / "zero.wav", Wav({first}, 0));
    SetPoints({{0, 0.5}, {1, 0.5}});
    auto menu = Menu();
    // Built directly and not through the menu, so no modal loop runs for it and the test calls its
    // handlers by hand.
    SampleLevelAnalyzer analyser(menu.get(), graph);
    EXPECT_EQ(analyser.Name(), YString("SampleLevelAnalyzer"));
    EXPECT_EQ(analyser.GetCaption(), YString("Convert audio level into graph"));
    ASSERT_NE(analyser.editor, nullptr);
    EXPECT_EQ(analyser.editor->Name(), YString("Sample"));
    EXPECT_FALSE(analyser.editor->IsVisible());
    EXPECT_EQ(analyser.editor->minClientSizeX, 250);
    EXPECT_EQ(analyser.editor->minClientSizeY, 150);
    EXPECT_EQ(analyser.startMark.name, YString("Start"));
    EXPECT_EQ(analyser.endMark.labelSide, 255);
    EXPECT_DOUBLE_EQ(analyser.detail.Get(), 0.01);

    // Without a sample the knob and the marks change nothing.
    YEventArgs24 change;
    analyser.OnSettingChanged(change);
    EXPECT_EQ(Current().size(), 2u);

    fileName = "tone.wav";
    // The file window opens and is answered inside this call; on return the file is loaded and the
    // envelope already rebuilt.
    analyser.OnLoadFile(click);
    ASSERT_EQ(fileWindows.size(), 1u);
    EXPECT_EQ(fileWindows[0].rfind("File_SampleLevelAnalyzerLoad: Convert audio level into graph: ", 0), 0u)
        << fileWindows[0];
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(analyser.editor->IsVisible());
    EXPECT_DOUBLE_EQ(analyser.editor->rangeMaxX, 2.0);
    EXPECT_DOUBLE_EQ(analyser.endMark.range.xMaximum, 2.0);
    // The first second of the first channel, in blocks of 10 frames.
    ASSERT_EQ(Env().Count(), 100);
    // Block 49 starts at frame 490, so x = 0.49, and holds the peak 0.5. The tolerance of 2e-4
    // leaves room for the 16-bit rounding of the file, whose steps are about 3e-5.
    for (int32_t i : {0, 49, 99}) {
        EXPECT_NEAR(P(i).X, i / 100.0, 1e-12);
        EXPECT_NEAR(P(i).Y, (i + 1) / 100.0, 2e-4);
    }
    const int32_t afterLoad = listener.envelopeChanges;
    EXPECT_GE(afterLoad, 1);
    EXPECT_TRUE(listener.lockFree);

    // Blocks of 0.1 s are 100 frames at 1 kHz, so the second between the marks gives 10 points.
    analyser.detail.SetFromText(YString("0.1"));
    analyser.OnSettingChanged(change);
    EXPECT_EQ(Env().Count(), 10);

    // End dragged before Start: the points stay.
    analyser.start = 0.5;
    analyser.end = 0.2;
    analyser.OnSettingChanged(change);
    EXPECT_EQ(Env().Count(), 10);
    // A rebuild could give 10 points again and the count would not show it, so the change events
    // are compared over a second call.
    const int32_t beforeBadMarks = listener.envelopeChanges;
    analyser.OnSettingChanged(change);
    EXPECT_EQ(listener.envelopeChanges, beforeBadMarks);

    // A cancelled load leaves no sample; the envelope keeps the last analysis.
    fileName.clear();
    analyser.OnLoadFile(click);
    EXPECT_EQ(analyser.sample.Frames(), 0);
    EXPECT_EQ(Env().Count(), 10);

    // A file whose rate is 0 is refused with a message (here by the reader itself).
    analyser.start = 0;
    // The marks are made valid again, so that the unchanged points further down come from the
    // refused file and not from an end before the start.
    analyser.end = 1;
    fileName = "zero.wav";
    analyser.OnLoadFile(click);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u) << boxes[0];
    EXPECT_EQ(analyser.sample.Frames(), 0);
    EXPECT_EQ(Env().Count(), 10);
}

TEST_F(EnvelopeToolsTest, TheMenuOpensTheAnalyserAndTheBox) {
    auto menu = Menu();
    std::vector<std::string> opened;
    // Records the name only; Answer closes the window afterwards. Each handler returns once its
    // window is closed, so the names appear in the order of the calls.
    other = [&](YControl& w, dialogtest::WindowId) { opened.push_back(ToNative(w.Name())); };
    menu->OnAnalyseAudio(click);
    menu->OnExpression(click);
    EXPECT_EQ(opened, (std::vector<std::string>{"SampleLevelAnalyzer", "GraphExpression"}));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace veltrane::editors
