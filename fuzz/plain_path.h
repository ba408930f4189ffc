#pragma once
// The check the path fuzz targets share: what follows the base folder in a native path must be
// plain components only - none empty, "." or "..", none holding a NUL or a backslash.

#include <string>

inline void TrapUnlessPlainComponents(const std::string& rest) {
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        const std::string part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos ||
            part.find('\\') != std::string::npos)
            __builtin_trap();
        start = end + 1;
    }
}
