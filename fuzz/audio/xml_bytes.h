#pragma once
// Fuzz input read as XML text into a node.

#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

/// False when the bytes are no XML text the parser takes.
inline bool ParseXmlBytes(YXmlNode& root, const uint8_t* data, size_t size) {
    try {
        YMemoryStream input;
        input.Write(data, static_cast<int64_t>(size));
        input.Seek(0, 0);
        root.ParseText(input);
    } catch (const YException&) {
        return false;
    }
    return true;
}
