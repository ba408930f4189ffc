#pragma once
// The text search filter: "a|b" finds texts that contain a or b, "a&b" texts that contain both,
// without regard to case or accents. Built by its owner, then only read (any thread).

#include <memory>
#include <vector>

#include "core/text/text_searcher.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {

class TextFilter {
public:
    /// Replaces the filter: alternatives at '|', words at '&' (a last empty field is dropped;
    /// an alternative without words is left out; an empty word matches everything).
    void SetText(const YString& text);
    /// Without onlyDrop deletes the word lists and their searchers, with onlyDrop only forgets
    /// them; with freeStorage also frees the list's storage.
    void Clear(bool onlyDrop, bool freeStorage);
    /// True when there are no alternatives, or every word of some alternative is in the text.
    bool Matches(const YString& text) const;
    /// The same over n UTF-16 units, as a text holding them would be searched.
    bool Matches(const char16_t* units, int32_t n) const;
    int32_t AlternativeCount() const noexcept { return static_cast<int32_t>(alternatives_.size()); }

private:
    using WordList = std::vector<std::unique_ptr<TextSearcher>>;
    std::vector<std::unique_ptr<WordList>> alternatives_;
};

}  // namespace veltrane::inline core
