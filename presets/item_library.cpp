#include "presets/item_library.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/sort_strings.h"
#include "core/text/text_compare.h"
#include "io/compression/zlib_stream.h"
#include "io/crypto/blowfish_stream.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/streams/memory_stream.h"
#include "presets/sorting.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

namespace {

/// The last key text's cipher, keyed. Every item file of a library shares the key, and the key
/// schedule (521 block encryptions) costs more than reading a small item, so it is kept (the key
/// hides the format and protects nothing).
struct KeySchedule {
    std::mutex lock;
    YBlowfishCipher cipher;
    uint8_t key[YBlowfishCipher::kKeyBytes] = {};
    bool keyed = false;
};

/// The cipher keyed with a library's key text.
YBlowfishCipher KeyedCipher(const YString& keyText) {
    static KeySchedule last;
    uint8_t key[YBlowfishCipher::kKeyBytes];
    YBlowfishStream::KeyFromText(keyText, key);
    const std::lock_guard<std::mutex> hold(last.lock);
    if (!last.keyed || std::memcmp(key, last.key, sizeof key) != 0) {
        last.cipher.SetKey(key);
        std::memcpy(last.key, key, sizeof key);
        last.keyed = true;
    }
    return last.cipher;
}

YHashedName Hashed(const YString& text) {
    YHashedName name;
    name.Set(text);
    return name;
}

YString AttributeText(const YXmlNode& node, const char* name) {
    YString text;
    node.GetAttributeText(text, YHashedName::FromLiteral(name), YString());
    return text;
}

YString CategoryKey(int32_t index) {
    YString key("C");
    key.Append(YString::FromInt(index));
    return key;
}

// The listing is sorted ignoring case and accents; several names may compare equal there (two
// files differing only in case). The exact spelling wins, else the first of the equal run.
int32_t FindListed(const YArray<YString>& listing, const YString& name) {
    const YString* first = std::lower_bound(listing.begin(), listing.end(), name, [](const YString& a, const YString& b) {
        return CompareTextNoCase(a, b) < 0;
    });
    const YString* run = first;
    for (; run != listing.end() && CompareTextNoCase(*run, name) == 0; ++run) {
        if (run->Equals(name)) return static_cast<int32_t>(run - listing.begin());
    }
    return run == first ? -1 : static_cast<int32_t>(first - listing.begin());
}

YDateTime CreationTime(const YString& path) {
    YDateTime creation;
    YFile::GetFileTime(path, &creation, nullptr, nullptr);
    return creation;
}

}  // namespace

// ---- ItemInfo and LibraryItem ----

void ItemInfo::Exchange(bool save, YXmlNode& element) {
    struct Field {
        const char* attribute;
        YString* text;
    };
    const Field fields[] = {{"Author", &author}, {"WWW", &www}, {"EMail", &email}, {"Info", &infoText}};
    for (const Field& field : fields) {
        const YHashedName name = YHashedName::FromLiteral(field.attribute);
        if (save) {
            if (field.text->IsEmpty()) continue;
            YVariant value;
            value.SetText(*field.text);
            element.SetAttribute(name, value);
        } else {
            element.GetAttributeText(*field.text, name, YString());
        }
    }
}

void ReadCategoryItemInfo(YXmlNode& document, ItemInfo& info) {
    YXmlNode* element = document.FindSubItem(YString("CategoryItemInfo"));
    YXmlNode empty;
    info.Exchange(false, element != nullptr ? *element : empty);
}

LibraryItem::LibraryItem(const YString& itemName) : name(itemName), fileName(GetFileName(itemName)) {}

// ---- ItemLibrary ----

void ItemLibrary::LoadCache() {
    items.clear();
    if (filters.Count() == 0) filters.Add(YString(), extensions);

    YArray<YString> listing;
    YFile::AddToFileList(false, true, folder, folder, true, listing, &filters);
    SortStrings(listing);
    bool changed = false;

    YXmlNode index;
    bool haveIndex = true;
    try {
        index.LoadFile(JoinPath(folder, YString("cache.dat")));
    } catch (const YException&) {
        haveIndex = false;
    }
    // An index written for another version is not trusted at all: every item file is read again
    // and the index rewritten, so it does not stay empty for good.
    if (haveIndex && CompareTextNoCase(AttributeText(index, "Version"), version) != 0) haveIndex = false;

    if (haveIndex) {
        // A fault in one entry (a "Time" without a blank, say) ends the walk; the names still in
        // the listing are read from their files below.
        ExceptionGuard("ItemLibrary::LoadCache", [&] {
            for (YXmlNode* entry = index.FirstChild(); entry != nullptr; entry = entry->NextSibling()) {
                if (CompareTextNoCase(entry->Name(), YString("Item")) != 0) continue;
                const YString entryName = AttributeText(*entry, "Name");
                const int32_t listed = FindListed(listing, entryName);
                if (listed < 0) continue;
                const YString& fileName = listing[listed];
                const YDateTime stored = YDateTime::Parse(AttributeText(*entry, "Time"));
                const YDateTime actual = CreationTime(JoinPathConfined(folder, fileName));
                if (stored.ToMicroseconds() != actual.ToMicroseconds()) {
                    changed = true;
                    continue;
                }
                // The file's own spelling: the entry may differ from it in case only.
                auto item = std::make_unique<LibraryItem>(fileName);
                if (!fileName.Equals(entryName)) changed = true;
                item->fileTime = stored;
                item->presetCount = entry->HasAttribute(YHashedName::FromLiteral("Presets"))
                                        ? entry->GetAttribute().ToInt()
                                        : -1;
                for (int32_t c = 0; c < static_cast<int32_t>(categories.size()) && c < kMaxCategories; ++c) {
                    item->categoryMasks[static_cast<size_t>(c)] = entry->HasAttribute(Hashed(CategoryKey(c)))
                                                                      ? static_cast<uint64_t>(
                                                                            entry->GetAttribute().ToInt64())
                                                                      : 0;
                }
                LibraryItem& added = *items.emplace_back(std::move(item));
                if (added.presetCount < 0 && CountPresets(added)) changed = true;
                listing.RemoveAt_String(listed, false, false);
            }
        });
    }

    for (const YString& itemName : listing) {
        auto item = std::make_unique<LibraryItem>(itemName);
        const bool read = ExceptionGuard("ItemLibrary::LoadCache", [&] {
            item->fileTime = CreationTime(JoinPathConfined(folder, itemName));
            YXmlNode document;
            ReadItemFile(itemName, document);
            ExchangeCategoryState(item->categoryMasks, document);
        });
        if (!read) continue;
        LibraryItem& added = *items.emplace_back(std::move(item));
        CountPresets(added);
        changed = true;
    }

    SortItems();
    if (changed || listing.Count() > 0) SaveCache();
    LoadFavourites();
}

void ItemLibrary::SaveCache() {
    ExceptionGuard("ItemLibrary::SaveCache", [&] {
        YXmlNode root(YString("Cache"));
        YVariant value;
        value.SetText(version);
        root.SetAttribute(YHashedName::FromLiteral("Version"), value);
        for (const auto& item : items) {
            YXmlNode* entry = root.AddChild(YString("Item"));
            value.SetText(item->name);
            entry->SetAttribute(YHashedName::FromLiteral("Name"), value);
            value.SetText(item->fileTime.ToString());
            entry->SetAttribute(YHashedName::FromLiteral("Time"), value);
            value.SetInt32(item->presetCount);
            entry->SetAttribute(YHashedName::FromLiteral("Presets"), value);
            for (int32_t c = 0; c < static_cast<int32_t>(categories.size()) && c < kMaxCategories; ++c) {
                value.SetInt64(static_cast<int64_t>(item->categoryMasks[static_cast<size_t>(c)]));
                entry->SetAttribute(Hashed(CategoryKey(c)), value);
            }
        }
        root.SaveFile(JoinPath(folder, YString("cache.dat")), false);
    });
}

void ItemLibrary::ReadItemFile(const YString& itemName, YXmlNode& document) {
    YFileStream file(JoinPathConfined(folder, itemName), YFileStream::kRead);
    try {
        YBlowfishStream cipher(&file);
        cipher.SetKeyedCipher(KeyedCipher(keyText));
        YZlibStream inflater;
        // Bounded before anything is held: a few bytes of hostile data cannot expand past this.
        inflater.outputLimit = kMaxInflatedDocument;
        inflater.Init(&cipher, false, 0);
        YMemoryStream inflated;
        uint8_t block[16384];
        for (;;) {
            const int64_t got = inflater.Read(block, sizeof block);
            if (got <= 0) break;
            inflated.Write(block, got);
        }
        inflated.Seek(0, 0);
        document.Load(inflated);
    } catch (const YException&) {
        file.Seek(0, 0);
        document.Load(file);
    }
    file.Close();
}

void ItemLibrary::ExchangeCategoryState(std::array<uint64_t, 32>& masks, YXmlNode& document) const {
    YXmlNode* state = document.FindSubItem(YString("CategoryState"));
    for (int32_t c = 0; c < static_cast<int32_t>(categories.size()) && c < kMaxCategories; ++c) {
        const ItemCategory& category = *categories[static_cast<size_t>(c)];
        YString elementName = category.name;
        elementName.KeepAlphanumeric();
        YXmlNode* element = state != nullptr ? state->FindSubItem(elementName) : nullptr;
        YXmlNode* exclude = element != nullptr ? element->FindSubItem(YString("Exclude")) : nullptr;
        uint64_t member = 0;
        uint64_t excluded = 0;
        const size_t values = std::min({category.values.size(), category.valueKeys.size(), size_t{kMaxCategoryValues}});
        for (size_t i = 0; i < values; ++i) {
            const YHashedName key = Hashed(category.valueKeys[i]);
            if (element != nullptr && element->HasAttribute(key)) member |= uint64_t{1} << i;
            if (exclude != nullptr && exclude->HasAttribute(key)) excluded |= uint64_t{1} << i;
        }
        masks[static_cast<size_t>(c)] = member;
        masks[static_cast<size_t>(kMaxCategories + c)] = excluded;
    }
}

bool ItemLibrary::CountPresets(LibraryItem& item) {
    int32_t count = 0;
    QuietGuard("ItemLibrary::CountPresets", [&] {
        YXmlNode document;
        document.LoadFile(JoinPathConfined(folder, ChangeFileExtension(item.name, YString("presets"))));
        count = document.CountSubItems(YString("preset"));
    });
    const bool differs = count != item.presetCount;
    item.presetCount = count;
    return differs;
}

LibraryItem* ItemLibrary::FindItem(const YString& itemName) const {
    LibraryItem* folded = nullptr;
    for (const auto& item : items) {
        if (item->name.Equals(itemName)) return item.get();
        if (folded == nullptr && CompareTextNoCase(item->name, itemName) == 0) folded = item.get();
    }
    return folded;
}

void ItemLibrary::LoadFavourites() {
    YXmlNode document;
    try {
        document.LoadFile(JoinPath(folder, YString("Favourites.xml")));
    } catch (const YException&) {
        return;
    }
    ExceptionGuard("ItemLibrary::LoadFavourites", [&] {
        const YString markNames[] = {YString("item"), YString("used")};
        for (int mark = 0; mark < 2; ++mark) {
            for (YXmlNode* child = document.FirstChild(); child != nullptr; child = child->NextSibling()) {
                if (CompareTextNoCase(child->Name(), markNames[mark]) != 0) continue;
                LibraryItem* item = FindItem(child->Value().ToString());
                if (item == nullptr) continue;
                (mark == 0 ? item->favourite : item->used) = 1;
            }
        }
    });
}

void ItemLibrary::SortItems() {
    // Sorted as plain pointers first: a failed sort leaves the owners untouched.
    std::vector<LibraryItem*> order;
    order.reserve(items.size());
    for (const auto& item : items) order.push_back(item.get());
    SortByFileName(order.data(), static_cast<int32_t>(order.size()));
    for (auto& item : items) static_cast<void>(item.release());  // owned through order until reset
    for (size_t i = 0; i < items.size(); ++i) items[i].reset(order[i]);
}

}  // namespace veltrane::inline presets
