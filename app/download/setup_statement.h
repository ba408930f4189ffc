#pragma once
// The text a program setup's signature covers: its file name, its version and its bytes together.
// A setup signed as "YVeltrane_02.10_setup.sh" of version 02.10 verifies only under that name and
// version, so an older signed setup cannot be offered again under a newer version or name.
// Header-only and free of the framework, so that the tools that sign setups build the same text.
// Any thread.

#include <string>

namespace veltrane::inline app {

/// "YVeltrane setup\nname <name>\nversion <version>\nsize <bytes>\n" followed by the bytes; name
/// and version in UTF-8. Empty when the name or the version is empty or holds a control
/// character (such a text could be read two ways): nothing verifies against it.
inline std::string SetupStatement(const std::string& setupName, const std::string& version, const std::string& bytes) {
    for (const std::string* text : {&setupName, &version}) {
        if (text->empty()) return std::string();
        for (const char c : *text)
            if (static_cast<unsigned char>(c) < 32 || c == 127) return std::string();
    }
    std::string statement = "YVeltrane setup\nname " + setupName + "\nversion " + version + "\nsize " +
                            std::to_string(bytes.size()) + "\n";
    statement += bytes;
    return statement;
}

}  // namespace veltrane::inline app
