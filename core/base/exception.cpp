#include "core/base/exception.h"

#include "core/base/format.h"

#include <atomic>
#include <cstring>

namespace veltrane::inline core {

namespace {
void IgnoreError(const YString&) {}
std::atomic<ErrorReportHook> g_hook{&IgnoreError};
}  // namespace

void YException::NotImplemented(const char* service) {
    YString message("Service \"");
    message.AppendLatin1(service, static_cast<int32_t>(std::strlen(service)));
    message.Append("\" is not implemented.");
    throw YException(message, kNotImplemented);
}

YException YException::FromFormat(const YString& context, const YFormat& format, int32_t code) {
    return YException(context, format.text, code);
}

void SetErrorReportHook(ErrorReportHook hook) noexcept { g_hook.store(hook ? hook : &IgnoreError); }

void ReportError(const YString& text) noexcept {
    try {
        g_hook.load()(text);
    } catch (...) {
    }
}

YString SystemExceptionText(const char* context) {
    YFormat text("SYSTEM EXCEPTION! {0}");
    text.AddText(YString::FromLatin1(context));
    return text.text;
}

void ReportSystemFault(const char* context) noexcept {
    try {
        ReportError(SystemExceptionText(context));
    } catch (...) {
    }
}

void ReportSwallowed(const char* context, const YException& e, YSourcePlace place) noexcept {
    ReportFault(context, e.Message(), place);
}

void ReportFault(const char* context, const YString& message, YSourcePlace place) noexcept {
    try {
        // The build names a source relative to the tree (its absolute prefix is mapped away), or
        // relative to the build folder, starting with "../".
        const char* file = place.file;
        while (std::strncmp(file, "../", 3) == 0 || std::strncmp(file, "./", 2) == 0) file += (file[1] == '/') ? 2 : 3;
        YString text = YString::FromLatin1(context);
        text.Append(": ");
        text.Append(message);
        text.Append(" (");
        text.Append(YString::FromLatin1(file));
        text.Append(":");
        text.Append(YString::FromInt(place.line));
        text.Append(")");
        ReportError(text);
    } catch (...) {
    }
}

}  // namespace veltrane::inline core
