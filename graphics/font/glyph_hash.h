#pragma once
// GlyphHash: the glyph records of a face for codes 256 and above, in 32 buckets chosen by the
// low five bits of the code, each a short array sorted by code. Owned by its face and used
// under the face's glyph lock.

#include <cstdint>
#include <memory>
#include <vector>

namespace veltrane::inline graphics {

struct YGlyph;

class GlyphHash {
public:
    GlyphHash();
    ~GlyphHash();
    GlyphHash(const GlyphHash&) = delete;
    GlyphHash& operator=(const GlyphHash&) = delete;

    /// The record of the code, or null.
    YGlyph* Find(uint16_t code) const;
    /// Takes the record; the first insertion makes the 32 buckets. The code must not be present.
    void Insert(uint16_t code, std::unique_ptr<YGlyph> record);
    /// Empties the hash; keepRecords lets the records go without deleting them (their owner
    /// holds them elsewhere), freeBuckets frees the bucket array too.
    void Clear(bool keepRecords, bool freeBuckets);

    int32_t BucketCount() const { return bucketCount_; }
    int32_t EntryCount() const { return entryCount_; }

    static constexpr int32_t kBuckets = 32;

private:
    struct Entry {
        uint16_t code;
        YGlyph* record;  // owned unless released by Clear(keepRecords)
    };
    std::vector<std::vector<Entry>> buckets_;
    int32_t bucketCount_ = 0;
    int32_t entryCount_ = 0;
};

}  // namespace veltrane::inline graphics
