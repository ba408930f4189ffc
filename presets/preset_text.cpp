/*
 * Draws random preset names from word lists and takes authors and plain text out of preset texts.
 * A name is built from the top down: RandomPresetName asks DrawRandomWord for two words, which
 * opens a list, steps the shared random generator and leaves the choice of the line to
 * DrawWordFromStream. A failure at any of these levels travels up as a YException and turns the
 * name into the current date and time.
 */
#include "presets/preset_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/exception.h"
#include "core/random.h"
#include "core/base/format.h"
#include "core/time/date_time.h"
#include "io/streams/file_stream.h"
#include "xml/module/module.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline presets {

namespace {

[[noreturn]] void ThrowNoLine() { throw YException("Could not load a line from stream.", YException::kIo); }

// The end of the line that starts at `from` (its line feed, or `size`), or -1 when no line feed
// comes within `size`.
int64_t LineFeedAt(const char* bytes, int64_t from, int64_t size) {
    const void* found = std::memchr(bytes + from, '\n', static_cast<size_t>(size - from));
    return found ? static_cast<const char*>(found) - bytes : -1;
}

}  // namespace

// With the 11 bytes "one\ntwo\nred", position 5 reads "wo\nred", skips to the line feed at 2 and
// returns "red"; position 12 wraps to 1 and returns "two"; position 9 reads "ed", finds no line
// feed and throws.
YString DrawWordFromStream(YStream& stream, uint64_t position) {
    const int64_t size = stream.GetSize();
    if (size <= 0) ThrowNoLine();
    if (position >= static_cast<uint64_t>(size)) position %= static_cast<uint64_t>(size);
    stream.Seek(static_cast<int64_t>(position), 0);
    // The rest of the drawn line and the next one, each at most one line long: the read is bounded
    // whatever the file holds.
    std::vector<char> window(static_cast<size_t>(2 * kMaxWordListLine + 2));
    int64_t filled = 0;
    // A single Read may deliver less than asked, so it is repeated until the window is full or
    // nothing more comes.
    while (filled < static_cast<int64_t>(window.size())) {
        const int64_t got = stream.Read(window.data() + filled, static_cast<int64_t>(window.size()) - filled);
        if (got <= 0) break;
        filled += got;
    }
    const bool atEnd = static_cast<int64_t>(position) + filled >= size;
    // The extra byte is for the line feed: a line of exactly kMaxWordListLine bytes still passes.
    const int64_t firstEnd = LineFeedAt(window.data(), 0, std::min(filled, kMaxWordListLine + 1));
    if (firstEnd < 0) ThrowNoLine();
    const int64_t start = firstEnd + 1;
    if (start >= filled) ThrowNoLine();
    int64_t end = LineFeedAt(window.data(), start, std::min(filled, start + kMaxWordListLine + 1));
    if (end < 0) {
        // A last line may lack its line feed, but only if the bytes read reach the stream's end;
        // otherwise a read that stopped early would return a cut word.
        if (!atEnd || filled - start > kMaxWordListLine) ThrowNoLine();
        end = filled;
    }
    std::string line;
    // Carriage returns of two-byte line ends are dropped, and so are zero bytes, since the first
    // of them would end the text at c_str().
    for (int64_t i = start; i < end; ++i)
        if (window[static_cast<size_t>(i)] != '\r' && window[static_cast<size_t>(i)] != '\0')
            line.push_back(window[static_cast<size_t>(i)]);
    YString word;
    word.AssignUtf8(line.c_str());
    word.TrimLeft();
    word.TrimRight();
    return word;
}

YString DrawRandomWord(int32_t listNumber) {
    const YString path = YModule::GetDataPath_File_User(YFormat("WORDLIST{0}.txt").AddInt(listNumber).text, true);
    YFileStream file(path, YFileStream::kRead);
    // Tested before the generator is stepped, so an empty list leaves the random state as it was.
    if (file.GetSize() <= 0) ThrowNoLine();
    NextRandom32();
    return DrawWordFromStream(file, GetRandomState() >> 16);
}

YString RandomPresetName() {
    YString name;
    try {
        // Both draws use the one generator, so exchanging these two lines would give other names
        // from the same random state.
        const YString second = DrawRandomWord(2);
        const YString first = DrawRandomWord(1);
        name = first;
        name.Append(YString(" "));
        name.Append(second);
    } catch (const YException&) {
        return YDateTime::Now().ToString();
    }
    name.MakeLowerAscii();
    if (name.Length() > 0 && name[0] >= u'a' && name[0] <= u'z') {
        const char16_t upper = static_cast<char16_t>(name[0] - u'a' + u'A');
        name.ReplaceRange(0, 1, YString(&upper, 1));
    }
    return name;
}

// In "Author: Abc\nBass" the marker is at 0, the name starts at 8 and the scan stops at 11, which
// gives "Abc". The marker counts wherever it stands in the text, not just at the start of a line.
YString PresetAuthor(const YString& info) {
    const YString marker("Author: ");
    const int32_t at = info.Find(marker, 0);
    if (at < 0) return YString();
    const int32_t start = at + marker.Length();
    int32_t end = start;
    while (end < info.Length() && info[end] != u'\n' && info[end] != u'\r') ++end;
    return info.Substring(start, end - start);
}

void CountAuthor(AuthorCountMap& counts, const YString& author) {
    if (int64_t* count = counts.Contains(author) ? counts.FindValue(author) : nullptr) {
        ++*count;
        return;
    }
    counts.Insert(author, 1);
}

// The order of the steps matters: line-break tags must be replaced before the general tag removal
// would delete them, and entities are decoded after it, so that "&lt;A&gt;" ends as the visible
// text "<A>" and is not taken for a tag.
void HtmlToPlainText(YString& text) {
    const YString lineFeed("\n");
    for (const char* tag : {"<br />", "<br/>", "<br>"}) {
        const YString pattern(tag);
        for (int32_t at = text.FindNoCase(pattern, 0); at >= 0; at = text.FindNoCase(pattern, at + 1))
            text.ReplaceRange(at, pattern.Length(), lineFeed);
    }
    const YString open("<"), close(">");
    // The position stays after a deletion, because the following text has moved up to it; in
    // "<b><i>" the second tag is found there.
    for (int32_t at = 0;;) {
        at = text.Find(open, at);
        if (at < 0) break;
        const int32_t end = text.Find(close, at + 1);
        if (end < 0) break;
        text.Delete(at, end - at + 1);
    }
    for (int32_t at = text.Find(close, 0); at >= 0; at = text.Find(close, at)) text.Delete(at, 1);
    static const YXmlEntityTable entities;
    text = entities.Decode(text);
    const YString nbsp("&nbsp;"), blank(" ");
    for (int32_t at = text.FindNoCase(nbsp, 0); at >= 0; at = text.FindNoCase(nbsp, at + 1))
        text.ReplaceRange(at, nbsp.Length(), blank);
}

}  // namespace veltrane::inline presets
