/*
 * Accepts a file name by looking its extension up in named pattern sets, tried in the order added.
 * Each set is sorted when built and binary-searched later, so the sort order must agree with the
 * comparison used in the search. Both list types share one clearing routine.
 */
#include "core/file_type_filter.h"

#include <algorithm>

#include "core/base/array.h"
#include "core/path.h"
#include "core/text/sort_strings.h"
#include "core/text/text_compare.h"

namespace veltrane::inline core {

FileFilter::FileFilter(const YString& description, const YString& patternsText) : description(description) {
    // Empty text leaves the patterns empty, which FindFilter takes as a match for every extension.
    if (patternsText.IsEmpty()) return;
    patternsText.Split(u';', patterns, YString());
    SortStrings(patterns);
}

FileTypeFilterList::~FileTypeFilterList() { DestroyArray(); }

bool FileTypeFilterList::Accepts(const YString& fileName) const {
    return FindFilter(GetFileExtension(fileName)) != nullptr;
}

void FileTypeFilterList::Add(const YString& description, const YString& patternsText) {
    filters_.push_back(std::make_unique<FileFilter>(description, patternsText));
}

const FileFilter* FileTypeFilterList::FindFilter(const YString& extension) const {
    for (const auto& filter : filters_) {
        // Filters added after one without patterns are never reached.
        if (filter->patterns.Count() == 0) return filter.get();
        int32_t first = 0;
        int32_t last = filter->patterns.Count() - 1;
        // With aif, flac, wav and the extension wav, middle 1 orders lower, first becomes 2 and
        // the next probe matches.
        while (first <= last) {
            const int32_t middle = first + (last - first) / 2;
            const int32_t order = CompareTextNoCase(filter->patterns[middle], extension);
            if (order == 0) return filter.get();
            if (order < 0) {
                first = middle + 1;
            } else {
                last = middle - 1;
            }
        }
    }
    return nullptr;
}


namespace {

// The one clearing routine for lists of owned records.
template <typename Record>
void ClearOwned(std::vector<std::unique_ptr<Record>>& records, bool onlyDrop, bool freeStorage) {
    if (onlyDrop) {
        // Released pointers are null, so the clear below deletes no record; whoever took the
        // records must delete them.
        for (auto& record : records) static_cast<void>(record.release());
    }
    records.clear();
    if (freeStorage) records.shrink_to_fit();
}

}  // namespace

void FileTypeFilterList::ClearArray(bool onlyDrop, bool freeStorage) { ClearOwned(filters_, onlyDrop, freeStorage); }

void FileTypeFilterList::DestroyArray() noexcept { ClearArray(false, true); }

void StringTripleList::Clear(bool onlyDrop, bool freeStorage) { ClearOwned(records_, onlyDrop, freeStorage); }

}  // namespace veltrane::inline core
