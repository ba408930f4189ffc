#pragma once
// Conversion of texts at the boundary to the platform layer (UTF-8 there).

#include <string>

#include "core/text/ystring.h"

std::string ToNative(const YString& text);
YString FromNative(const std::string& text);
