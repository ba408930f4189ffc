#pragma once
// Lists of named extension sets ("Audio files": wav;aif ...) that file listings and selectors
// use to accept file names. Built at start-up or by their owners, then only read (any thread).

#include <memory>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {

/// One named set of extensions, sorted; no extensions accepts every file.
struct FileFilter {
    /// The patterns text is split at ';' (an empty field between two separators is an empty
    /// pattern) and sorted with SortStrings, so the list's binary search finds them.
    FileFilter(const YString& description, const YString& patternsText);
    YString description;
    YArray<YString> patterns;
};

class FileTypeFilterList {
public:
    FileTypeFilterList() = default;
    virtual ~FileTypeFilterList();  // DestroyArray
    FileTypeFilterList(const FileTypeFilterList&) = delete;
    FileTypeFilterList& operator=(const FileTypeFilterList&) = delete;

    /// Whether a file name passes: its extension (text after the last '.') has a filter.
    virtual bool Accepts(const YString& fileName) const;

    void Add(const YString& description, const YString& patternsText);
    /// Appends a filter made elsewhere (its patterns sorted as the constructor sorts them).
    void Add(std::unique_ptr<FileFilter> filter) { filters_.push_back(std::move(filter)); }
    /// The first filter, in the order added, without patterns or holding the extension (case
    /// and accents ignored); null when none does. The list keeps ownership.
    const FileFilter* FindFilter(const YString& extension) const;
    /// Without onlyDrop deletes every filter, with onlyDrop only forgets them; with freeStorage
    /// also frees the list's storage.
    void ClearArray(bool onlyDrop, bool freeStorage);
    void DestroyArray() noexcept;
    int32_t Count() const noexcept { return static_cast<int32_t>(filters_.size()); }
    /// The filter at an index inside the list, in the order added.
    const FileFilter& At(int32_t index) const { return *filters_[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<FileFilter>> filters_;
};

/// A record of three texts, owned by a StringTripleList (the buckets of a module's name table).
struct StringTriple {
    YString first;
    YString second;
    YString third;
};

class StringTripleList {
public:
    void Add(std::unique_ptr<StringTriple> record) { records_.push_back(std::move(record)); }
    /// Emptied like a file-type filter list: without onlyDrop the records are deleted, with
    /// onlyDrop only forgotten (their new owner took them); freeStorage frees the storage too.
    void Clear(bool onlyDrop, bool freeStorage);
    int32_t Count() const noexcept { return static_cast<int32_t>(records_.size()); }
    const StringTriple& At(int32_t index) const { return *records_[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<StringTriple>> records_;
};

}  // namespace veltrane::inline core
