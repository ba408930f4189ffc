#pragma once
// The uninstall registry: an XML file that tests and users can seed, standing in for the system
// registry that installers of the previous generation wrote to; it lies at
// veltrane::platform::RegistryFilePath() and is read with the project's own XML reader. Its form:
//
//   <registry>
//     <key name="HKEY_LOCAL_MACHINE">
//       <key name="software">
//         <key name="microsoft"> ... <key name="Corvanta Product">
//           <value name="UninstallString" type="sz">/opt/x/uninstall</value>
//           <value name="Count" type="dword">7</value>
//           <value name="List" type="multi_sz"><string>a</string><string>b</string></value>
//
// A key's name may also hold a '\'-separated path of several levels. Key and value names match
// without regard to ASCII case. Types: sz (the default), expand_sz, multi_sz, dword, qword,
// binary. Texts are read as the XML reader reads them: UTF-8 (or the declared encoding), the five
// named entities decoded, numeric references other than &#10; kept as written.

#include <memory>

#include "core/base/ystring.h"

namespace veltrane::inline xml {

/// A holder of one open key of the uninstall registry. Opened and closed within one call; one
/// thread. The file is read anew by every Open below a root.
class RegistryKey {
public:
    enum class Root { LocalMachine, CurrentUser };

    RegistryKey();
    ~RegistryKey();  // closes the key
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    /// Opens a sub-key ('\\'-separated levels) below a root key, or below the key this holder
    /// already holds (then that key is replaced). Throws "Cannot open registry key <name>."
    /// (code 0), also for a missing or malformed file; the holder keeps its old key then.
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

/// Installs the registry reader that YFile::GetSoftwareInstallationPath asks for a product's
/// "UninstallString"; the library start does it. Harmless to repeat.
void InstallUninstallRegistryReader();

}  // namespace veltrane::inline xml
