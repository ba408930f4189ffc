#pragma once
// The online preset exchange: one form POST to the maker's web server that may carry one of the
// user's presets, and whose answer lists presets of the same preset set that others submitted.
// Presets newer than the last exchange go into the root folder "ONLINE EXCHANGE".
//
// A preset travels as text: the "preset" element as compact XML text with its declaration,
// zlib-compressed at level 9, every byte as two upper-case hexadecimal digits. The answer is text
// lines: the first is "OK" (any case, blanks around it) when the server accepted the request,
// else an error report; every further line but "OK" is one preset in the same form.
//
// The answer is outside input: each preset line is read only up to kMaxAnswerPresetLine digits,
// each preset inflates to at most the framework's document limit, and a bad line is that line's
// error only. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/ystring.h"
#include "core/time/date_time.h"
#include "io/net/http_client.h"

namespace veltrane::inline core {
class YCaptionRef;
}
namespace veltrane::inline io {
class YStream;
}
namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

/// A caption of the mark-up text for the boxes and questions; a fault in the mark-up is reported
/// to the error hook and the caption keeps what was parsed before it.
YCaptionRef MarkupCaption(const YString& text);

/// The path of the exchange below the server's base address.
extern const char* const kPresetExchangePath;
/// The longest preset text that is submitted, in characters (4 MiB of compressed data).
constexpr int64_t kMaxSubmittedPresetText = 0x800000;
/// The longest preset line of an answer that is read, in hexadecimal digits.
constexpr int64_t kMaxAnswerPresetLine = 16777216;
/// What the debug log writes in place of another submitter's e-mail address.
extern const char* const kHiddenEMailMark;

/// The exchange's address: the server's base address (ServerBaseAddress) and kPresetExchangePath.
YString PresetExchangeAddress();

/// The preset element as exchange text. Throws what writing and compressing throw.
std::string PresetExchangeText(const YXmlNode& preset);

/// The request's form fields in their order: "id", "cmd" ("submit"), "preset" (empty when only
/// downloading), "timestamp", "email".
std::vector<YFormField> PresetExchangeFields(const YString& presetSetName, const std::string& presetText,
                                             const YString& timestamp, const YString& email);

/// Splits an address "https://host[:port]/path" into the host with its port and the path ("/"
/// when none), as the HTTP client's POST takes them.
void SplitExchangeAddress(const YString& address, YString& host, YString& path);

/// The first line of the answer with the blanks around it removed.
YString ExchangeAnswerFirstLine(const uint8_t* data, int64_t size);
/// True when that line is "OK" in any case.
bool ExchangeAnswerAccepted(const uint8_t* data, int64_t size);

/// What reading an accepted answer's preset lines did.
struct ExchangeAnswerResult {
    int32_t added = 0;              // presets appended to the folder
    int32_t alreadyDownloaded = 0;  // presets not later than the last exchange
    YString errors;                 // each bad line's message followed by a line break
};

/// Reads every preset line of the answer (the whole answer from its start; blank lines and "OK"
/// lines are skipped). A preset whose "ExchangeIndex" is later than `lastExchange` is appended
/// to `folder` as its last child without its "Favourite"; with a `log`, three lines go to it
/// first ("PRESET <n>, <PresetID>, src = <mark>", the preset's text with the mark in place of its
/// "EMail", an empty line). A line that cannot be read (too long, not hexadecimal, no document,
/// a missing or malformed "ExchangeIndex") adds its message to the errors and the next follows.
/// Throws only what writing the log throws.
ExchangeAnswerResult ReadExchangeAnswer(const uint8_t* data, int64_t size, const YDateTime& lastExchange, YXmlNode& folder,
                                        YStream* log);

// YPresetManager::OnlineExchange (defined in preset_exchange.cpp) runs the whole exchange: it
// submits the preset (null: download only) after asking, posts the request to `exchangeAddress`
// (verified against ServerCaFile), adds what is new and writes the presets file when it added
// something. The preset gets "ExchangeIndex", "EMail" and "PresetID" only once the server accepted
// it. Boxes and the progress window have the control as their parent. Throws YException for a
// preset text that is too long (before any request), transfer failures, a cancel and write
// failures.

}  // namespace veltrane::inline presets
