#include "graphics/font/system_fonts.h"

#include <algorithm>

#include "core/containers/array.h"
#include "core/containers/hashed_name.h"
#include "core/exception.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/text/format.h"
#include "core/text/text_compare.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "platform/folders.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace {

const YHashedName kPathAttribute = YHashedName::FromLiteral("Path");

bool IsAsciiAlphanumeric(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A path taken from the lookup cache is used only when it names an existing file inside one of
// the font folders: the cache is a file the user can write.
bool IsTrustedFontPath(const YString& path) {
    if (path.IsEmpty() || path[0] != u'/' || !YFile::IsFile(path)) return false;
    for (int32_t start = 0; start < path.Length();) {
        int32_t end = path.Find("/", start + 1);
        if (end < 0) end = path.Length();
        const YString part = path.Substring(start + 1, end - start - 1);
        if (part.IsEmpty() || part == YString(".") || part == YString("..")) return false;
        start = end;
    }
    for (const YString& folder : FontFolderList()) {
        if (path.Length() > folder.Length() + 1 && path.Substring(0, folder.Length()) == folder &&
            path[folder.Length()] == u'/')
            return true;
    }
    return false;
}

}  // namespace

SystemFontList& SystemFontList::Instance() {
    static SystemFontList list;
    return list;
}

void SortSystemFonts(SystemFontList& list) {
    std::stable_sort(list.fonts.begin(), list.fonts.end(), [](const auto& a, const auto& b) {
        const int32_t order = CompareTextNoCase(a->faceName, b->faceName);
        if (order != 0) return order < 0;
        if (a->italic != b->italic) return a->italic < b->italic;
        return a->bold < b->bold;
    });
}

std::vector<YString> FontFolderList() {
    std::vector<YString> folders{YModule::GetDataPath_Global("Fonts")};
    for (const std::string& folder : veltrane::platform::FontFolders()) folders.push_back(FromNative(folder));
    return folders;
}

void YFont::EnsureSystemFonts() {
    SystemFontList& list = SystemFontList::Instance();
    if (list.scanned) return;
    list.scanned = true;
    ReScanSystemFonts();
}

void YFont::ReScanSystemFonts() {
    ExceptionGuard("YFont::ReScanSystemFonts", [] {
        SystemFontList& list = SystemFontList::Instance();
        FileTypeFilterList filter;
        filter.Add("Fonts", "ttf;otf");
        YArray<YString> paths;
        for (const YString& folder : FontFolderList())
            YFile::GetFileListRecursed(false, true, folder, folder, true, paths, &filter);
        MergeSort_Strings(paths, CompareTextNoCase);

        const YString cachePath = YModule::GetDataPath_File_User("SystemFonts11all.cache", false);
        YXmlNode document("YSystemFontCacheAll");
        bool changed = false;
        ExceptionGuard("Load font cache", [&] {
            document.LoadFile(cachePath);
            for (YXmlNode* child = document.FirstChild(); child;) {
                YXmlNode* next = child->NextSibling();
                if (SameFontName(child->Name(), "Font")) {
                    YString path;
                    child->GetAttributeText(path, kPathAttribute, YString());
                    const int32_t index = FindSorted_Strings(0, paths.Count() - 1, paths, path);
                    if (index >= 0) {
                        auto descriptor = std::make_unique<YFontDescriptor>();
                        descriptor->Exchange({false, child});
                        list.fonts.push_back(std::move(descriptor));
                        paths.RemoveAt_String(index, false, false);
                    } else {
                        document.RemoveChild(child, false);  // the file is gone
                    }
                }
                child = next;
            }
        });

        for (const YString& path : paths) {
            // A file FreeType cannot open, or whose face has no family name, is skipped.
            ExceptionGuard("YFont::ReScanSystemFonts", [&] {
                YFontFace face;
                face.LoadFile(path);
                auto descriptor = std::make_unique<YFontDescriptor>(face);
                descriptor->Exchange({true, document.AddChild("Font")});
                list.fonts.push_back(std::move(descriptor));
                changed = true;
            });
        }
        if (changed) ExceptionGuard("Save font cache", [&] { document.SaveFile(cachePath, false); });
        SortSystemFonts(list);
    });
}

YString YSystemFontCache::LookupKey(const YString& name, bool bold, bool italic) {
    YString key = name;
    key.RemoveWhitespace();
    key.KeepIf(IsAsciiAlphanumeric);
    key.AppendChar(bold ? u'B' : u'0');
    key.AppendChar(italic ? u'I' : u'0');
    return key;
}

void YSystemFontCache::GetSystemFontDescriptor(const YString& name, bool bold, bool italic, bool acceptOtherStyles,
                                               YFontDescriptor& out) {
    const YString cachePath = YModule::GetDataPath_File_User("SystemFonts11.cache", false);
    YHashedName key;
    key.Set(LookupKey(name, bold, italic));
    YXmlNode document("YSystemFontCache");
    try {
        document.LoadFile(cachePath);
    } catch (const YException&) {
        document.Clear();  // missing or damaged: start a new one
        document.SetName("YSystemFontCache");
    }
    if (document.HasAttribute(key)) {
        YString path;
        AssignVariant(path, document.GetAttribute());
        if (IsTrustedFontPath(path)) {
            out.path = path;
            out.faceName = name;
            out.bold = bold ? 1 : 0;
            out.italic = italic ? 1 : 0;
            return;
        }
    }

    YFont::EnsureSystemFonts();
    const auto& fonts = SystemFontList::Instance().fonts;
    auto first = std::lower_bound(fonts.begin(), fonts.end(), name, [](const auto& entry, const YString& wanted) {
        return CompareTextNoCase(entry->faceName, wanted) < 0;
    });
    if (first == fonts.end() || !SameFontName((*first)->faceName, name))
        throw YException(YFormat("Font {0} was not found in the system.").AddText(name).text, YException::kGeneral);
    const YFontDescriptor* chosen = nullptr;
    for (auto it = first; it != fonts.end() && SameFontName((*it)->faceName, name); ++it) {
        if ((*it)->bold == (bold ? 1 : 0) && (*it)->italic == (italic ? 1 : 0)) {
            chosen = it->get();
            break;
        }
    }
    if (!chosen) {
        if (!acceptOtherStyles)
            throw YException(YFormat("Font {0} was not found in the system with correct styles.").AddText(name).text,
                             YException::kGeneral);
        chosen = first->get();
    }
    static_cast<YFontDescriptor&>(out) = *chosen;
    ExceptionGuard("GetSystemFontDescriptor save cache", [&] {
        YVariant value;
        value.SetText(out.path);
        document.SetAttribute(key, value);
        document.SaveFile(cachePath, false);
    });
}
