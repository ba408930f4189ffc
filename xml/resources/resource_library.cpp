/*
 * Reads and writes a block made of a 12-byte header, an index document and raw data, and serves
 * the data as named resources. Each load closes the old content, parses the index into this
 * object's own node tree, sets the data pointer and size, and then has the table built from both.
 * Entries hold pointers into the tree and the data block instead of copies, so they must go before
 * either of these does. Lookups scan the table in index order.
 */
#include "xml/resources/resource_library.h"

#include <cstring>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/containers/hashed_name.h"
#include "io/streams/file_stream.h"
#include "xml/dom/xml_names.h"

namespace veltrane::inline xml {

namespace {

constexpr int64_t kResourceReadBlock = 65536;

// Shifts assemble the value lowest byte first, whatever the host's byte order: 10 01 00 00 in hex
// is 272. A set top bit gives a negative number, which the loaders must refuse.
int32_t ReadInt32(YStream& stream) {
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) < 4) YStream::ThrowIncompleteRead();
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteInt32(YStream& stream, int64_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
    stream.Write(bytes, 4);
}

// Reads exactly n bytes; the buffer grows with what arrives, so a damaged size cannot make it
// allocate more than the stream holds.
void ReadResourceBytes(YStream& stream, std::vector<uint8_t>& bytes, int64_t n) {
    if (n < 0) YStream::ThrowIncompleteRead();
    bytes.clear();
    while (static_cast<int64_t>(bytes.size()) < n) {
        const size_t have = bytes.size();
        // Asks for the remainder or one block, whichever is smaller: 150000 bytes arrive as 65536,
        // 65536 and 18928.
        const int64_t want = n - static_cast<int64_t>(have) < kResourceReadBlock ? n - static_cast<int64_t>(have)
                                                                                 : kResourceReadBlock;
        bytes.resize(have + static_cast<size_t>(want));
        // The address is taken after the resize, which may have moved the buffer.
        const int64_t got = stream.Read(bytes.data() + have, want);
        if (got < want) YStream::ThrowIncompleteRead();
    }
}

bool SameId(const YString& a, const YString& b) { return XmlNamesEqual(a, b); }

YHashedName Attr(const char* name) { return YHashedName::FromLiteral(name); }

}  // namespace

// ---- YResource

YResource::YResource(const YString& id, YXmlNode* element) : id_(id), element_(element) {}

YStream& YResource::GetStream() {
    if (!compressed_) {
        memory_.Seek(0, 0);
        return memory_;
    }
    // The inflater is ended before its source is rewound, then started again on it, so every call
    // delivers the resource from its first byte.
    inflater_.Terminate();
    memory_.Seek(0, 0);
    inflater_.Init(&memory_, false, 0);
    return inflater_;
}

YMemoryStream& YResource::GetMemoryStream() {
    if (compressed_)
        throw YException(YString("Attempt to attach compressed resource using memory-stream."), YException::kGeneral);
    memory_.Seek(0, 0);
    return memory_;
}

// ---- YResourceLibrary

YResourceLibrary::~YResourceLibrary() { Close(); }

void YResourceLibrary::Clear(bool keepEntries, bool releaseStorage) {
    if (keepEntries) {
        // Releasing gives up ownership without deleting: the entries outlive the table, and their
        // windows still point into the data block.
        for (auto& entry : resources_) static_cast<void>(entry.release());
    }
    resources_.clear();
    if (releaseStorage) resources_.shrink_to_fit();
}

void YResourceLibrary::Close() {
    // Entries go first because they point into the index tree and the data block, which are freed
    // next.
    Clear(false, true);
    YXmlNode::Clear();
    owned_.clear();
    owned_.shrink_to_fit();
    data_ = nullptr;
    dataSize_ = 0;
    borrowed_ = false;
}

void YResourceLibrary::Load(YStream& stream) {
    Close();
    // The first header field is skipped without looking at its value.
    ReadInt32(stream);
    const int32_t indexSize = ReadInt32(stream);
    const int32_t dataSize = ReadInt32(stream);
    {
        std::vector<uint8_t> index;
        ReadResourceBytes(stream, index, indexSize);
        YMemoryStream indexStream;
        indexStream.Attach(index.data(), static_cast<int64_t>(index.size()));
        // The base class is named because a plain Load would call this method again. The index
        // buffer is freed at the end of this block, before the data is read.
        YXmlNode::Load(indexStream);
    }
    ReadResourceBytes(stream, owned_, dataSize);
    // The pointer is taken once owned_ has its final size; resizing the vector later would leave
    // it and the entries' windows dangling.
    data_ = owned_.data();
    dataSize_ = dataSize;
    BuildTable();
}

void YResourceLibrary::LoadFromMemory(YMemoryStream& stream) {
    Close();
    ReadInt32(stream);
    const int64_t indexSize = ReadInt32(stream);
    const int64_t dataSize = ReadInt32(stream);
    int64_t position = stream.GetPosition();
    // Subtracting step by step avoids overflow in a sum. With 1000 bytes, position 12 and an index
    // of 300, the data may take at most 688.
    if (indexSize < 0 || dataSize < 0 || indexSize > stream.GetSize() - position ||
        dataSize > stream.GetSize() - position - indexSize)
        YStream::ThrowIncompleteRead();
    YMemoryStream indexStream;
    indexStream.Attach(stream.Data() + position, indexSize);
    YXmlNode::Load(indexStream);
    // The index was parsed through a separate stream, so the caller's stream must be moved past
    // it. It is left at the start of the data.
    stream.Seek(indexSize, 1);
    position = stream.GetPosition();
    data_ = stream.Data() + position;
    dataSize_ = dataSize;
    borrowed_ = true;
    BuildTable();
}

void YResourceLibrary::LoadFile(const YString& path) {
    YFileStream file;
    file.Open(path, YFileStream::kRead);
    Load(file);
    file.Close();
}

void YResourceLibrary::BuildTable() {
    YXmlNode* resources = GetOrAddSubItem(YString("resources"));
    YXmlChildIterator it;
    it.InitNamed(*resources, YString("resource"));
    while (it.NextPrefixed()) {
        YXmlNode* element = it.Current();
        auto entry = std::make_unique<YResource>(element->GetRequiredAttribute(Attr("id")).ToString(), element);
        // GetAttribute takes no name and relies on the HasAttribute call just before it, so keep
        // the two together.
        entry->compressed_ = element->HasAttribute(Attr("compressed")) ? element->GetAttribute().ToInt() : 0;
        const int64_t size = element->GetRequiredAttribute(Attr("size")).ToInt();
        const int64_t offset = element->GetRequiredAttribute(Attr("offset")).ToInt();
        // Comparing size with what remains after offset cannot overflow. With 100 bytes of data,
        // offset 90 allows a size up to 10, and offset 100 only size 0.
        if (offset < 0 || size < 0 || offset > dataSize_ || size > dataSize_ - offset) {
            YFormat format(YString("Resource ({0}) lies outside the library's data."));
            format.AddText(entry->id_);
            throw YException(format.text, YException::kIo);
        }
        if (size > 0) entry->memory_.Attach(data_ + offset, size);
        // Entries are held by pointer, so references handed out and the inflater's source keep
        // their addresses when the table grows.
        resources_.push_back(std::move(entry));
    }
}

void YResourceLibrary::Save(YStream& stream) const {
    // The index is written to memory first because its size has to precede it in the header.
    YMemoryStream index;
    SaveYbx(index, true);
    WriteInt32(stream, 0);
    WriteInt32(stream, index.GetSize());
    WriteInt32(stream, dataSize_);
    stream.Write(index.Data(), index.GetSize());
    if (dataSize_ > 0) stream.Write(data_, dataSize_);
}

bool YResourceLibrary::HasResource(const YString& id) const {
    for (const auto& entry : resources_) {
        if (SameId(entry->id_, id)) return true;
    }
    return false;
}

YResource& YResourceLibrary::GetResource(const YString& id) const {
    for (const auto& entry : resources_) {
        if (SameId(entry->id_, id)) {
            // Only the stored bytes are rewound here; GetStream restarts the inflater of a
            // compressed resource.
            entry->memory_.Seek(0, 0);
            return *entry;
        }
    }
    YFormat format(YString("Cannot find requested resource ({0})."));
    format.AddText(id);
    throw YException(format.text, YException::kGeneral);
}

}  // namespace veltrane::inline xml
