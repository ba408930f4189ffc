#pragma once
// The framework's one exception type and the guard that keeps a fault inside one step.

#include <cstdint>
#include <utility>

#include "core/text/ystring.h"

class YFormat;

/// Thrown by value, caught by reference. Deliberately not derived from std::exception, so a
/// handler for standard exceptions never swallows it.
class YException {
public:
    /// The kinds of fault; the code travels with the message.
    enum Code : int32_t {
        kGeneral = 0,          // general fault, bad index, corrupt data found by a reader
        kNotImplemented = 1,   // a base-class service the object does not provide
        kInvalidArgument = 2,
        kIo = 256,             // reading, writing, seeking or decoding failed
        kOpen = 257,           // a file or codec could not be opened or started
        kNotInitialized = 258,
        kSystemLibrary = 512,
        kTransfer = 513,       // download and transfer failures
        kGdi = 768,
    };

    YException(const YString& context, const YString& message, int32_t code)
        : context_(context), message_(message), code_(code) {}
    /// The usual throw site: empty context.
    YException(const YString& message, int32_t code) : message_(message), code_(code) {}
    virtual ~YException() = default;
    YException(const YException&) = default;
    YException& operator=(const YException&) = default;

    const YString& Context() const noexcept { return context_; }
    const YString& Message() const noexcept { return message_; }
    int32_t Code() const noexcept { return code_; }

    /// The message is the finished text of the formatter (every argument already added).
    static YException FromFormat(const YString& context, const YFormat& format, int32_t code);

    /// Throws code 1 with "Service \"<service>\" is not implemented.".
    [[noreturn]] static void NotImplemented(const char* service);

private:
    YString context_;
    YString message_;
    int32_t code_;
};

/// The error-report hook: receives the text of every fault that a guard swallowed. It does
/// nothing by default; tests and debug builds may install their own (any thread may call it).
using ErrorReportHook = void (*)(const YString& text);
void SetErrorReportHook(ErrorReportHook hook) noexcept;
void ReportError(const YString& text) noexcept;

/// "SYSTEM EXCEPTION! <context>", the text a guard reports for a fault that is not a YException.
YString SystemExceptionText(const char* context);

/// Runs one step; swallows a YException, reports any other fault as "SYSTEM EXCEPTION! {0}" with
/// `context` ("Class::Method") and swallows it too. Returns true when the step finished normally.
template <typename Step>
bool ExceptionGuard(const char* context, Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const YException&) {
        return false;
    } catch (...) {
        try {
            ReportError(SystemExceptionText(context));
        } catch (...) {
        }
        return false;
    }
}
