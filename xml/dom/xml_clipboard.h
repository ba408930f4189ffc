#pragma once
// How XML trees reach the system clipboard. The clipboard belongs to the window server, which
// lies above xml, so the GUI installs its text clipboard here at start; until then copying and
// pasting a tree throw the not-implemented error. GUI thread.

#include "core/base/ystring.h"

namespace veltrane::inline xml {

class XmlClipboardPort {
public:
    virtual ~XmlClipboardPort() = default;
    /// Puts the text on the clipboard as Unicode text; throws the clipboard's YException.
    virtual void SetText(const YString& text) = 0;
    /// The clipboard's text, line breaks normalised; throws the clipboard's YException.
    virtual YString GetText() = 0;
};

/// Borrowed; null removes it.
void SetXmlClipboardPort(XmlClipboardPort* port);
XmlClipboardPort* GetXmlClipboardPort();

}  // namespace veltrane::inline xml
