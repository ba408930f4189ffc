#pragma once
// Resource libraries: named binary resources packed into one file or block of memory. Layout
// (little-endian): int32 0, int32 N (index size), int32 D (data size), N bytes of index document
// (any form YXmlNode::Load reads; Save writes compressed YBX), D bytes of data. The index holds an
// element "resources" whose "resource..." children name each resource ("id") and its window of
// the data ("offset", "size", optional "compressed": zlib).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/ystring.h"
#include "io/streams/memory_stream.h"
#include "io/compression/zlib_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

/// One resource: a window into its library's data block. Lives until the library reloads, is
/// cleared or is destroyed. One reader at a time (its streams are shared and rewound).
class YResource {
public:
    YResource(const YString& id, YXmlNode* element);
    YResource(const YResource&) = delete;
    YResource& operator=(const YResource&) = delete;

    const YString& Id() const { return id_; }
    bool IsCompressed() const { return compressed_ != 0; }
    /// The index element the entry came from; belongs to the library's index.
    YXmlNode* Element() const { return element_; }

    /// The stream to read the bytes from, rewound: the memory window, or for a compressed
    /// resource the inflater over it, restarted at the first byte.
    YStream& GetStream();
    /// The memory window, rewound. Throws "Attempt to attach compressed resource using
    /// memory-stream." (code 0) for a compressed resource.
    YMemoryStream& GetMemoryStream();
    /// The bytes as the library stores them (zlib's for a compressed resource), in place.
    const uint8_t* StoredBytes() const { return memory_.Data(); }
    int64_t StoredSize() { return memory_.GetSize(); }

private:
    friend class YResourceLibrary;

    YString id_;
    YMemoryStream memory_;
    YZlibStream inflater_;
    int64_t compressed_ = 0;
    YXmlNode* element_ = nullptr;
};

/// A resource library; the object itself is the root of the index document. Filled by one load,
/// then only read. A library attached to memory (LoadFromMemory) must not outlive that memory.
/// Every load first forgets the old content; after a failed load the library is empty or partly
/// built. Damaged sizes (a negative size, a window outside the data, a short stream) are refused
/// with a YException before anything is read out of bounds.
class YResourceLibrary : public YXmlNode {
public:
    YResourceLibrary() = default;
    ~YResourceLibrary();
    YResourceLibrary(const YResourceLibrary&) = delete;
    YResourceLibrary& operator=(const YResourceLibrary&) = delete;

    /// Reads a library from the stream's position, copying index and data. A short header or
    /// body throws "Could not read the required data from stream." (code 256).
    void Load(YStream& stream);
    /// The same layout, but the index and data are borrowed from the memory stream's block,
    /// from its position on; nothing is copied.
    void LoadFromMemory(YMemoryStream& stream);
    /// Opens the file (its open error propagates) and loads it with Load.
    void LoadFile(const YString& path);
    /// Writes the library; the index as compressed YBX.
    void Save(YStream& stream) const;

    /// Ids compare ignoring ASCII case and accents; the first match wins.
    bool HasResource(const YString& id) const;
    /// The resource with its memory window rewound. Throws "Cannot find requested resource
    /// ({0})." (code 0).
    YResource& GetResource(const YString& id) const;
    int32_t Count() const { return static_cast<int32_t>(resources_.size()); }
    YResource& At(int32_t index) const { return *resources_[static_cast<size_t>(index)]; }

    /// Deletes the entries unless keepEntries; frees the table's storage when asked.
    void Clear(bool keepEntries, bool releaseStorage);
    /// Builds the entries from the index and the data block. Throws "Could not find required
    /// attribute ({0})." for an entry without "id", "offset" or "size".
    void BuildTable();
    /// Entries, index and data block all go.
    void Close();

    const uint8_t* Data() const { return data_; }
    int64_t DataSize() const { return dataSize_; }
    bool IsDataBorrowed() const { return borrowed_; }

private:
    std::vector<std::unique_ptr<YResource>> resources_;
    std::vector<uint8_t> owned_;
    uint8_t* data_ = nullptr;
    int64_t dataSize_ = 0;
    bool borrowed_ = false;
};

}  // namespace veltrane::inline xml
