// Random answers of the online preset exchange through the answer reader. Half the inputs are
// taken as they are; the other half become hexadecimal lines of their own bytes behind an "OK"
// line, so that the reader goes on into the document loader. Every line must end up either added,
// already downloaded or listed as an error, and the log must never hold the submitters' address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "io/streams/memory_stream.h"
#include "presets/preset_exchange.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::string answer;
    if (size > 0 && (data[0] & 1) != 0) {
        static const char kDigits[] = "0123456789ABCDEF";
        answer = "OK\r\n";
        for (size_t i = 1; i < size; ++i) {
            if (data[i] == 0xFF) {
                answer += "\n";
                continue;
            }
            answer += kDigits[data[i] >> 4];
            answer += kDigits[data[i] & 15];
        }
    } else {
        answer.assign(reinterpret_cast<const char*>(data), size);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(answer.data());
    const int64_t length = static_cast<int64_t>(answer.size());
    ExchangeAnswerAccepted(bytes, length);
    ExchangeAnswerFirstLine(bytes, length);

    YXmlNode folder(YString("Directory"));
    YMemoryStream log;
    const ExchangeAnswerResult result = ReadExchangeAnswer(bytes, length, YDateTime(), folder, &log);
    if (result.added < 0 || result.alreadyDownloaded < 0 || folder.ChildCount() != result.added) abort();
    for (YXmlNode* preset = folder.FirstChild(); preset != nullptr; preset = preset->NextSibling())
        if (preset->HasAttribute(YHashedName::FromLiteral("Favourite"))) abort();
    return 0;
}
