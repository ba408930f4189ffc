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
        if (const char* bytes = message.BorrowedBytes()) {
            line.append(bytes, static_cast<size_t>(message.Length()));
        } else {
            const YByteBuffer text = YUtf8Codec::Encode(message, false);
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
