#pragma once
// Element names are compared ignoring ASCII case and accents, without a hash.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline xml {

bool XmlNamesEqual(const YString& a, const YString& b) noexcept;
/// The same for a node's stored name.
bool XmlNamesEqual(const YShortString& a, const YString& b) noexcept;
/// True when name begins with prefix (compared the same way).
bool XmlNameStartsWith(const YString& name, const YString& prefix) noexcept;
bool XmlNameStartsWith(const YShortString& name, const YString& prefix) noexcept;

/// The per-thread count behind XmlChildrenVisited, raised by the node model's own loops.
extern thread_local uint64_t g_xmlChildrenVisited;

}  // namespace veltrane::inline xml
