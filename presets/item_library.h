#pragma once
// The item library: an index of the item files below one folder, with each item's category
// memberships, preset count and favourite and used marks. What item files hold is learned once
// and kept in the folder's "cache.dat"; an item file is read again only when it is new or its
// creation time changed.
//
// Item files are Blowfish-enciphered (chained blocks, zero initial vector, the owner's key text)
// zlib documents, or plain documents. That form only keeps a casual look out: it carries no check
// value and protects nothing against anyone who has the program. No key is built in.
//
// A library belongs to its owner's thread; it has no lock.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/file_type_filter.h"
#include "core/base/ystring.h"
#include "core/time/date_time.h"
#include "graphics/bitmap/bitmap.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

/// Author and information of an item, exchanged as the attributes "Author", "WWW", "EMail" and
/// "Info".
struct ItemInfo {
    YString author;
    YString www;
    YString email;
    YString infoText;

    /// Saving writes each non-empty text; loading sets each text, empty when its attribute is
    /// missing.
    void Exchange(bool save, YXmlNode& element);
};

/// One category of the owner: at most 64 values, valueKeys[i] names value i in item documents.
struct ItemCategory {
    YString name;
    std::vector<YString> values;
    std::vector<YString> valueKeys;
};

/// One indexed item file.
struct LibraryItem {
    /// Sets fileName from the name (the text after the last '\', else after the last '/').
    explicit LibraryItem(const YString& itemName);

    YString name;      // the path relative to the folder, '/' between levels
    YString fileName;  // the last component of name
    /// Word c (0..15): bit i when the item belongs to value i of category c; word 16 + c: bit i
    /// when it excludes that value.
    std::array<uint64_t, 32> categoryMasks{};
    // Carried for the owner; the library sets them once and never reads them.
    double weight = 0.5;
    std::array<uint8_t, 4> ownerBytes{1, 0, 0, 1};
    int32_t ownerNumber = 2;
    YString ownerText;
    YDateTime fileTime;        // creation time in UTC, whole seconds; 1980-01-01 until known
    int32_t presetCount = -1;  // -1 until counted
    uint8_t flag0 = 0;
    uint8_t favourite = 0;
    uint8_t used = 0;
    uint8_t flag3 = 0;
    ItemInfo info;    // never filled by the library
    YBitmap picture;  // not used by the library
    int16_t spare = 0;
};

/// The item library. The owner sets folder, extensions, keyText, version and categories, then
/// calls LoadCache and reads items.
class ItemLibrary {
public:
    static constexpr int32_t kMaxCategories = 16;
    static constexpr int32_t kMaxCategoryValues = 64;

    ItemLibrary() = default;
    ItemLibrary(const ItemLibrary&) = delete;
    ItemLibrary& operator=(const ItemLibrary&) = delete;

    /// Rebuilds items from the folder listing, "cache.dat", the item files and "Favourites.xml".
    /// Failures are handled inside: an unreadable item file is left out, an unreadable index
    /// means every item file is read. An index of another "Version" is rebuilt from the files.
    void LoadCache();
    /// Writes "cache.dat" whole or not at all; a failure leaves the old file and is not reported.
    void SaveCache();
    /// Reads the item file (relative to folder, confined to it) into the document. The inflated
    /// form may hold at most kMaxInflatedDocument bytes. Throws YException when the file cannot
    /// be opened or read in either form.
    void ReadItemFile(const YString& itemName, YXmlNode& document);
    /// Sets the membership and exclusion words of each category from the document's
    /// "CategoryState"; words of categories that do not exist stay as they are.
    void ExchangeCategoryState(std::array<uint64_t, 32>& masks, YXmlNode& document) const;
    /// Counts the "preset" elements of the item's companion presets file (0 when it cannot be
    /// read); true when the count differs from the one stored before.
    bool CountPresets(LibraryItem& item);
    /// Sets favourite and used on the items that "Favourites.xml" names.
    void LoadFavourites();

    std::vector<std::unique_ptr<ItemCategory>> categories;  // at most kMaxCategories
    std::vector<std::unique_ptr<LibraryItem>> items;        // natural order of fileName
    YString extensions;                                     // without dots, ';' between several
    FileTypeFilterList filters;                             // set from extensions at the first load
    YString folder;
    YString keyText;  // the cipher takes its first 56 characters
    YString version;

private:
    void SortItems();
    /// The first item whose name equals the text exactly, else the first equal ignoring case and
    /// accents; null when none does.
    LibraryItem* FindItem(const YString& itemName) const;
};

/// Loads the item information from the document root's child "CategoryItemInfo" (a missing one
/// counts as empty).
void ReadCategoryItemInfo(YXmlNode& document, ItemInfo& info);

}  // namespace veltrane::inline presets
