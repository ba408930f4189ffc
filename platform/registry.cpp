#include "platform/registry.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/folders.h"

namespace veltrane::platform {

struct RegistryKeyHandle::Node {
    std::string element;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Node> children;
    std::string text;

    const std::string* Attribute(const std::string& name) const {
        for (const auto& attribute : attributes)
            if (attribute.first == name) return &attribute.second;
        return nullptr;
    }
};

struct RegistryKeyHandle::Document {
    Node root;
};

namespace {

using Node = RegistryKeyHandle::Node;

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Just enough XML for the registry file: elements, attributes, text, the five named entities
// and numeric references, comments, declarations. Anything else makes the file malformed.
class MiniXmlParser {
public:
    explicit MiniXmlParser(const std::string& text) : s_(text) {}

    bool ParseDocument(Node& root) {
        SkipMisc();
        if (!ParseElement(root, 0)) return false;
        SkipMisc();
        return pos_ == s_.size();
    }

private:
    bool StartsWith(const char* text) const { return s_.compare(pos_, std::char_traits<char>::length(text), text) == 0; }

    void SkipBlanks() {
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') ++pos_;
    }

    bool SkipPast(const char* end) {
        size_t found = s_.find(end, pos_);
        if (found == std::string::npos) return false;
        pos_ = found + std::char_traits<char>::length(end);
        return true;
    }

    void SkipMisc() {
        for (;;) {
            SkipBlanks();
            if (StartsWith("<?")) {
                if (!SkipPast("?>")) return;
            } else if (StartsWith("<!--")) {
                if (!SkipPast("-->")) return;
            } else {
                return;
            }
        }
    }

    std::string Name() {
        size_t start = pos_;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (static_cast<unsigned char>(c) <= ' ' || c == '=' || c == '>' || c == '/' || c == '<') break;
            ++pos_;
        }
        return s_.substr(start, pos_ - start);
    }

    bool Decode(const std::string& raw, std::string& out) {
        out.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            size_t end = raw.find(';', i);
            if (end == std::string::npos) return false;
            std::string entity = raw.substr(i + 1, end - i - 1);
            if (entity == "amp") out += '&';
            else if (entity == "lt") out += '<';
            else if (entity == "gt") out += '>';
            else if (entity == "quot") out += '"';
            else if (entity == "apos") out += '\'';
            else if (entity.size() > 1 && entity[0] == '#') {
                bool hex = entity[1] == 'x' || entity[1] == 'X';
                std::string digits = entity.substr(hex ? 2 : 1);
                if (digits.empty() || digits.size() > 8) return false;
                char* stop = nullptr;
                unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                if (*stop != '\0' || code == 0 || code > 0x10FFFF) return false;
                AppendUtf8(out, code);
            } else {
                return false;
            }
            i = end;
        }
        return true;
    }

    bool ParseElement(Node& node, int depth) {
        if (depth > 64 || pos_ >= s_.size() || s_[pos_] != '<') return false;
        ++pos_;
        node.element = Name();
        if (node.element.empty()) return false;
        for (;;) {
            SkipBlanks();
            if (pos_ >= s_.size()) return false;
            if (StartsWith("/>")) {
                pos_ += 2;
                return true;
            }
            if (s_[pos_] == '>') {
                ++pos_;
                break;
            }
            std::string name = Name();
            SkipBlanks();
            if (name.empty() || pos_ >= s_.size() || s_[pos_] != '=') return false;
            ++pos_;
            SkipBlanks();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return false;
            char quote = s_[pos_++];
            size_t end = s_.find(quote, pos_);
            if (end == std::string::npos) return false;
            std::string value;
            if (!Decode(s_.substr(pos_, end - pos_), value)) return false;
            node.attributes.emplace_back(name, value);
            pos_ = end + 1;
        }
        std::string raw;
        for (;;) {
            if (pos_ >= s_.size()) return false;
            if (StartsWith("<!--")) {
                if (!SkipPast("-->")) return false;
            } else if (StartsWith("</")) {
                pos_ += 2;
                if (Name() != node.element) return false;
                SkipBlanks();
                if (pos_ >= s_.size() || s_[pos_] != '>') return false;
                ++pos_;
                return Decode(raw, node.text);
            } else if (s_[pos_] == '<') {
                node.children.emplace_back();
                if (!ParseElement(node.children.back(), depth + 1)) return false;
            } else {
                raw += s_[pos_++];
            }
        }
    }

    const std::string& s_;
    size_t pos_ = 0;
};

const Node* FindChild(const Node& parent, const char* element, const std::string& name) {
    for (const auto& child : parent.children) {
        const std::string* childName = child.Attribute("name");
        if (child.element == element && childName && SameNoCase(*childName, name)) return &child;
    }
    return nullptr;
}

// A key attribute may name several levels ("software\microsoft"); walk the path one component
// at a time, also into keys whose names hold several components.
const Node* FindKey(const Node& start, const std::vector<std::string>& parts, size_t first) {
    if (first == parts.size()) return &start;
    for (const auto& child : start.children) {
        const std::string* childName = child.Attribute("name");
        if (child.element != "key" || !childName) continue;
        std::vector<std::string> own;
        std::stringstream split(*childName);
        for (std::string part; std::getline(split, part, '\\');)
            if (!part.empty()) own.push_back(part);
        if (own.empty() || first + own.size() > parts.size()) continue;
        bool match = true;
        for (size_t i = 0; i < own.size() && match; ++i) match = SameNoCase(own[i], parts[first + i]);
        if (!match) continue;
        if (const Node* found = FindKey(child, parts, first + own.size())) return found;
    }
    return nullptr;
}

bool ParseNumber(const std::string& text, uint64_t& number) {
    std::string trimmed = text;
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.pop_back();
    size_t start = 0;
    while (start < trimmed.size() && static_cast<unsigned char>(trimmed[start]) <= ' ') ++start;
    trimmed = trimmed.substr(start);
    if (trimmed.empty()) return false;
    char* stop = nullptr;
    errno = 0;
    bool negative = trimmed[0] == '-';
    std::string digits = negative ? trimmed.substr(1) : trimmed;
    int base = digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
    if (negative) {
        long long value = std::strtoll(trimmed.c_str(), &stop, base);
        number = static_cast<uint64_t>(value);
    } else {
        number = std::strtoull(trimmed.c_str(), &stop, base);
    }
    return errno == 0 && *stop == '\0';
}

}  // namespace

std::string RegistryFilePath() { return ConfigFolder() + "/veltrane/registry.xml"; }

RegistryKeyHandle::RegistryKeyHandle() = default;
RegistryKeyHandle::~RegistryKeyHandle() = default;

int RegistryKeyHandle::OpenRoot(const std::string& rootName) {
    std::ifstream in(RegistryFilePath(), std::ios::binary);
    if (!in) return ENOENT;
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    auto document = std::make_shared<Document>();
    if (!MiniXmlParser(text).ParseDocument(document->root) || document->root.element != "registry") return EINVAL;
    const Node* root = FindChild(document->root, "key", rootName);
    if (!root) return ENOENT;
    document_ = document;
    node_ = root;
    return 0;
}

int RegistryKeyHandle::OpenSubKey(const std::string& path, RegistryKeyHandle& target) const {
    if (!node_) return ENOENT;
    std::vector<std::string> parts;
    std::stringstream split(path);
    for (std::string part; std::getline(split, part, '\\');)
        if (!part.empty()) parts.push_back(part);
    const Node* found = FindKey(*node_, parts, 0);
    if (!found) return ENOENT;
    auto keep = document_;  // target may be this very handle
    target.document_ = keep;
    target.node_ = found;
    return 0;
}

int RegistryKeyHandle::GetValue(const std::string& name, RegistryValue& value) const {
    if (!node_) return ENOENT;
    const Node* found = FindChild(*node_, "value", name);
    if (!found) return ENOENT;
    const std::string* typeName = found->Attribute("type");
    std::string type = typeName ? *typeName : std::string("sz");
    value = RegistryValue();
    using Type = RegistryValue::Type;
    if (SameNoCase(type, "sz") || SameNoCase(type, "expand_sz")) {
        value.type = SameNoCase(type, "sz") ? Type::String : Type::ExpandString;
        value.strings.push_back(found->text);
    } else if (SameNoCase(type, "multi_sz")) {
        value.type = Type::MultiString;
        for (const auto& child : found->children)
            if (child.element == "string") value.strings.push_back(child.text);
    } else if (SameNoCase(type, "dword") || SameNoCase(type, "qword")) {
        bool dword = SameNoCase(type, "dword");
        if (!ParseNumber(found->text, value.number)) return EINVAL;
        value.type = dword ? Type::Dword : Type::Qword;
        if (dword) value.number &= 0xFFFFFFFFu;
    } else if (SameNoCase(type, "binary")) {
        value.type = Type::Binary;
    }
    return 0;
}

bool RegistryKeyHandle::IsOpen() const { return node_ != nullptr; }

void RegistryKeyHandle::Close() {
    node_ = nullptr;
    document_.reset();
}

}  // namespace veltrane::platform
