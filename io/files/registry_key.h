#pragma once
// A holder of one open key of the uninstall registry (a file that tests and users can seed; see
// platform/registry.h for its form). Opened and closed within one call; one thread.

#include <memory>

#include "core/text/ystring.h"

class RegistryKey {
public:
    enum class Root { LocalMachine, CurrentUser };

    RegistryKey();
    ~RegistryKey();  // closes the key
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    /// Opens a sub-key ('\\'-separated levels) below a root key, or below the key this holder
    /// already holds (then that key is replaced). Throws "Cannot open registry key <name>."
    /// (code 0); the holder keeps its old key then.
    void Open(Root root, const YString& subKey);
    void Open(const YString& subKey);
    /// The value as text: strings as stored (references such as %ProgramFiles% unexpanded; of
    /// a multi-string only the first), 32-bit numbers as signed decimals, 64-bit ones as decimals,
    /// other kinds as the empty text. Throws "Cannot get registry value <name>." (code 0).
    YString GetValueText(const YString& name) const;
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
