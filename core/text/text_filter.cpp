/*
 * Turns a filter text such as "a&b|c" into lists of prepared searchers, one list for an
 * alternative, and tests texts against them. A text passes as soon as every searcher of one list
 * finds its word; a filter without lists passes everything. Setting the text drops the old lists
 * before it builds new ones, so it must not overlap with matching.
 */
#include "core/text/text_filter.h"

#include "core/base/array.h"

namespace veltrane::inline core {

void TextFilter::SetText(const YString& text) {
    Clear(false, false);
    YArray<YString> alternatives;
    text.Split(u'|', alternatives, YString());
    for (const YString& alternative : alternatives) {
        YArray<YString> words;
        alternative.Split(u'&', words, YString());
        // An empty alternative, as in "a||b", splits into no words. Its empty list would leave
        // `all` true and let every text through, so it is skipped.
        if (words.Count() == 0) continue;
        auto list = std::make_unique<WordList>();
        for (const YString& word : words) {
            auto searcher = std::make_unique<TextSearcher>();
            searcher->SetPattern(word, false);
            list->push_back(std::move(searcher));
        }
        alternatives_.push_back(std::move(list));
    }
}

void TextFilter::Clear(bool onlyDrop, bool freeStorage) {
    if (onlyDrop) {
        // The caller owns the word lists now.
        for (auto& list : alternatives_) static_cast<void>(list.release());
    }
    // After the release above the pointers are null, so clearing deletes nothing; otherwise it
    // deletes the lists and their searchers.
    alternatives_.clear();
    if (freeStorage) alternatives_.shrink_to_fit();
}

bool TextFilter::Matches(const YString& text) const {
    if (alternatives_.empty()) return true;
    for (const auto& list : alternatives_) {
        bool all = true;
        for (const auto& searcher : *list) {
            if (searcher->Find(text, 0) < 0) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

bool TextFilter::Matches(const char16_t* units, int32_t n) const {
    if (alternatives_.empty()) return true;
    // The words ignore case (SetText): the text is folded once for all of them. A searcher that
    // heeds case searches the units themselves.
    constexpr int32_t kRoom = 256;
    char16_t room[kRoom];
    std::vector<char16_t> large;
    char16_t* folded = room;
    // Up to 256 units are folded on the stack; only a longer text costs an allocation.
    if (n > kRoom) {
        large.resize(static_cast<size_t>(n));
        folded = large.data();
    }
    if (n > 0) FoldForSearch(units, n, false, folded);
    for (const auto& list : alternatives_) {
        bool all = true;
        for (const auto& searcher : *list) {
            const int32_t at = searcher->CaseSensitive() ? SearchWide(*searcher, units, n, 0)
                                                         : SearchFolded(*searcher, folded, n, 0);
            if (at < 0) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

}  // namespace veltrane::inline core
