#include "graphics/font/system_fonts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/base/array.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_lookup_batch.h"
#include "io/compression/zlib_stream.h"
#include "io/files/file.h"
#include "io/streams/memory_stream.h"
#include "core/text/utf8_codec.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace veltrane::inline graphics {

namespace {

const YHashedName kPathAttribute = YHashedName::FromLiteral("Path");

bool IsAsciiAlphanumeric(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// One lock for the lookups: the lookup cache file, what is remembered of it below, and the scan a
// lookup starts.
std::mutex& LookupMutex() {
    static std::mutex mutex;
    return mutex;
}

// Reads a whole file of at most `limit` bytes; false when it cannot be read or is larger. The file
// is read unbuffered, straight into the text: the lookup cache is small and read at every lookup.
bool ReadSmallFile(const YString& path, int64_t limit, std::string& bytes) {
    // Regular files only, opened without blocking: a FIFO in its place must not hang the lookup.
    std::FILE* file = veltrane::platform::OpenRegularFileForReading(ToNative(path));
    if (!file) return false;
    std::setvbuf(file, nullptr, _IONBF, 0);
    bytes.clear();
    bool ok = true;
    for (size_t chunk = 4096;; chunk *= 2) {
        const size_t start = bytes.size();
        bytes.resize(start + chunk);
        const size_t count = std::fread(bytes.data() + start, 1, chunk, file);
        bytes.resize(start + count);
        if (static_cast<int64_t>(bytes.size()) > limit) ok = false;
        if (!ok || count < chunk) break;
    }
    if (std::ferror(file)) ok = false;
    std::fclose(file);
    return ok;
}

// Whether the file's last change lies far enough back that a change after it moves its change
// time: one made within the same tick of the file system's clock as the change before could keep
// the identity. Ticks are a few milliseconds where times carry fractions of a second (0.1 s
// allowed), up to two seconds where they are whole seconds. The bytes of a file changed just now
// are read at every look until it settles.
bool Settled(const veltrane::platform::FileIdentity& identity) {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t changed = identity.changeSeconds * 1000000000 + identity.changeNanoseconds;
    const int64_t margin = identity.changeNanoseconds != 0 ? 100000000 : 2000000000;
    return changed < now - margin;
}

// What the lookups of one font-library lifetime keep, so that a request the lookup cache answers
// costs a look at that small file and at the font file, not a read, a parse and a survey of the
// font folders. The file is looked at on every lookup (other processes and the user may change
// it): read again when its identity (device, inode, size, change time) moved since its bytes were
// read, parsed again only when its bytes changed. The font folders are listed again only when a
// cached path lies in none of those listed so far: a folder that was listed stays one as long as
// the folder table does, and a file found below it proves the folder is there.
class LookupMemo {
public:
    static LookupMemo& Instance() {
        static LookupMemo memo;
        return memo;
    }

    /// The lookup cache as the file holds it now: empty when it is missing or damaged.
    YXmlNode& ReadLookupCache() {
        if (cachePath_.IsEmpty()) cachePath_ = LookupCachePath();
        // The file as it was when its bytes were last read (same device, inode, size and change
        // time, settled then) holds those bytes: it is not read again.
        veltrane::platform::FileIdentity identity;
        const bool identified = FontFileIdentity(ToNative(cachePath_), identity);
        if (identified && known_ && identified_ && identity == identity_) return *document_;
        std::string bytes;
        bool read = ReadSmallFile(cachePath_, kMaxInflatedDocument, bytes);
        identified_ = read && identified && Settled(identity);
        identity_ = identity;
        if (!read) {
            cachePath_ = LookupCachePath();  // makes the user data folder again if it went
            read = ReadSmallFile(cachePath_, kMaxInflatedDocument, bytes);
        }
        if (read && known_ && bytes == bytes_) return *document_;
        document_ = std::make_unique<YXmlNode>("YSystemFontCache");
        try {
            if (read) {
                YMemoryStream stream;
                stream.Attach(bytes.data(), static_cast<int64_t>(bytes.size()));
                document_->Load(stream);
            } else {
                document_->LoadFile(cachePath_);  // the file's own error, or one too large to keep
            }
        } catch (const YException&) {
            document_->Clear();  // missing or damaged: start a new one
            document_->SetName("YSystemFontCache");
        }
        known_ = read;
        bytes_ = read ? std::move(bytes) : std::string();
        return *document_;
    }

    /// Call after the document ReadLookupCache returned was changed or written.
    void Forget() {
        if (!cachePath_.IsEmpty()) ForgetFontFileIdentity(ToNative(cachePath_));
        known_ = false;
        identified_ = false;
        bytes_.clear();
    }

    const YString& CachePath() const { return cachePath_; }

    /// A path taken from the lookup cache is used only when it names an existing regular file
    /// inside one of the font folders: the cache is a file the user can write.
    bool IsTrustedFontPath(const YString& path) {
        veltrane::platform::FileIdentity identity;
        if (path.IsEmpty() || path[0] != u'/' || !FontFileIdentity(ToNative(path), identity)) return false;
        for (int32_t start = 0; start < path.Length();) {
            int32_t end = path.Find("/", start + 1);
            if (end < 0) end = path.Length();
            const YString part = path.Substring(start + 1, end - start - 1);
            if (part.IsEmpty() || part == YString(".") || part == YString("..")) return false;
            start = end;
        }
        if (InFolders(path)) return true;
        for (YString& folder : FontFolderList()) {
            if (std::find(fontFolders_.begin(), fontFolders_.end(), folder) == fontFolders_.end())
                fontFolders_.push_back(std::move(folder));
        }
        return InFolders(path);
    }

    void Clear() {
        Forget();
        document_.reset();
        cachePath_ = YString();
        fontFolders_.clear();
    }

private:
    static YString LookupCachePath() { return YModule::GetDataPath_File_User("SystemFonts11.cache", false); }

    bool InFolders(const YString& path) const {
        for (const YString& folder : fontFolders_) {
            if (path.Length() > folder.Length() + 1 && path.Substring(0, folder.Length()) == folder &&
                path[folder.Length()] == u'/')
                return true;
        }
        return false;
    }

    YString cachePath_;
    bool known_ = false;  // document_ is bytes_ parsed
    std::string bytes_;
    bool identified_ = false;  // identity_ is the file's when bytes_ were read from it
    veltrane::platform::FileIdentity identity_;
    std::unique_ptr<YXmlNode> document_;
    std::vector<YString> fontFolders_;
};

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

namespace {

void EnsureScanned() {
    SystemFontList& list = SystemFontList::Instance();
    if (list.scanned) return;
    list.scanned = true;
    YFont::ReScanSystemFonts();
}

}  // namespace

void YFont::EnsureSystemFonts() {
    std::lock_guard<std::mutex> lock(LookupMutex());
    EnsureScanned();
}

void ForgetFontLookups() {
    std::lock_guard<std::mutex> lock(LookupMutex());
    LookupMemo::Instance().Clear();
}

void YFont::ReScanSystemFonts() {
    QuietGuard("YFont::ReScanSystemFonts", [] {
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
        QuietGuard("Load font cache", [&] {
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
            QuietGuard("YFont::ReScanSystemFonts", [&] {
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
    YHashedName key;
    key.Set(LookupKey(name, bold, italic));
    std::lock_guard<std::mutex> lock(LookupMutex());
    LookupMemo& memo = LookupMemo::Instance();
    YXmlNode& document = memo.ReadLookupCache();
    if (document.HasAttribute(key)) {
        YString path;
        AssignVariant(path, document.GetAttribute());
        if (memo.IsTrustedFontPath(path)) {
            out.path = path;
            out.faceName = name;
            out.bold = bold ? 1 : 0;
            out.italic = italic ? 1 : 0;
            return;
        }
    }

    EnsureScanned();
    const auto& fonts = SystemFontList::Instance().fonts;
    // The first entry of a face name (end: none), and the first of them with the asked styles.
    using Entry = decltype(fonts.begin());
    auto firstNamed = [&fonts](const YString& wanted) {
        Entry it = std::lower_bound(fonts.begin(), fonts.end(), wanted, [](const auto& entry, const YString& face) {
            return CompareTextNoCase(entry->faceName, face) < 0;
        });
        return it != fonts.end() && SameFontName((*it)->faceName, wanted) ? it : fonts.end();
    };
    auto styled = [&fonts, bold, italic](Entry it) -> const YFontDescriptor* {
        for (Entry at = it; at != fonts.end() && SameFontName((*at)->faceName, (*it)->faceName); ++at)
            if ((*at)->bold == (bold ? 1 : 0) && (*at)->italic == (italic ? 1 : 0)) return at->get();
        return nullptr;
    };
    Entry named = firstNamed(name);
    const YFontDescriptor* first = named != fonts.end() ? named->get() : nullptr;
    const YFontDescriptor* chosen = first != nullptr ? styled(named) : nullptr;
    // A family whose regular face names its style ("DejaVu Sans Book", "C059 Roman") has that
    // face under the longer name only: asked by the family's name, it stands in for the face of
    // the asked styles, before another style of the family is taken.
    for (const char* regular : {" Book", " Roman", " Normal"}) {
        if (chosen != nullptr) break;
        YString alias = name;
        alias.Append(YString(regular));
        const Entry other = firstNamed(alias);
        if (other == fonts.end()) continue;
        chosen = styled(other);
        if (first == nullptr) first = other->get();
    }
    if (first == nullptr)
        throw YException(YFormat("Font {0} was not found in the system.").AddText(name).text, YException::kGeneral);
    if (!chosen) {
        if (!acceptOtherStyles)
            throw YException(YFormat("Font {0} was not found in the system with correct styles.").AddText(name).text,
                             YException::kGeneral);
        chosen = first;
    }
    static_cast<YFontDescriptor&>(out) = *chosen;
    ExceptionGuard("GetSystemFontDescriptor save cache", [&] {
        memo.Forget();  // the document changes now, and so does the file
        YVariant value;
        value.SetText(out.path);
        document.SetAttribute(key, value);
        document.SaveFile(memo.CachePath(), false);
    });
}

}  // namespace veltrane::inline graphics
