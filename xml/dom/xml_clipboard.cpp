/*
 * Carries a tree to and from the clipboard as text through an installed port. Copying serialises
 * the node and hands over the text; pasting encodes the text as UTF-8 and loads it from a memory
 * stream.
 */
#include "xml/dom/xml_clipboard.h"

#include <atomic>

#include "core/base/byte_buffer.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

std::atomic<XmlClipboardPort*> g_port{nullptr};

XmlClipboardPort& Port() {
    XmlClipboardPort* port = g_port.load();
    if (port == nullptr) YException::NotImplemented("YClipboard");
    return *port;
}

}  // namespace

void SetXmlClipboardPort(XmlClipboardPort* port) { g_port.store(port); }
XmlClipboardPort* GetXmlClipboardPort() { return g_port.load(); }

void YXmlNode::CopyToClipboard(bool compact) const {
    // Fetched first, so without a port the call throws before any serialising.
    XmlClipboardPort& port = Port();
    YString text;
    if (compact) {
        ToText(text);
    } else {
        YMemoryStream stream;
        Save(stream, false, false);
        // The writer's bytes are UTF-8; decoded as such so that no character changes on the way.
        text = YUtf8Codec::Decode(stream.Data(), stream.GetSize());
    }
    port.SetText(text);
}

void YXmlNode::PasteFromClipboard() {
    const YString text = Port().GetText();
    // Empty clipboard text empties the node instead of being given to the loader.
    if (text.IsEmpty()) {
        Clear();
        return;
    }
    YByteBuffer bytes = YUtf8Codec::Encode(text, false);
    YMemoryStream stream;
    stream.Write(bytes.data, bytes.size);
    // Writing left the position at the end; Load has to read from the start.
    stream.Seek(0, 0);
    Load(stream);
}

}  // namespace veltrane::inline xml
