#include "xml/dom/save_xml_file.h"

#include <algorithm>
#include <cstring>

#include "core/text/utf8_codec.h"
#include "core/base/exception.h"
#include "io/compression/zlib_stream.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

// The digest of a byte stream, taken as the bytes go by: 8-byte words (little-endian, the last
// one padded with zeros) through two 64-bit lanes, each step a bijection of the lane for a fixed
// word, so that two streams of one length that differ in one word always end with other lanes;
// the length comes last.
class ByteDigest {
public:
    void Add(const uint8_t* bytes, size_t length) {
        total_ += length;
        if (carried_ > 0) {
            const size_t take = std::min(length, 8 - carried_);
            std::memcpy(carry_ + carried_, bytes, take);
            carried_ += take;
            bytes += take;
            length -= take;
            if (carried_ < 8) return;
            Word(Load(carry_));
            carried_ = 0;
        }
        for (; length >= 8; bytes += 8, length -= 8) Word(Load(bytes));
        std::memcpy(carry_, bytes, length);
        carried_ = length;
    }
    YXmlDigest Finish() {
        if (carried_ > 0) {
            std::memset(carry_ + carried_, 0, 8 - carried_);
            Word(Load(carry_));
            carried_ = 0;
        }
        Word(total_);
        YXmlDigest digest;
        digest.a = Avalanche(a_);
        digest.b = Avalanche(b_ ^ a_);
        digest.valid = true;
        return digest;
    }

private:
    static uint64_t Load(const uint8_t* bytes) {
        uint64_t w;
        std::memcpy(&w, bytes, sizeof w);
        return w;
    }
    void Word(uint64_t w) {
        a_ = RotateLeft((a_ ^ w) * 0x9E3779B97F4A7C15ull, 31);
        b_ = RotateLeft((b_ + w) * 0xC2B2AE3D27D4EB4Full, 27);
    }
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
    uint64_t total_ = 0;
    uint8_t carry_[8] = {};
    size_t carried_ = 0;
};

// A save's bytes in memory, digested as they are written.
class DigestedText final : public YMemoryStream {
public:
    void Write(const void* data, int64_t length) override {
        YMemoryStream::Write(data, length);
        if (length > 0) digest_.Add(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
    }
    YXmlDigest Finish() { return digest_.Finish(); }

private:
    ByteDigest digest_;
};

// Only the digest of what is written; the bytes are not kept.
class DigestSink final : public YStream {
public:
    void Write(const void* data, int64_t length) override {
        if (length <= 0) return;
        digest_.Add(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
        written_ += length;
    }
    int64_t GetPosition() override { return written_; }
    int64_t GetSize() override { return written_; }
    void Flush() override {}
    bool IsEnd() override { return true; }
    bool IsOpen() override { return true; }
    YXmlDigest Finish() { return digest_.Finish(); }

private:
    ByteDigest digest_;
    int64_t written_ = 0;
};

// The bytes a save of the tree writes to `path`, into `text`; refused (YException) when the text,
// before any compression, is larger than the text reader takes.
void MakeSavedText(const YXmlNode& node, const YString& path, bool compressed, YMemoryStream& text) {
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
}

}  // namespace

void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed) {
    YMemoryStream text;
    MakeSavedText(node, path, compressed, text);
    WriteWholeFile(path, text.Data(), text.GetSize());
}

YXmlDigest DigestXmlTree(const YXmlNode& node) {
    DigestSink sink;
    try {
        node.Save(sink, false, false);
    } catch (const YException&) {
        return YXmlDigest();  // a tree the writer refuses
    }
    return sink.Finish();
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
    // One pass over the tree: the text is made once, and its digest taken as it is made, tells
    // whether the file already holds it.
    DigestedText text;
    try {
        MakeSavedText(node, path, compressed, text);
    } catch (...) {
        saved.Forget();
        throw;
    }
    const YXmlDigest digest = text.Finish();
    if (saved.Holds(path, digest, compressed)) return;
    saved.Forget();
    WriteWholeFile(path, text.Data(), text.GetSize());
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
