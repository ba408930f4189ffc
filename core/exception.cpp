/*
 * Builds the texts of framework faults and hands swallowed ones to a replaceable hook, kept in an
 * atomic because threads share it.
 */
#include "core/exception.h"

#include <atomic>
#include <cstring>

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

// Null restores the do-nothing hook, so ReportError never calls a null pointer.
void SetErrorReportHook(ErrorReportHook hook) noexcept { g_hook.store(hook ? hook : &IgnoreError); }

void ReportError(const YString& text) noexcept {
    try {
        // An exception from the hook must stop here, since leaving a noexcept function ends the
        // process.
        g_hook.load()(text);
    } catch (...) {
    }
}

YString SystemExceptionText(const char* context) {
    YString text("SYSTEM EXCEPTION! ");
    text.AppendLatin1(context, static_cast<int32_t>(std::strlen(context)));
    return text;
}
