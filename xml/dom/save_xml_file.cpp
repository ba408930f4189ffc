#include "xml/dom/save_xml_file.h"

#include <cstring>

#include "core/text/utf8_codec.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

// Two 64-bit lanes, each step a bijection of the lane for a fixed word: a tree that differs in
// one word always ends with other lanes. The first word of each part holds its tag, its kind
// and its length, so that a name never reads as a value nor a text runs into the next part.
class TreeDigest {
public:
    void Word(uint64_t w) {
        a_ = RotateLeft((a_ ^ w) * 0x9E3779B97F4A7C15ull, 31);
        b_ = RotateLeft((b_ + w) * 0xC2B2AE3D27D4EB4Full, 27);
    }
    // A borrowed text is a literal that outlives every text made of it and never changes: its
    // address stands for its bytes (the same literal elsewhere only digests apart).
    template <typename Text>
    void TextOf(const Text& text, uint64_t tag) {
        const uint64_t length = static_cast<uint32_t>(text.Length());
        if (const char* bytes = text.BorrowedBytes()) {
            Word(tag | 1u | length << 32);
            Word(reinterpret_cast<uintptr_t>(bytes));
            return;
        }
        Word(tag | 2u | length << 32);
        const char16_t* units = text.Units();
        int32_t i = 0;
        const int32_t n = static_cast<int32_t>(length);
        for (; n - i >= 4; i += 4) {
            uint64_t w;
            std::memcpy(&w, units + i, sizeof w);
            Word(w);
        }
        // The rest, read in fixed-size pieces.
        const int32_t rest = n - i;
        if (rest == 0) return;
        uint32_t low = 0;
        uint16_t high = 0;
        if (rest == 1) {
            std::memcpy(&high, units + i, 2);
        } else {
            std::memcpy(&low, units + i, 4);
            if (rest == 3) std::memcpy(&high, units + i + 2, 2);
        }
        Word(low | static_cast<uint64_t>(high) << 32);
    }
    void Value(const YVariant& value, uint64_t tag) {
        const YVariant::Kind kind = value.GetKind();
        if (kind == YVariant::kText) {
            TextOf(value.Text(), tag | 0x40);
        } else if (kind <= YVariant::kInt8) {
            Word(tag | 0x80 | static_cast<uint64_t>(kind) << 8);
            Word(static_cast<uint64_t>(value.ToInt64()));
        } else {
            TextOf(value.ToString(), tag | 0xC0 | static_cast<uint64_t>(kind) << 8);
        }
    }
    YXmlDigest Finish() const {
        YXmlDigest digest;
        digest.a = Avalanche(a_);
        digest.b = Avalanche(b_ ^ a_);
        digest.valid = true;
        return digest;
    }

private:
    static uint64_t RotateLeft(uint64_t x, int s) { return (x << s) | (x >> (64 - s)); }
    static uint64_t Avalanche(uint64_t x) {
        x ^= x >> 30;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 27;
        x *= 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

    uint64_t a_ = 0x243F6A8885A308D3ull;
    uint64_t b_ = 0x13198A2E03707344ull;
};

constexpr uint64_t kNodeTag = 0x1000;
constexpr uint64_t kAttributeTag = 0x2000;
constexpr uint64_t kValueTag = 0x3000;
constexpr uint64_t kEndTag = 0x4000;

bool DigestNode(const YXmlNode& node, TreeDigest& digest, int32_t depth) {
    if (depth > kMaxXmlDepth) return false;
    digest.TextOf(node.ShortName(), kNodeTag);
    digest.Value(node.Value(), kValueTag);
    for (const YXmlAttribute* attribute = node.Attributes().First(); attribute; attribute = attribute->next) {
        digest.TextOf(attribute->name.Name(), kAttributeTag);
        digest.Value(attribute->value, kAttributeTag | kValueTag);
    }
    for (const YXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        if (!DigestNode(*child, digest, depth + 1)) return false;
    digest.Word(kEndTag);
    return true;
}

}  // namespace

void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed) {
    YMemoryStream text;
    node.Save(text, compressed, false);
    WriteWholeFile(path, text.Data(), text.GetSize());
}

YXmlDigest DigestXmlTree(const YXmlNode& node) {
    TreeDigest digest;
    if (!DigestNode(node, digest, 1)) return YXmlDigest();
    return digest.Finish();
}

bool YXmlSavedFile::Holds(const YString& path, const YXmlDigest& digest, bool compressed) {
    if (!digest.valid) return false;
    const std::string native = ToNative(path);
    std::lock_guard<std::mutex> hold(lock_);
    if (!known_ || compressed != compressed_ || !(digest == digest_) || native != path_) return false;
    veltrane::platform::FileIdentity now;
    return veltrane::platform::QueryFileIdentity(native, now) && now == identity_;
}

void YXmlSavedFile::Remember(const YString& path, const YXmlDigest& digest, bool compressed) {
    const std::string native = ToNative(path);
    veltrane::platform::FileIdentity identity;
    const bool known = digest.valid && veltrane::platform::QueryFileIdentity(native, identity);
    std::lock_guard<std::mutex> hold(lock_);
    known_ = known;
    path_ = native;
    digest_ = digest;
    compressed_ = compressed;
    identity_ = identity;
}

void YXmlSavedFile::Forget() {
    std::lock_guard<std::mutex> hold(lock_);
    known_ = false;
}

void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed, YXmlSavedFile& saved) {
    const YXmlDigest digest = DigestXmlTree(node);
    if (saved.Holds(path, digest, compressed)) return;
    saved.Forget();
    SaveXmlFile(node, path, compressed);
    saved.Remember(path, digest, compressed);
}

}  // namespace veltrane::inline xml
