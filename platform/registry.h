#pragma once
// The uninstall registry: a small XML file that tests and users can seed, standing in for the
// system registry that installers of the previous generation wrote to. Its form:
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
// without regard to ASCII case. Types: sz, expand_sz, multi_sz, dword, qword, binary.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::platform {

/// The registry file: ConfigFolder()/veltrane/registry.xml.
std::string RegistryFilePath();

struct RegistryValue {
    enum class Type { String, ExpandString, MultiString, Dword, Qword, Binary, Other };
    Type type = Type::Other;
    std::vector<std::string> strings;  // one for the string kinds, several for multi_sz (UTF-8)
    uint64_t number = 0;                // dword (low 32 bits) and qword
};

/// An open key; copies share the loaded file. Any thread may use its own handles.
class RegistryKeyHandle {
public:
    RegistryKeyHandle();
    ~RegistryKeyHandle();

    /// Opens a root key ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER") of the file, read anew.
    /// Returns 0, ENOENT (no file, no such key) or EINVAL (a file that is not well formed).
    int OpenRoot(const std::string& rootName);
    /// Opens a sub-key ('\'-separated path) of this open key into target. Returns 0 or ENOENT.
    int OpenSubKey(const std::string& path, RegistryKeyHandle& target) const;
    /// Reads a value of this key. Returns 0 or ENOENT.
    int GetValue(const std::string& name, RegistryValue& value) const;
    bool IsOpen() const;
    void Close();

    struct Node;
    struct Document;

private:
    std::shared_ptr<const Document> document_;
    const Node* node_ = nullptr;
};

}  // namespace veltrane::platform
