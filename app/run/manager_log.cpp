#include "app/run/manager_log.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "core/time/date_time.h"

namespace veltrane::inline app {

// Constructed at start-up and destroyed at exit.
YFileStream LogFile;

namespace {

// The GUI thread and the worker both log; a line is written and flushed whole under this lock.
std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
}

// Zero-filled decimal digits of a value within the field's width.
void PutDigits(char* at, int width, int value) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// The line being written; used only under the lock (or by a caller's own stream).
std::string& LineBuffer() {
    thread_local std::string line;
    return line;
}

// A unit the log never holds raw: a control character (C0 but the line feed and the tab, DEL,
// C1), which would forge a line end or reach a terminal as an escape sequence.
bool IsRawControl(char16_t c, bool lineFeedToo) {
    if (c == u'\n' || c == u'\t') return lineFeedToo;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendEscape(YString& out, char16_t c) {
    static const char kDigits[] = "0123456789ABCDEF";
    out.AppendChar(u'\\');
    out.AppendChar(u'x');
    out.AppendChar(static_cast<char16_t>(kDigits[(c >> 4) & 0xF]));
    out.AppendChar(static_cast<char16_t>(kDigits[c & 0xF]));
}

YString Escaped(const YString& text, bool lineFeedToo) {
    int32_t first = 0;
    while (first < text.Length() && !IsRawControl(text.CharAt(first), lineFeedToo)) ++first;
    if (first == text.Length()) return text;
    YString out = text.Substring(0, first);
    for (int32_t i = first; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        if (IsRawControl(c, lineFeedToo)) AppendEscape(out, c);
        else out.AppendChar(c);
    }
    return out;
}

constexpr size_t kMaxReportedTexts = 1000;

void LogErrorReport(const YString& text) {
    thread_local bool reporting = false;
    if (reporting) return;
    reporting = true;
    try {
        static std::mutex seenLock;
        static std::set<std::string> seen;
        const std::string key = ToNative(text);
        bool fresh = false;
        {
            std::lock_guard<std::mutex> hold(seenLock);
            if (seen.size() < kMaxReportedTexts) fresh = seen.insert(key).second;
        }
        if (fresh) {
            YString line("Error report: ");
            line.Append(text);
            WriteToLog(line);
        }
    } catch (...) {
        // A report that cannot be written is dropped; the hook never throws into a guard.
    }
    reporting = false;
}

}  // namespace

void InstallLogErrorReports() { SetErrorReportHook(&LogErrorReport); }

YString LogEscaped(const YString& text) { return Escaped(text, true); }

void WriteLogLine(YStream& log, const YString& message) {
    try {
        // The whole line goes out in one write: the stamp, the message (an 8-bit message as
        // stored, any other as UTF-8) and CR LF.
        const YDateTime now = YDateTime::Now();
        char stamp[] = "0000-00-00 00:00:00 ";
        PutDigits(stamp, 4, now.year);
        PutDigits(stamp + 5, 2, now.month);
        PutDigits(stamp + 8, 2, now.day);
        PutDigits(stamp + 11, 2, now.hour);
        PutDigits(stamp + 14, 2, now.minute);
        PutDigits(stamp + 17, 2, now.second);
        std::string& line = LineBuffer();
        line.assign(stamp, sizeof stamp - 1);
        // A control character other than the message's own line feeds goes out escaped.
        const char* bytes = message.BorrowedBytes();
        bool raw = false;
        for (int32_t i = 0; bytes && !raw && i < message.Length(); ++i)
            raw = IsRawControl(static_cast<unsigned char>(bytes[i]), false);
        if (bytes && !raw) {
            line.append(bytes, static_cast<size_t>(message.Length()));
        } else {
            const YByteBuffer text = YUtf8Codec::Encode(Escaped(message, false), false);
            line.append(reinterpret_cast<const char*>(text.data), static_cast<size_t>(text.size));
        }
        line.append("\r\n", 2);
        log.Write(line.data(), static_cast<int64_t>(line.size()));
        log.Flush();
    } catch (const YException& error) {
        log.Flush();
        YString line("Exception in WriteToLog! ");
        line.Append(error.Message());
        log.WriteLine(line, false);
        log.Flush();
    }
}

void OpenLog(const YString& path, int32_t flags) {
    std::lock_guard<std::mutex> hold(LogLock());
    LogFile.Open(path, flags);
}

void CloseLog() {
    std::optional<YException> failure;
    {
        std::lock_guard<std::mutex> hold(LogLock());
        if (!LogFile.IsOpen()) return;
        try {
            LogFile.Close();
        } catch (const YException& error) {
            failure = error;
        }
    }
    if (failure) ReportSwallowed("Close log", *failure);
}

bool LogIsOpen() {
    std::lock_guard<std::mutex> hold(LogLock());
    return LogFile.IsOpen();
}

void WriteToLog(const YString& message) {
    std::lock_guard<std::mutex> hold(LogLock());
    if (!LogFile.IsOpen()) return;
    WriteLogLine(LogFile, message);
}

namespace {

// Lines that came before the log was open; a few are enough to name what went wrong.
constexpr size_t kMostKeptLines = 32;

std::vector<YString>& KeptLines() {
    static std::vector<YString> lines;
    return lines;
}

}  // namespace

void WriteToLogOrKeep(const YString& message) noexcept {
    try {
        std::lock_guard<std::mutex> hold(LogLock());
        if (LogFile.IsOpen()) WriteLogLine(LogFile, message);
        else if (KeptLines().size() < kMostKeptLines) KeptLines().push_back(message);
    } catch (...) {
    }
}

void WriteKeptLogLines() {
    std::lock_guard<std::mutex> hold(LogLock());
    if (!LogFile.IsOpen()) return;
    std::vector<YString> lines;
    lines.swap(KeptLines());
    for (const YString& line : lines) WriteLogLine(LogFile, line);
}

}  // namespace veltrane::inline app
