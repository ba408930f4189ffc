/*
 * Submits an optional preset to the exchange server and adds the presets of the server's answer to
 * the manager's tree. OnlineExchange drives the run: it asks the user, turns a marked copy into
 * hexadecimal text, posts it as a form and requires "ok" as the first line of the answer.
 * ReadExchangeAnswer then decodes the other lines, one preset each, and appends the new ones to a
 * folder. That folder's "Timestamp" links the runs, since presets stamped no later than the
 * previous exchange are skipped.
 */
#include "presets/preset_exchange.h"

#include <memory>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "gui/dialogs/message_box.h"
#include "gui/dialogs/progress_window.h"
#include "gui/markup/stml_document.h"
#include "io/files/file.h"
#include "io/net/server_address.h"
#include "io/streams/file_stream.h"
#include "io/streams/hex_text_stream.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_manager.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace veltrane::inline presets {

const char* const kPresetExchangePath = "/yonlinepresetexchangev11.php";
const char* const kHiddenEMailMark = "(address not logged)";

namespace {

YHashedName AttributeName(const char* name) { return YHashedName::FromLiteral(name); }

// One line of the answer: [begin, end) without the line break and the blanks around it.
struct LineSpan {
    int64_t begin = 0;
    int64_t end = 0;
};

// Covers the control characters too, so the '\r' of a "\r\n" break is trimmed. Bytes from 128 up
// are unsigned here and never count as blank.
bool IsBlank(uint8_t c) { return c <= 32; }

// The line that starts at `position`; `position` moves past its line break.
LineSpan NextLine(const uint8_t* data, int64_t size, int64_t& position) {
    // For the five bytes " ok\r\n" at position 0, end stops at 4 and position becomes 5; trimming
    // then leaves the span 1 to 3, "ok". A last line without a break sets position to size, which
    // ends the caller's loop.
    LineSpan line{position, position};
    while (line.end < size && data[line.end] != '\n') ++line.end;
    position = line.end < size ? line.end + 1 : size;
    while (line.begin < line.end && IsBlank(data[line.begin])) ++line.begin;
    while (line.end > line.begin && IsBlank(data[line.end - 1])) --line.end;
    return line;
}

bool IsOkLine(const uint8_t* data, const LineSpan& line) {
    // Setting bit 0x20 folds the case: 'O' is 0x4F and becomes 0x6F, 'o'. The length must be
    // exactly two, so "ok done" is no match.
    return line.end - line.begin == 2 && (data[line.begin] | 0x20) == 'o' && (data[line.begin + 1] | 0x20) == 'k';
}

YString Latin1(const uint8_t* data, const LineSpan& line) {
    return YString::FromLatin1(
        std::string_view(reinterpret_cast<const char*>(data + line.begin), static_cast<size_t>(line.end - line.begin)));
}

// The preset document of one line, owned by the caller.
YXmlNode* LoadPresetLine(const uint8_t* data, const LineSpan& line) {
    // Counts characters, not bytes, and is checked before the buffer for the decoded bytes is
    // allocated.
    const int64_t digits = line.end - line.begin;
    if (digits > kMaxAnswerPresetLine) {
        YFormat format(YString("A preset of the answer is longer than {0} characters."));
        format.AddInt(kMaxAnswerPresetLine);
        throw YException(format.text, YException::kIo);
    }
    YMemoryStream text;
    text.Attach(const_cast<uint8_t*>(data + line.begin), digits);
    YHexTextStream hex(&text);
    YMemoryStream bytes;
    // Two characters make one byte, so 11 characters get room for 5 bytes.
    bytes.SetSize(digits / 2);
    const int64_t read = hex.Read(bytes.Data(), digits / 2);
    // Cut to what was really decoded, so the loader does not read unfilled buffer space as part of
    // the document.
    bytes.SetSize(read);
    bytes.Seek(0, 0);
    YXmlNode* node = YXmlNode::New();
    try {
        node->Load(bytes);
    } catch (...) {
        // The node comes from New and has no owner yet, so a failed load must delete it before
        // passing the exception on.
        YXmlNode::Delete(node);
        throw;
    }
    return node;
}

}  // namespace

YCaptionRef MarkupCaption(const YString& text) {
    auto document = std::make_shared<StmlDocument>(false);
    try {
        document->Parse(text);
    } catch (const YException& e) {
        ReportSwallowed("MarkupCaption", e);  // the box shows what was parsed before the fault
    }
    return YCaptionRef::FromDocument(std::move(document));
}

YString PresetExchangeAddress() {
    YString address = ServerBaseAddress();
    address.Append(kPresetExchangePath);
    return address;
}

// Produces the same hexadecimal form that LoadPresetLine decodes, held as plain characters for the
// form field, the size check and the log.
std::string PresetExchangeText(const YXmlNode& preset) {
    YMemoryStream memory;
    YHexTextStream hex(&memory);
    preset.Save(hex, true, true);
    return std::string(reinterpret_cast<const char*>(memory.Data()), static_cast<size_t>(memory.GetSize()));
}

std::vector<YFormField> PresetExchangeFields(const YString& presetSetName, const std::string& presetText,
                                             const YString& timestamp, const YString& email) {
    // On a download without a submission presetText is empty, but the "preset" field is still
    // sent.
    return {{YString("id"), presetSetName},
            {YString("cmd"), YString("submit")},
            {YString("preset"), YString::FromLatin1(presetText)},
            {YString("timestamp"), timestamp},
            {YString("email"), email}};
}

void SplitExchangeAddress(const YString& address, YString& host, YString& path) {
    int32_t start = address.Find("://", 0);
    start = start >= 0 ? start + 3 : 0;
    const int32_t slash = address.Find("/", start);
    if (slash < 0) {
        host = address.Substring(start, address.Length());
        path = YString("/");
        return;
    }
    host = address.Substring(start, slash - start);
    path = address.Substring(slash, address.Length());
}

// An empty answer or a blank first line gives an empty text; with size 0 no byte is read.
YString ExchangeAnswerFirstLine(const uint8_t* data, int64_t size) {
    int64_t position = 0;
    return Latin1(data, NextLine(data, size, position));
}

bool ExchangeAnswerAccepted(const uint8_t* data, int64_t size) {
    int64_t position = 0;
    return IsOkLine(data, NextLine(data, size, position));
}

ExchangeAnswerResult ReadExchangeAnswer(const uint8_t* data, int64_t size, const YDateTime& lastExchange, YXmlNode& folder,
                                        YStream* log) {
    ExchangeAnswerResult result;
    int32_t processed = 0;
    int64_t position = 0;
    while (position < size) {
        const LineSpan line = NextLine(data, size, position);
        // Skips "ok" wherever it stands, not only in the first line, so the answer can be passed
        // in whole.
        if (line.begin == line.end || IsOkLine(data, line)) continue;
        // Counts each line that is tried, including failed and old ones. If the second of three
        // presets is old, the log shows the numbers 0 and 2.
        const int32_t number = processed++;
        YXmlNode* preset = nullptr;
        try {
            preset = LoadPresetLine(data, line);
            YString stamp;
            preset->GetAttributeText(stamp, AttributeName("ExchangeIndex"), YString());
            // An equal stamp counts as downloaded. A submitted preset's mark and the folder's
            // "Timestamp" are the same text, so when a later answer returns that preset it is
            // skipped rather than added again.
            if (YDateTime::Compare(YDateTime::Parse(stamp), lastExchange) <= 0) {
                ++result.alreadyDownloaded;
                YXmlNode::Delete(preset);
                continue;
            }
        } catch (const YException& error) {
            // Null when LoadPresetLine threw, which has freed its node already; set when reading
            // or parsing the stamp failed. Either way only this line is lost and the loop goes on.
            if (preset != nullptr) YXmlNode::Delete(preset);
            result.errors.Append(error.Message());
            result.errors.Append("\n");
            continue;
        }
        try {
            if (log != nullptr) {
                // Other submitters' addresses stay out of the log, in the header and in the text.
                YString id;
                preset->GetAttributeText(id, AttributeName("PresetID"), YString());
                YFormat header(YString("PRESET {0}, {1}, src = {2}\n"));
                header.AddInt(number).AddText(id).AddText(YString(kHiddenEMailMark));
                const std::string headerBytes = ToNative(header.text);
                log->Write(headerBytes.data(), static_cast<int64_t>(headerBytes.size()));
                YVariant mark;
                mark.SetText(YString(kHiddenEMailMark));
                YXmlNode logged;
                // The mark goes on a copy, so the preset added to the folder keeps its "EMail"
                // attribute.
                logged.Assign(*preset);
                if (logged.HasAttribute(AttributeName("EMail"))) logged.SetAttribute(AttributeName("EMail"), mark);
                const std::string text = PresetExchangeText(logged) + "\n\n";
                log->Write(text.data(), static_cast<int64_t>(text.size()));
            }
        } catch (...) {
            // A log failure ends the whole reading, unlike a bad line; presets appended earlier
            // stay in the folder.
            YXmlNode::Delete(preset);
            throw;
        }
        preset->RemoveAttribute(AttributeName("Favourite"));
        // From here the folder owns the preset, so nothing below may delete it.
        folder.AppendChild(preset);
        ++result.added;
    }
    return result;
}

// ---- the exchange ----

namespace {

const char* const kRefusal =
    "<l1>You need to select your own new preset to submit via the online preset exchange!</l1><p><p>The selected "
    "preset has already been submitted or hasn't been created by yourself. You cannot submit the same preset more "
    "than once. The success of the online preset exchange program depends on the community being able and willing "
    "to create and share good presets.";
const char* const kQuestion =
    "<l2>You are going to submit the selected preset {0} via the online preset exchange system. Please make sure the "
    "preset follows the rules:</l2><p><p>- The preset needs to be created by yourself. You must not use a commercial "
    "preset you have obtained from some 3rd party for example.<p><p>- The preset must not be a complete garbage. "
    "Please do not submit some random nonsense just to test the feature for example.<p><p>- Please name your preset "
    "well. There may be a pretty large number of presets for some plugins. It is therefore necessary to name them "
    "well enough. The names don't need to make sense for creative causes for example, but names such as 'my preset' "
    "or '123' are generally just wrong.<p><p><l2>Are you sure you want to proceed?";
const char* const kTooLarge =
    "Sorry, your presets exceed the maximum size. Please do not include any audio or other huge data in your "
    "settings.";

YVariant TextValue(const YString& text) {
    YVariant value;
    value.SetText(text);
    return value;
}

// Moves the progress row one step on; throws the cancel.
void Step(YProgressWindow& progress) {
    progress.CheckCancelled();
    progress.AddProgress(1.0, 0, true);
}

// The debug log of this run, when "DEBUG.xml" lies in the user data folder; null otherwise or
// when it cannot be made.
std::unique_ptr<YFileStream> OpenDebugLog() {
    std::unique_ptr<YFileStream> log;
    if (!YFile::Exists(YModule::GetDataPath_File_User(YString("DEBUG.xml"), false))) return log;
    ExceptionGuard("OnlinePresetExchange log open", [&] {
        auto file = std::make_unique<YFileStream>();
        file->Open(YModule::GetDataPath_File_User(YString("OnlinePresetExchangeLog.txt"), false),
                   YFileStream::kWrite | YFileStream::kCreate);
        // Handed over only after Open succeeded, so a failure there leaves the result null and the
        // exchange runs without a log.
        log = std::move(file);
    });
    return log;
}

}  // namespace

// Returns the number of presets added. Zero also stands for a refused preset, a declined question
// and an error reported by the server, each without touching the tree; a null preset means
// download only. An oversized preset, a failed transfer and a cancel throw instead.
int32_t YPresetManager::OnlineExchange(YXmlNode* preset, YControl* control) {
    const YHashedName exchangeIndex = AttributeName("ExchangeIndex");
    if (preset != nullptr) {
        // Submitting sets this attribute and ReadExchangeAnswer leaves it on downloaded presets,
        // so both kinds are refused here.
        if (preset->HasAttribute(exchangeIndex)) {
            ShowErrorMessage(control, MarkupCaption(YString(kRefusal)));
            return 0;
        }
        YString name;
        preset->GetAttributeText(name, AttributeName("name"), YString());
        YFormat question{YString(kQuestion)};
        question.AddText(name);
        if (!AskQuestion(control, MarkupCaption(question.text), true)) return 0;
    }
    // Taken once, before the request, and used for the form, the marks and the folder. A preset
    // stamped while the transfer runs is later than this and therefore still counts as new next
    // time.
    const YString timestamp = YDateTime::NowUtc().ToString();
    const YString& email = exchangeEMail;

    // The marks go on a copy: the preset counts as submitted only once the server took it.
    std::string presetText;
    if (preset != nullptr) {
        YXmlNode submitted;
        submitted.Assign(*preset);
        submitted.SetAttribute(exchangeIndex, TextValue(timestamp));
        submitted.SetAttribute(AttributeName("EMail"), TextValue(email));
        submitted.SetAttribute(AttributeName("PresetID"), TextValue(presetSetName));
        presetText = PresetExchangeText(submitted);
        // Measures the hexadecimal text, at least twice the size of the document, before the
        // progress window opens or the server is contacted.
        if (static_cast<int64_t>(presetText.size()) > kMaxSubmittedPresetText)
            throw YException(YString(kTooLarge), YException::kGeneral);
    }

    YProgressWindow progress(control, YCaptionRef(YString("Performing online preset exchange"), 24), 0.0, 3.0, 0.0, false,
                             1, YString());
    progress.Show();
    YMemoryStream answer;
    YString answerText;
    {
        YHttpClient client;
        client.SetCaFile(ServerCaFile());
        YString host;
        YString path;
        SplitExchangeAddress(exchangeAddress, host, path);
        const std::vector<YFormField> fields = PresetExchangeFields(presetSetName, presetText, timestamp, email);
        // Receives the address of fields, so the vector stays in this scope until Perform has
        // returned.
        client.PreparePost(host, path, &fields);
        if (!client.Perform(YHttpClient::kMaxRedirects)) {
            YString message("Online preset exchange request failed. ");
            message.Append(client.ErrorText());
            throw YException(message, YException::kTransfer);
        }
        client.CopyResponseToStream(answer);
        answerText = client.GetResponseText();
    }
    Step(progress);

    // The preset has no marks yet at this point, so after a server error the user can submit it
    // again.
    if (!ExchangeAnswerAccepted(answer.Data(), answer.GetSize())) {
        progress.SetVisible(false);
        YString message("Online Preset Exchange server reported an error:\n\n");
        message.Append(ExchangeAnswerFirstLine(answer.Data(), answer.GetSize()));
        message.Append("\n");
        message.Append(answerText);
        ShowErrorMessage(control, message);
        return 0;
    }
    if (preset != nullptr) {
        preset->SetAttribute(exchangeIndex, TextValue(timestamp));
        preset->SetAttribute(AttributeName("EMail"), TextValue(email));
        preset->SetAttribute(AttributeName("PresetID"), TextValue(presetSetName));
    }
    Step(progress);

    YXmlNode* folder = presetTree.GetOrAddSubItemWithAttribute(YString("Directory"), YString("Name"),
                                                               TextValue(YString("ONLINE EXCHANGE")));
    YDateTime lastExchange;
    // The old stamp must be read before it is overwritten below. With a last exchange at 10:00 and
    // this one at 12:00, a preset from 11:00 is added; compared with the new stamp it would be
    // skipped as already downloaded.
    if (folder->HasAttribute(AttributeName("Timestamp"))) {
        YString last;
        folder->GetAttributeText(last, AttributeName("Timestamp"), YString());
        lastExchange = YDateTime::Parse(last);
    }
    folder->SetAttribute(AttributeName("Timestamp"), TextValue(timestamp));

    std::unique_ptr<YFileStream> log = OpenDebugLog();
    const ExchangeAnswerResult result = ReadExchangeAnswer(answer.Data(), answer.GetSize(), lastExchange, *folder,
                                                           log.get());
    if (log != nullptr) log->Close();
    Step(progress);

    if (result.added > 0 && IsBound()) WritePresetFile();
    Step(progress);
    progress.SetVisible(false);

    // Unreadable lines are reported on their own and do not replace the closing message, because
    // the other presets were still added.
    if (!result.errors.IsEmpty()) {
        YString message("There have been errors:\n\n");
        message.Append(result.errors);
        ShowInformation(control, message);
    }
    // The count of old presets is told only here; five old and no new ones give the other text.
    if (result.added > 0) {
        YFormat done(
            YString("<l1>Preset download has successfully been finished.</l1><p><p>{0} new presets have been "
                    "added to the folder ONLINE EXCHANGE. {1} presets have already been downloaded previously."));
        done.AddInt(result.added).AddInt(result.alreadyDownloaded);
        ShowInformation(control, MarkupCaption(done.text));
    } else {
        ShowInformation(control, MarkupCaption(YString("<l1>Preset download has successfully been finished.</l1><p><p>No "
                                                       "new presets are currently available in the online preset "
                                                       "exchange database.")));
    }
    return result.added;
}

}  // namespace veltrane::inline presets
