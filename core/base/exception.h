#pragma once
// The framework's one exception type and the guard that keeps a fault inside one step.

#include <cstdint>
#include <utility>

#include "core/base/ystring.h"

namespace veltrane::inline core {

class YFormat;

/// Thrown by value, caught by reference. Deliberately not derived from std::exception, so a
/// handler for standard exceptions never swallows it.
class YException {
public:
    /// The kinds of fault; the code travels with the message.
    enum Code : int32_t {
        kGeneral = 0,         // general fault, bad index, corrupt data found by a reader
        kNotImplemented = 1,  // a base-class service the object does not provide
        kInvalidArgument = 2,
        kIo = 256,    // reading, writing, seeking or decoding failed
        kOpen = 257,  // a file or codec could not be opened or started
        kNotInitialized = 258,
        kSystemLibrary = 512,
        kTransfer = 513,  // download and transfer failures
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

/// The file and line of a guard's call. Taken by default arguments at the call site, so a guard
/// names its place without the caller spelling it out; holds two words, built only from literals.
struct YSourcePlace {
    constexpr YSourcePlace(const char* at = __builtin_FILE(), int32_t atLine = __builtin_LINE()) noexcept
        : file(at), line(atLine) {}
    const char* file;
    int32_t line;
};

/// Hands "<context>: <message> (<file>:<line>)" to the error-report hook: the report of a
/// `YException` that a guard or a catch swallowed. Never throws; a failure to build the text
/// drops the report. Called in a catch block, it names that block's place.
void ReportSwallowed(const char* context, const YException& e, YSourcePlace place = YSourcePlace()) noexcept;

/// Hands "<context>: <message> (<file>:<line>)" to the error-report hook: a fault a step passes
/// over without an exception of its own (the same form as ReportSwallowed). Never throws.
void ReportFault(const char* context, const YString& message, YSourcePlace place = YSourcePlace()) noexcept;

/// Hands "SYSTEM EXCEPTION! <context>" to the error-report hook, for a fault that is not a
/// `YException`. Never throws.
void ReportSystemFault(const char* context) noexcept;

/// Runs one step; a `YException` is swallowed and reported to the error-report hook with its
/// message and the guard's place (`ReportSwallowed`); any other fault is reported as
/// "SYSTEM EXCEPTION! {0}" with `context` ("Class::Method") and swallowed too. Returns true when
/// the step finished normally. Nothing is built or reported while the step succeeds.
template <typename Step>
bool ExceptionGuard(const char* context, Step&& step, YSourcePlace place = YSourcePlace()) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const YException& e) {
        ReportSwallowed(context, e, place);
        return false;
    } catch (...) {
        ReportSystemFault(context);
        return false;
    }
}

/// The guard for a step whose `YException` is an expected answer rather than a fault (a probe, a
/// best-effort clean-up, an optional file): it is swallowed without a report. Any other fault is
/// still reported as "SYSTEM EXCEPTION! {0}" with `context`, as by `ExceptionGuard`.
template <typename Step>
bool QuietGuard(const char* context, Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportSystemFault(context);
        return false;
    }
}

}  // namespace veltrane::inline core
