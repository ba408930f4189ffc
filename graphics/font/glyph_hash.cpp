/*
 * Spreads glyph records over buckets sorted by code, so lookup and insertion each do a binary
 * search within one bucket. The buckets hold raw pointers, which Clear deletes, also on
 * destruction.
 */
#include "graphics/font/glyph_hash.h"

#include <algorithm>

#include "graphics/font/font_face.h"

namespace veltrane::inline graphics {

GlyphHash::GlyphHash() = default;

GlyphHash::~GlyphHash() { Clear(false, true); }

YGlyph* GlyphHash::Find(uint16_t code) const {
    if (bucketCount_ == 0) return nullptr;
    // Codes 0x0141 and 0x0161 share bucket 1, their low five bits being equal.
    const std::vector<Entry>& bucket = buckets_[code & (kBuckets - 1)];
    auto it = std::lower_bound(bucket.begin(), bucket.end(), code,
                               [](const Entry& entry, uint16_t wanted) { return entry.code < wanted; });
    return it != bucket.end() && it->code == code ? it->record : nullptr;
}

void GlyphHash::Insert(uint16_t code, std::unique_ptr<YGlyph> record) {
    if (bucketCount_ == 0) {
        buckets_.resize(kBuckets);
        bucketCount_ = kBuckets;
    }
    std::vector<Entry>& bucket = buckets_[code & (kBuckets - 1)];
    auto it = std::lower_bound(bucket.begin(), bucket.end(), code,
                               [](const Entry& entry, uint16_t wanted) { return entry.code < wanted; });
    bucket.insert(it, Entry{code, record.get()});
    // Let go only once the entry is stored: if the insertion throws, the unique_ptr still frees
    // the record.
    record.release();
    ++entryCount_;
}

void GlyphHash::Clear(bool keepRecords, bool freeBuckets) {
    for (std::vector<Entry>& bucket : buckets_) {
        if (!keepRecords) {
            for (Entry& entry : bucket) delete entry.record;
        }
        bucket.clear();
    }
    if (freeBuckets) std::vector<std::vector<Entry>>().swap(buckets_);
    // Zero even when the array is kept, so Find returns null without searching the emptied
    // buckets.
    bucketCount_ = 0;
    entryCount_ = 0;
}

}  // namespace veltrane::inline graphics
