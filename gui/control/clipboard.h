#pragma once
// YClipboard: the system clipboard through the GUI's window server. Each operation opens the
// clipboard, does its work and closes it again before it returns or throws; failures are
// YExceptions (code 0) whose message is the step's fixed text followed directly by the
// system's text for the failure ("No error description available." when there is none).
// GUI thread.

#include <cstdint>

#include "core/base/byte_buffer.h"
#include "core/base/ystring.h"

namespace veltrane::inline gui {

class YClipboard {
public:
    static constexpr uint32_t kText = 1;          // 8-bit text with a terminating zero byte
    static constexpr uint32_t kUnicodeText = 13;  // UTF-16 text with a terminating zero unit

    /// Replaces the clipboard's contents by the buffer's bytes under the format; an empty buffer
    /// changes nothing. The buffer is released on return. Throws "Error opening system
    /// clipboard. " or "Error accessing system clipboard. " (then the system text).
    static void SetData(uint32_t format, YByteBuffer buffer);
    /// Fills the buffer with the clipboard's bytes of the format. Throws "Error accessing system
    /// clipboard. ", "No data present in clipboard. " or "System memory error occurred. ".
    static void GetData(uint32_t format, YByteBuffer& buffer);
    /// The text and one zero unit as Unicode text.
    static void SetText(const YString& text);
    /// The Unicode text, else the 8-bit text widened byte by byte (that attempt's error reaches
    /// the caller); line breaks become LF and control characters other than tab and LF go.
    static YString GetText();
};

/// YClipboard::SetText: the text on the clipboard as Unicode text.
void CopyTextToClipboard(const YString& text);

/// Makes YXmlNode::CopyToClipboard and PasteFromClipboard use YClipboard (the GUI start calls it).
void InstallClipboard();

}  // namespace veltrane::inline gui
