/*
 * Moves bytes and text between the program and the window server's clipboard. Text going out is
 * laid out as UTF-16 bytes and handed to SetData; text coming in is read by GetData, cut at its
 * terminator and normalised. Both data calls hold an OpenClipboard object for their duration, so
 * the clipboard is closed on a throw as well. The port at the end gives the XML code the same two
 * text operations without a direct dependency on YClipboard.
 */
#include "gui/control/clipboard.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/text/utf8_codec.h"
#include "gui/control/gui_context.h"
#include "gui/window/window_system.h"
#include "xml/dom/xml_clipboard.h"

namespace veltrane::inline gui {

namespace {

using veltrane::platform::display::WindowServer;

[[noreturn]] void Fail(const char* message, int error, const std::string& detail) {
    YString text(message);
    // The server's own detail wins over the text for the error number, which is looked up only
    // when the detail is empty.
    YString system = detail.empty() ? SystemErrorText(error) : FromNative(detail);
    text.Append(system.IsEmpty() ? YString("No error description available.") : system);
    throw YException(text, YException::kGeneral);
}

WindowServer& Server() {
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) throw YException("The GUI has no window system.", YException::kNotInitialized);
    return system->Server();
}

// Closes the clipboard on every way out of the operation that opened it.
class OpenClipboard {
public:
    // When opening fails, Fail throws out of the constructor, so the destructor does not run and a
    // clipboard that was not opened is not closed.
    OpenClipboard(WindowServer& server, const char* failure) : server_(server) {
        std::string detail;
        if (int error = server_.OpenClipboard(detail); error != 0) Fail(failure, error, detail);
    }
    ~OpenClipboard() { server_.CloseClipboard(); }
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;

private:
    WindowServer& server_;
};

class ClipboardPort final : public XmlClipboardPort {
public:
    void SetText(const YString& text) override { YClipboard::SetText(text); }
    YString GetText() override { return YClipboard::GetText(); }
};

}  // namespace

void YClipboard::SetData(uint32_t format, YByteBuffer buffer) {
    if (buffer.size <= 0) return;
    WindowServer& server = Server();
    OpenClipboard open(server, "Error opening system clipboard. ");
    std::string detail;
    const int error = server.PutClipboardData(format, buffer.data, static_cast<size_t>(buffer.size), detail);
    if (error != 0) Fail("Error accessing system clipboard. ", error, detail);
}

void YClipboard::GetData(uint32_t format, YByteBuffer& buffer) {
    WindowServer& server = Server();
    OpenClipboard open(server, "Error accessing system clipboard. ");
    std::vector<uint8_t> bytes;
    std::string detail;
    const int error = server.TakeClipboardData(format, bytes, detail);
    if (error == ENODATA) Fail("No data present in clipboard. ", error, detail);
    if (error != 0) Fail("System memory error occurred. ", error, detail);
    // The caller's buffer is first touched here, after both error checks, so a failed read leaves
    // its contents as they were.
    buffer.Resize(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(buffer.data, bytes.data(), bytes.size());
}

void YClipboard::SetText(const YString& text) {
    const int32_t length = text.Length();
    YByteBuffer buffer((static_cast<int64_t>(length) + 1) * 2);
    auto* units = reinterpret_cast<uint8_t*>(buffer.data);
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = text.CharAt(i);
        // The low byte goes first whatever the machine's byte order: the euro sign, 0x20AC, is
        // stored as 0xAC, 0x20.
        units[2 * i] = static_cast<uint8_t>(c & 0xFF);
        units[2 * i + 1] = static_cast<uint8_t>(c >> 8);
    }
    units[2 * length] = units[2 * length + 1] = 0;
    SetData(kUnicodeText, std::move(buffer));
}

YString YClipboard::GetText() {
    YString text;
    YByteBuffer buffer;
    try {
        GetData(kUnicodeText, buffer);
        // Whole units only: a buffer of 7 bytes counts as 3 units and the odd last byte is
        // ignored. The scan below also ends at the buffer's end, so a missing terminator does no
        // harm.
        const int64_t units = buffer.size / 2;
        int64_t n = 0;
        while (n < units && (buffer.data[2 * n] | buffer.data[2 * n + 1]) != 0) ++n;
        std::u16string wide(static_cast<size_t>(n), u'\0');
        for (int64_t i = 0; i < n; ++i)
            wide[static_cast<size_t>(i)] = static_cast<char16_t>(buffer.data[2 * i] | (buffer.data[2 * i + 1] << 8));
        text = YString::FromUtf16(wide);
    } catch (const YException&) {
        // Reached after any YException of the first attempt, not just missing data. A throw from
        // here is outside the try block and so leaves GetText.
        GetData(kText, buffer);
        int64_t n = 0;
        while (n < buffer.size && buffer.data[n] != 0) ++n;
        text = YString::FromLatin1(std::string_view(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(n)));
    }
    text.NormalizeLineBreaks();
    text.RemoveControlChars();
    return text;
}

void CopyTextToClipboard(const YString& text) { YClipboard::SetText(text); }

void InstallClipboard() {
    // The port is registered by address, so it is static and outlives this call; calling again
    // registers the same object.
    static ClipboardPort port;
    SetXmlClipboardPort(&port);
}

}  // namespace veltrane::inline gui
