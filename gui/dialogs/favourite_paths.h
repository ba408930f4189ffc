#pragma once
// The directory tree's favourites: a list of folders kept in "FavouritePaths.xml" (one "Path"
// child per folder under the root element), read anew whenever its menu is built or the list
// changes. YFavouritePaths reads the file (bounded: a file that is too large or not readable is
// never used and never rewritten), builds the menu's entries and carries out a chosen entry
// through FavouritesHost, the tree's side. GUI thread only.

#include <cstdint>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

/// What a chosen favourites entry needs of the directory tree.
class FavouritesHost {
public:
    virtual ~FavouritesHost() = default;
    /// The current item's path ('/'-separated), of the root when there is none.
    virtual YString SelectedFavouritePath() = 0;
    /// Returns to the drives view (root path "", captioned "Root") and opens and selects the
    /// path, notifying both changes.
    virtual void ShowFavourite(const YString& path) = 0;
    /// Message boxes with the tree as parent: "Information", "Error", and "Question" with Yes as
    /// the default.
    virtual void ShowFavouritesInformation(const YString& text) = 0;
    virtual void ShowFavouritesError(const YString& text) = 0;
    virtual bool AskFavouritesQuestion(const YString& text) = 0;
};

/// One row of the favourites menu; a separator has id kSeparatorId and no text.
struct FavouriteMenuEntry {
    YString text;
    int32_t icon = 0;
    int32_t id = 0;
};

class YFavouritePaths {
public:
    static constexpr int32_t kAddId = 10000;
    static constexpr int32_t kRemoveId = 10001;
    static constexpr int32_t kSeparatorId = -1;
    static constexpr int32_t kDirectoryIcon = 42;
    static constexpr int32_t kAddIcon = 12;
    static constexpr int32_t kRemoveIcon = 13;
    /// Larger files are refused unread.
    static constexpr int64_t kMaxFileBytes = 4 << 20;

    /// The file in the user data folder ("FavouritePaths.xml").
    static YString DefaultFilePath();

    explicit YFavouritePaths(YString filePath) : filePath_(std::move(filePath)) {}

    /// Reads the file anew (missing or unreadable: no favourites) and returns the menu: the
    /// favourites sorted without regard to case (ids 0..n-1, the directory icon), a separator when
    /// there is one, then the add and remove entries.
    std::vector<FavouriteMenuEntry> BuildMenu();
    /// The favourites of the menu last built, sorted; an entry's id is its index.
    const YArray<YString>& MenuPaths() const { return menuPaths_; }

    /// Carries out the menu's choice; ids that name nothing are ignored.
    void OnChosen(int32_t id, FavouritesHost& host);

    /// Replaces doc by the file's document (a missing file gives an empty "FavouritePaths"
    /// root). False, with the reason in error and doc empty, when the file is too large or
    /// cannot be read.
    static bool LoadDocument(const YString& filePath, YXmlNode& doc, YString& error);

private:
    void Add(FavouritesHost& host, const YString& path);
    // Loads the file, deletes the first "Path" child holding exactly the path and writes the
    // file whole; false when there was no such child. Errors go to the host.
    bool RemoveFromFile(FavouritesHost& host, const YString& path);
    void Save(const YXmlNode& doc) const;

    YString filePath_;
    YArray<YString> menuPaths_;
};

}  // namespace veltrane::inline gui
