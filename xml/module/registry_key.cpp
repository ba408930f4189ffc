/*
 * Answers registry-style lookups from an XML tree. Opening below a root parses the file anew,
 * picks the root key among the top element's children and walks the path down from there; opening
 * a bare sub-key searches below the held node in the tree already loaded. The holder keeps a
 * shared pointer to the document beside its raw node pointer, so the node stays valid while the
 * key is open. Value lookups start from that node and convert by the type attribute. The uninstall
 * reader chains both kinds of open and is handed out as a callback.
 */
#include "xml/module/registry_key.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "platform/folders.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

// The loaded file, shared by the keys opened from it.
struct RegistryDocument {
    YXmlNode root;
};

const YHashedName kName = YHashedName::FromLiteral("name");
const YHashedName kType = YHashedName::FromLiteral("type");

// Key and value names match without regard to ASCII case (only).
bool SameNoCase(const YString& a, const YString& b) {
    // Equal lengths are settled first, so index i is valid in both texts below.
    if (a.Length() != b.Length()) return false;
    for (int32_t i = 0; i < a.Length(); ++i) {
        char16_t x = a.CharAt(i), y = b.CharAt(i);
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool IsElement(const YXmlNode& node, const char* element) { return node.Name() == YString(element); }

YString NameOf(const YXmlNode& node) {
    YString name;
    return node.GetAttributeText(name, kName, YString());
}

// The non-empty '\'-separated components of a path.
std::vector<YString> Components(const YString& path) {
    std::vector<YString> parts;
    YString part;
    // The loop runs one step past the last character so that the final component is stored without
    // a trailing separator. Both "a\b" and "\a\\b\" give "a" and "b"; an empty path gives no
    // components.
    for (int32_t i = 0; i <= path.Length(); ++i) {
        if (i == path.Length() || path.CharAt(i) == u'\\') {
            if (!part.IsEmpty()) parts.push_back(part);
            part = YString();
        } else {
            part.AppendChar(path.CharAt(i));
        }
    }
    return parts;
}

// Only direct children are searched, and the first match in document order wins. The name is
// compared whole, not split at '\'.
const YXmlNode* FindNamedChild(const YXmlNode& parent, const char* element, const YString& name) {
    for (const YXmlNode* child = parent.FirstChild(); child; child = child->NextSibling())
        if (IsElement(*child, element) && SameNoCase(NameOf(*child), name)) return child;
    return nullptr;
}

// A key's name may hold several levels ("software\microsoft"); walk the path one component at a
// time, also into keys whose names hold several components.
const YXmlNode* FindKey(const YXmlNode& start, const std::vector<YString>& parts, size_t first) {
    // Every component is used up, so this node is the key. An empty path therefore finds the
    // starting key itself.
    if (first == parts.size()) return &start;
    for (const YXmlNode* child = start.FirstChild(); child; child = child->NextSibling()) {
        if (!IsElement(*child, "key")) continue;
        const std::vector<YString> own = Components(NameOf(*child));
        // A nameless key would recurse without using up a component, so it is skipped. The length
        // test keeps parts[first + i] in range.
        if (own.empty() || first + own.size() > parts.size()) continue;
        bool match = true;
        for (size_t i = 0; i < own.size() && match; ++i) match = SameNoCase(own[i], parts[first + i]);
        if (!match) continue;
        // A dead end below one key does not end the search. For "a\b\c", a key "a" without "b" is
        // tried first, then a sibling "a\b" that holds "c".
        if (const YXmlNode* found = FindKey(*child, parts, first + own.size())) return found;
    }
    return nullptr;
}

// A decimal or 0x-prefixed hexadecimal number, blanks around it allowed, a leading '-' wraps.
bool ParseNumber(const YString& text, uint64_t& number) {
    std::string trimmed = ToNative(text);
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.pop_back();
    size_t start = 0;
    while (start < trimmed.size() && static_cast<unsigned char>(trimmed[start]) <= ' ') ++start;
    trimmed = trimmed.substr(start);
    if (trimmed.empty()) return false;
    char* stop = nullptr;
    // The conversion functions set errno on overflow but do not reset it on success, so an old
    // error would otherwise reject a good number.
    errno = 0;
    const bool negative = trimmed[0] == '-';
    const std::string digits = negative ? trimmed.substr(1) : trimmed;
    // The base is chosen here rather than by strtoull, so "010" is ten and not octal eight.
    const int base = digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
    if (negative) {
        // "-1" becomes 0xFFFFFFFFFFFFFFFF, which either integer type turns back into -1 in
        // GetValueText.
        number = static_cast<uint64_t>(std::strtoll(trimmed.c_str(), &stop, base));
    } else {
        number = std::strtoull(trimmed.c_str(), &stop, base);
    }
    // Out-of-range numbers fail through errno. Leftover characters fail through stop, as in "12x"
    // or a lone "-".
    return errno == 0 && *stop == '\0';
}

[[noreturn]] void ThrowWithName(const char* prefix, const YString& name) {
    YString message(prefix);
    message.Append(name);
    message.AppendChar(u'.');
    throw YException(message, YException::kGeneral);
}

// The file read anew, or null when it is missing or not a well-formed registry document.
std::shared_ptr<const RegistryDocument> LoadRegistry() {
    auto loaded = std::make_shared<RegistryDocument>();
    const bool read = QuietGuard("RegistryKey::Open", [&] {
        YFileStream file(FromNative(veltrane::platform::RegistryFilePath()), YFileStream::kRead);
        loaded->root.ParseText(file);
    });
    if (!read || !IsElement(loaded->root, "registry")) return nullptr;
    return loaded;
}

YString ReadUninstallString(const YString& product) {
    RegistryKey key;
    // The first open loads the file; the second searches the same tree, so the product is looked
    // for only below the uninstall key. Either one throws when its key is absent.
    key.Open(RegistryKey::Root::LocalMachine, "software\\microsoft\\windows\\currentversion\\uninstall");
    key.Open(product);
    return key.GetValueText("UninstallString");
}

}  // namespace

struct RegistryKey::Impl {
    // Owns the tree that node points into, so both must change together when another document is
    // opened.
    std::shared_ptr<const RegistryDocument> document;
    const YXmlNode* node = nullptr;  // inside document; null when closed
};

RegistryKey::RegistryKey() : impl_(std::make_unique<Impl>()) {}
RegistryKey::~RegistryKey() = default;

void RegistryKey::Open(Root root, const YString& subKey) {
    const std::shared_ptr<const RegistryDocument> document = LoadRegistry();
    const YXmlNode* rootKey = document ? FindNamedChild(document->root, "key",
                                                        YString(root == Root::LocalMachine ? "HKEY_LOCAL_MACHINE"
                                                                                           : "HKEY_CURRENT_USER"))
                                       : nullptr;
    const YXmlNode* found = rootKey ? FindKey(*rootKey, Components(subKey), 0) : nullptr;
    // The throw comes before impl_ is touched, which is what leaves the old key in place on
    // failure.
    if (!found) ThrowWithName("Cannot open registry key ", subKey);
    impl_->document = document;
    impl_->node = found;
}

void RegistryKey::Open(const YString& subKey) {
    // A closed holder has no node and fails like a missing key. The document stays as it is, since
    // the found node lies in the same tree.
    const YXmlNode* found = impl_->node ? FindKey(*impl_->node, Components(subKey), 0) : nullptr;
    if (!found) ThrowWithName("Cannot open registry key ", subKey);
    impl_->node = found;
}

YString RegistryKey::GetValueText(const YString& name) const {
    const YXmlNode* value = impl_->node ? FindNamedChild(*impl_->node, "value", name) : nullptr;
    if (!value) ThrowWithName("Cannot get registry value ", name);
    YString type;
    value->GetAttributeText(type, kType, YString("sz"));
    if (SameNoCase(type, "sz") || SameNoCase(type, "expand_sz")) return value->Value().ToString();
    if (SameNoCase(type, "multi_sz")) {
        for (const YXmlNode* child = value->FirstChild(); child; child = child->NextSibling())
            if (IsElement(*child, "string")) return child->Value().ToString();
        return YString();
    }
    const bool dword = SameNoCase(type, "dword");
    if (dword || SameNoCase(type, "qword")) {
        uint64_t number = 0;
        if (!ParseNumber(value->Value().ToString(), number)) ThrowWithName("Cannot get registry value ", name);
        // Only the low 32 bits count, read as signed: 4294967295 gives "-1" and 4294967303 gives
        // "7".
        if (dword) return YString::FromInt(static_cast<int32_t>(static_cast<uint32_t>(number)), 10, 0, u' ');
        return YString::FromInt(static_cast<int64_t>(number), 10, 0, u' ');
    }
    return YString();  // binary and unknown kinds
}

void RegistryKey::Close() {
    // From here on GetValueText and the relative Open throw, until an Open below a root succeeds.
    impl_->node = nullptr;
    impl_->document.reset();
}

void InstallUninstallRegistryReader() { SetUninstallStringReader(&ReadUninstallString); }

}  // namespace veltrane::inline xml
