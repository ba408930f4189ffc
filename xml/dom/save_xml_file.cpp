#include "xml/dom/save_xml_file.h"

#include <cstring>

#include "core/base/number_text.h"
#include "core/text/utf8_codec.h"
#include "core/base/exception.h"
#include "io/compression/zlib_stream.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

// A text's units as 64-bit words: the first holds the length (bits 48 and up) and the first
// three units, each later one four more; the first unit is in the low bits. Unit is char16_t, or
// unsigned char for Latin-1 bytes.
template <typename Unit, typename Sink>
inline void PackUnits(const Unit* units, int32_t n, Sink&& word) {
    const auto at = [units](int32_t i, int shift) { return static_cast<uint64_t>(units[i]) << shift; };
    uint64_t first = static_cast<uint64_t>(static_cast<uint32_t>(n)) << 48;
    if (n > 0) first |= at(0, 0);
    if (n > 1) first |= at(1, 16);
    if (n > 2) first |= at(2, 32);
    word(first);
    int32_t i = 3;
    for (; n - i >= 4; i += 4) {
        if constexpr (sizeof(Unit) == 2) {
            uint64_t w;
            std::memcpy(&w, units + i, sizeof w);
            word(w);
        } else {
            word(at(i, 0) | at(i + 1, 16) | at(i + 2, 32) | at(i + 3, 48));
        }
    }
    switch (n - i) {
        case 1: word(at(i, 0)); break;
        case 2: word(at(i, 0) | at(i + 1, 16)); break;
        case 3: word(at(i, 0) | at(i + 1, 16) | at(i + 2, 32)); break;
        default: break;
    }
}

// What a part of the word stream is: a node's name, an attribute's name, a node's end.
enum PartTag : uint64_t { kNodeTag = 1, kAttributeTag = 2, kEndTag = 3 };

// Two 64-bit lanes, each step a bijection of the lane for a fixed word: a tree that differs in
// one word always ends with other lanes. A name is one word, a hash of its units (its length
// among them) above the three bits that say whose name it is; a value follows its name as the
// units the writers write (whatever their storage or kind: the integer 0 and the text "0" digest
// alike), its length first. So the stream reads back one way only. The few literal names a tree
// repeats are hashed once a digest.
class TreeDigest {
public:
    void Word(uint64_t w) {
        a_ = RotateLeft((a_ ^ w) * 0x9E3779B97F4A7C15ull, 31);
        b_ = RotateLeft((b_ + w) * 0xC2B2AE3D27D4EB4Full, 27);
    }
    template <typename Text>
    void NameOf(const Text& name, PartTag tag) {
        const int32_t n = name.Length();
        if (const char16_t* units = name.Units()) {
            Word((HashOf(units, n) & ~uint64_t{7}) | tag);
            return;
        }
        const char* bytes = name.BorrowedBytes();
        // Literals lie side by side, several to eight bytes: their addresses are mixed first.
        const uint64_t slot = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bytes)) * 0x9E3779B97F4A7C15ull) >> 58;
        Literal& seen = literals_[slot];
        if (seen.bytes != bytes || seen.length != n) {
            seen.bytes = bytes;
            seen.length = n;
            seen.hash = HashOf(reinterpret_cast<const unsigned char*>(bytes), n) & ~uint64_t{7};
        }
        Word(seen.hash | tag);
    }
    void Value(const YVariant& value) {
        const YVariant::Kind kind = value.GetKind();
        if (kind == YVariant::kText) {
            TextOf(value.Text());
        } else if (kind <= YVariant::kInt8) {
            // As the writers write an integer: decimal, a '-' before a negative one.
            const int64_t number = value.ToInt64();
            if (number >= 0 && number <= 9) {  // one digit, the flags' common case
                Word(uint64_t{1} << 48 | static_cast<uint64_t>(u'0' + number));
                return;
            }
            char16_t digits[kMaxNumberDigits + 2];
            char16_t* end = digits + sizeof(digits) / sizeof(digits[0]);
            const int32_t n = FormatSignedDigits(end, number, 10, 0, u' ');
            PackUnits(end - n, n, [this](uint64_t w) { Word(w); });
        } else {
            TextOf(value.ToString());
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
    template <typename Text>
    void TextOf(const Text& text) {
        const int32_t n = text.Length();
        const auto word = [this](uint64_t w) { Word(w); };
        if (const char16_t* units = text.Units()) PackUnits(units, n, word);
        else PackUnits(reinterpret_cast<const unsigned char*>(text.BorrowedBytes()), n, word);
    }
    template <typename Unit>
    static uint64_t HashOf(const Unit* units, int32_t n) {
        uint64_t h = 0x452821E638D01377ull;
        PackUnits(units, n, [&h](uint64_t w) { h = RotateLeft((h ^ w) * 0xFF51AFD7ED558CCDull, 29); });
        return Avalanche(h);
    }
    static uint64_t RotateLeft(uint64_t x, int s) { return (x << s) | (x >> (64 - s)); }
    static uint64_t Avalanche(uint64_t x) {
        x ^= x >> 30;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 27;
        x *= 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

    struct Literal {
        const char* bytes = nullptr;
        int32_t length = 0;
        uint64_t hash = 0;
    };
    static constexpr size_t kLiterals = 64;
    Literal literals_[kLiterals];
    uint64_t a_ = 0x243F6A8885A308D3ull;
    uint64_t b_ = 0x13198A2E03707344ull;
};

bool DigestNode(const YXmlNode& node, TreeDigest& digest, int32_t depth) {
    if (depth > kMaxXmlDepth) return false;
    digest.NameOf(node.ShortName(), kNodeTag);
    digest.Value(node.Value());
    for (const YXmlAttribute* attribute = node.Attributes().First(); attribute; attribute = attribute->next) {
        digest.NameOf(attribute->name.Name(), kAttributeTag);
        digest.Value(attribute->value);
    }
    for (const YXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        if (!DigestNode(*child, digest, depth + 1)) return false;
    digest.Word(kEndTag);
    return true;
}

}  // namespace

void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed) {
    YMemoryStream text;
    int64_t size = 0;
    if (compressed) {
        // As Save(text, true, ...) writes it, counting the text before compression.
        YZlibStream deflater;
        deflater.Init(&text, true, 100);
        node.Save(deflater, false, true);
        size = deflater.GetPosition();
        deflater.Finish();
        deflater.Terminate();
    } else {
        node.Save(text, false, false);
        size = text.GetSize();
    }
    YXmlNode::CheckStoredDocument(path, size, true);
    WriteWholeFile(path, text.Data(), text.GetSize());
}

YXmlDigest DigestXmlTree(const YXmlNode& node) {
    TreeDigest digest;
    if (!DigestNode(node, digest, 1)) return YXmlDigest();
    return digest.Finish();
}

bool YXmlSavedFile::Holds(const YString& path, const YXmlDigest& digest, bool compressed) {
    if (!digest.valid) return false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!known_ || compressed != compressed_ || !(digest == digest_)) return false;
    }
    return StillHolds(path);
}

void YXmlSavedFile::Remember(const YString& path, const YXmlDigest& digest, bool compressed) {
    const std::string native = ToNative(path);
    veltrane::platform::FileIdentity identity;
    const bool known = digest.valid && veltrane::platform::QueryFileIdentity(native, identity);
    Store(known, native, digest, compressed, identity);
}

void YXmlSavedFile::Forget() {
    std::lock_guard<std::mutex> hold(lock_);
    known_ = false;
}

bool YXmlSavedFile::StillHolds(const YString& path) {
    const std::string native = ToNative(path);
    std::lock_guard<std::mutex> hold(lock_);
    if (!known_ || native != path_) return false;
    veltrane::platform::FileIdentity now;
    return veltrane::platform::QueryFileIdentity(native, now) && now == identity_;
}

void YXmlSavedFile::CopyFrom(YXmlSavedFile& other) {
    if (&other == this) return;
    std::unique_lock<std::mutex> hold(other.lock_);
    const bool known = other.known_;
    const std::string path = other.path_;
    const YXmlDigest digest = other.digest_;
    const bool compressed = other.compressed_;
    const veltrane::platform::FileIdentity identity = other.identity_;
    hold.unlock();
    Store(known, path, digest, compressed, identity);
}

void YXmlSavedFile::Store(bool known, const std::string& path, const YXmlDigest& digest, bool compressed,
                          const veltrane::platform::FileIdentity& identity) {
    std::lock_guard<std::mutex> hold(lock_);
    known_ = known;
    path_ = path;
    digest_ = digest;
    compressed_ = compressed;
    identity_ = identity;
}

void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed, YXmlSavedFile& saved) {
    const YXmlDigest digest = DigestXmlTree(node);
    if (saved.Holds(path, digest, compressed)) return;
    saved.Forget();
    SaveXmlFile(node, path, compressed);
    saved.Remember(path, digest, compressed);
}

void LoadXmlFile(YXmlNode& node, const YString& path, YXmlSavedFile& saved) {
    saved.Forget();
    const std::string native = ToNative(path);
    veltrane::platform::FileIdentity before;
    const bool known = veltrane::platform::QueryFileIdentity(native, before);
    // Only XML text begins with '<': the other forms would be written anew as text.
    uint8_t first = 0;
    node.LoadOwnFile(path, &first);
    if (!known || first != '<') return;
    veltrane::platform::FileIdentity after;
    if (!veltrane::platform::QueryFileIdentity(native, after) || !(after == before)) return;
    const YXmlDigest digest = DigestXmlTree(node);
    saved.Store(digest.valid, native, digest, false, before);
}

}  // namespace veltrane::inline xml
