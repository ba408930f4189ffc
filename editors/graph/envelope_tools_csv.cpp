/*
 * Moves envelope points to and from text files with one point per line. On import the file is
 * loaded into memory, its lines are parsed into a plain list clamped to the envelope's ranges, and
 * only that finished list goes to SetEnvelopePoints. On export the points are copied under a
 * shared lock and written afterwards. The two menu handlers wrap this in a file window and turn a
 * YException into an error box.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/envelope/envelope.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/base/lock.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/envelope_graph_menu.h"
#include "editors/graph/envelope_tools.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"

namespace veltrane::editors {

namespace {

constexpr int32_t kCsvSelectorOptions = 62;
constexpr const char* kWindowName = "ImportCSV";

// Without a file selector the folder is empty and the window's file name is joined to that.
YString ChosenPath(const FileSelectionWindow& window) {
    const YString folder = window.fileSelector != nullptr ? window.fileSelector->CurrentDirectory() : YString();
    return JoinPath(folder, window.GetFileName());
}

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

/// The number a part of the line starts with, as YString::ToDouble reads it (',' is the decimal
/// point; leading blanks and a '+' are skipped; text without a number reads 0); a NaN reads 0.
/// Plain decimals are read in place; hexadecimal, out-of-range and very long texts go through
/// ToDouble itself.
double NumberIn(const YString& line, int32_t start, int32_t end) {
    const char16_t* units = line.Units();
    int32_t i = start;
    while (i < end && IsBlank(units[i])) ++i;
    const bool plus = i < end && units[i] == u'+';
    if (plus) ++i;  // from_chars takes no '+'
    // from_chars would accept the minus in "+-5", so a second sign is caught here and the text
    // reads 0.
    if (plus && i < end && (units[i] == u'-' || units[i] == u'+')) return 0.0;
    char digits[48];
    // An empty part gives n = 0; from_chars then reports an invalid argument and the result is 0.
    const int32_t n = std::min(end - i, static_cast<int32_t>(sizeof digits));
    for (int32_t k = 0; k < n; ++k) {
        const char16_t c = units[i + k];
        // Units beyond ASCII become a character that no number contains. Plain narrowing would
        // turn U+0131 into the digit 1. Every comma becomes a point, so "1,234,5" reads as 1.234,
        // parsing stopping at the second point.
        digits[k] = c == u',' ? '.' : c < 128 ? static_cast<char>(c) : '\x7f';
    }
    const int32_t lead = n > 0 && digits[0] == '-' ? 1 : 0;
    const bool hex = n >= lead + 2 && digits[lead] == '0' && (digits[lead + 1] == 'x' || digits[lead + 1] == 'X');
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(digits, digits + n, value);
    // The fallback takes the original range, including blanks and sign, not the shortened copy in
    // digits.
    if (hex || end - i > n || read.ec == std::errc::result_out_of_range)
        value = line.Substring(start, end - start).ToDouble();
    else if (read.ec != std::errc()) value = 0.0;
    // A NaN that got past this would come out of the caller's clamp as the upper bound.
    return std::isnan(value) ? 0.0 : value;
}

// Searches the whole line for one separator before trying the next, so a semicolon wins even
// behind commas: "1,5;2,25" splits into 1.5 and 2.25, while "1,5" splits into 1 and 5. Returns -1
// when there is none.
int32_t FindSeparator(const YString& line) {
    const char16_t* units = line.Units();
    const int32_t n = line.Length();
    for (const char16_t separator : {u';', u',', u'\t'}) {
        const char16_t* found = std::find(units, units + n, separator);
        if (found != units + n) return static_cast<int32_t>(found - units);
    }
    return -1;
}

/// The whole file into memory: a read error surfaces before any point changes.
void ReadWholeFile(const YString& path, YMemoryStream& bytes) {
    YFileStream file(path, YFileStream::kRead);
    const int64_t size = file.GetSize();
    bytes.SetSize(size);
    int64_t got = 0;
    // A read may deliver less than asked for, so it repeats until the size is reached or nothing
    // more comes; the buffer is then cut to the bytes received.
    while (got < size) {
        const int64_t n = file.Read(bytes.Data() + got, size - got);
        if (n <= 0) break;
        got += n;
    }
    bytes.SetSize(got);
    bytes.Seek(0, 0);
}

}  // namespace

// Appends to points without clearing them. A heading such as "x;y" has a separator, so it also
// yields a point, 0 and 0 before clamping.
void ReadEnvelopeCsv(YStream& stream, double minX, double maxX, double minY, double maxY,
                     std::vector<EnvelopeToolPoint>& points) {
    YString line;
    while (YStream::TryReadLineText(stream, line, false)) {
        const int32_t separator = FindSeparator(line);
        if (separator < 0) continue;
        const double x = NumberIn(line, 0, separator);
        const double y = NumberIn(line, separator + 1, line.Length());
        // With both ranges 0 to 1, the line "1,5;-2" becomes the point (1, 0). An infinite value
        // ends at the nearest bound.
        points.push_back({std::max(minX, std::min(maxX, x)), std::max(minY, std::min(maxY, y))});
    }
}

void WriteEnvelopeCsv(YStream& stream, audio::YEnvelope& envelope) {
    // Copying the coordinates keeps the lock short: evaluating threads do not wait for the stream.
    std::vector<EnvelopeToolPoint> points;
    {
        ScopedLock hold(envelope.Lock, true, false);
        points.reserve(static_cast<size_t>(envelope.Count()));
        for (const audio::EnvelopePoint* p : envelope.Points) points.push_back({p->X, p->Y});
    }
    for (const EnvelopeToolPoint& p : points)
        stream.WriteLine(YFormat("{0.6};{1.6}").AddDouble(p.x).AddDouble(p.y).text, false);
}

// The count returned is that of the points read, not of the envelope's total, and is 0 without an
// envelope. A file with no usable line gives an empty list, which with replace still removes the
// old points.
int64_t ImportEnvelopeCsvFile(YEnvelopeGraph& graph, const YString& path, bool replace) {
    audio::YEnvelope* envelope = graph.Envelope();
    if (envelope == nullptr) return 0;
    double minX, maxX, minY, maxY;
    {
        // This shared hold ends before the file is read and before SetEnvelopePoints asks for the
        // same lock exclusively.
        ScopedLock hold(graph.GetLock(), true, false);
        minX = envelope->MinX, maxX = envelope->MaxX, minY = envelope->MinY, maxY = envelope->MaxY;
    }
    std::vector<EnvelopeToolPoint> points;
    {
        YMemoryStream bytes;
        ReadWholeFile(path, bytes);
        ReadEnvelopeCsv(bytes, minX, maxX, minY, maxY, points);
    }
    SetEnvelopePoints(graph, points, replace);
    return static_cast<int64_t>(points.size());
}

void ExportEnvelopeCsv(YEnvelopeGraphMenu& menu) {
    try {
        FileTypeFilterList filters;
        filters.Add(YString("CSV files"), YString("csv"));
        FileSelectionWindow window(&menu, YString(kWindowName), FileSelectionWindow::kSaveMode,
                                   YString("Export a CSV file"), &filters, YString(), kCsvSelectorOptions);
        // Cancelling, or having no envelope, returns before the writer exists, so no file is
        // touched.
        if (window.RunModal() != 1) return;
        audio::YEnvelope* envelope = menu.Graph->Envelope();
        if (envelope == nullptr) return;
        // Whole or nothing: an old file stays as it was when anything fails.
        YWholeFileWriter writer(ChosenPath(window));
        WriteEnvelopeCsv(writer.Stream(), *envelope);
        writer.Commit();
    } catch (const YException& e) {
        ShowErrorMessage(&menu, e.Message());
    }
}

void ImportEnvelopeCsv(YEnvelopeGraphMenu& menu) {
    try {
        FileTypeFilterList filters;
        filters.Add(YString("CSV files"), YString("csv;txt"));
        FileSelectionWindow window(&menu, YString(kWindowName), 0, YString("Import a CSV file"), &filters, YString(),
                                   kCsvSelectorOptions);
        // The linked check box changes this variable directly, so it holds the user's choice once
        // the window closes. Without a custom panel it stays 1 and the import replaces.
        uint8_t replace = 1;
        if (window.customPanel != nullptr) {
            auto* box = new YCheckBox(window.customPanel, YString("Replace"),
                                      YCaptionRef(YString("Replace existing points"), 24), YCell::Linked(&replace));
            box->SetHelp(
                YString("<name>Replace existing points</name> option makes the import replace the existing "
                        "points. If you switch this off, the new points will be added to the current set of "
                        "points."));
            box->enableSaveState = false;  // checked again at every import, whatever the window remembers
            AppendLayout<YSideLayout>(*window.customPanel, YSideLayout::kTop).AddControl(*box);
        }
        if (window.RunModal() != 1) return;
        const int64_t count = ImportEnvelopeCsvFile(*menu.Graph, ChosenPath(window), replace != 0);
        ShowInformation(&menu, YFormat("{0} points have been imported.").AddInt(count).text);
    } catch (const YException& e) {
        ShowErrorMessage(&menu, e.Message());
    }
}

}  // namespace veltrane::editors
