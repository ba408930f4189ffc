#include "app/catalogue/path_variables.h"

#include <cstring>
#include <string_view>
#include <type_traits>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/record_fields.h"
#include "app/run/manager_log.h"
#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "platform/folders.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

// The variable names of the folder table, by index; "logs" (21) gets no variable.
const char* const kFolderVariableNames[] = {
    "data",
    "userdata",
    "user",
    "documents",
    "userdocuments",
    "programfiles",
    "components",
    "startmenu",
    "userstartmenu",
    "startmenuprograms",
    "userstartmenuprograms",
    "desktop",
    "userdesktop",
    "system",
    "lib",
    "fonts",
    "download",
    "mymusic",
    "myvideo",
    "mypictures",
    "temp",
};
constexpr int32_t kFolderVariableCount = static_cast<int32_t>(sizeof(kFolderVariableNames) /
                                                              sizeof(kFolderVariableNames[0]));

// A path is judged as the file system will read it: only '/' separates, and a '\' is part of a
// name (stored data reads its '\' as a separator before it becomes a path: StoredPathText).
bool IsSeparator(char16_t c) { return c == u'/'; }

bool IsAbsolute(const YString& path) { return path.Length() > 0 && IsSeparator(path[0]); }

// The components of a path without empty and "." ones; false when one is "..".
bool PlainComponents(const YString& path, YArray<YString>& components) {
    int32_t start = 0;
    const int32_t length = path.Length();
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && !IsSeparator(path[i])) continue;
        const int32_t size = i - start;
        const bool dot = size == 1 && path[start] == u'.';
        const bool dotDot = size == 2 && path[start] == u'.' && path[start + 1] == u'.';
        if (dotDot) return false;
        if (size > 0 && !dot) components.Append_String(path.Substring(start, size));
        start = i + 1;
    }
    return true;
}

// The units of a text as they are stored: a borrowed byte b reads as U+00bb, as CharAt reads it.
template <typename Body>
bool WithUnits(const YString& text, const Body& body) {
    if (const char* bytes = text.BorrowedBytes()) return body(reinterpret_cast<const unsigned char*>(bytes));
    return body(text.Units());
}

// Walks the components of a stored text that are neither empty nor ".", reading its units
// straight from its storage.
template <typename Unit>
struct UnitCursor {
    const Unit* units;
    int32_t length;
    int32_t at = 0;
    int32_t start = 0;
    int32_t size = 0;

    static bool Separates(Unit c) { return c == '/'; }
    bool Next() {
        while (at <= length) {
            int32_t end = at;
            while (end < length && !Separates(units[end])) ++end;
            start = at;
            size = end - at;
            at = end + 1;
            if (size > 0 && !(size == 1 && units[start] == '.')) return true;
        }
        return false;
    }
    bool IsDotDot() const { return size == 2 && units[start] == '.' && units[start + 1] == '.'; }
    template <typename Other>
    bool SameAs(const UnitCursor<Other>& other) const {
        if (size != other.size) return false;
        for (int32_t i = 0; i < size; ++i) {
            if (static_cast<char16_t>(units[start + i]) != static_cast<char16_t>(other.units[other.start + i]))
                return false;
        }
        return true;
    }
};

template <typename Inner, typename Outer>
bool UnitsLieIn(const Inner* path, int32_t pathLength, const Outer* folder, int32_t folderLength) {
    UnitCursor<Inner> inner{path, pathLength};
    UnitCursor<Outer> outer{folder, folderLength};
    // A ".." anywhere in either makes the answer false: in the folder it is met on the way, in
    // the part of the path the folder matched it would have had to match a ".." of the folder,
    // and the rest of the path is read to its end.
    while (outer.Next()) {
        if (outer.IsDotDot() || !inner.Next() || !inner.SameAs(outer)) return false;
    }
    while (inner.Next()) {
        if (inner.IsDotDot()) return false;
    }
    return true;
}

YString WithoutX86(YString path) {
    const YString x86(" (x86)");
    for (int32_t at = path.FindNoCase(x86, 0); at >= 0; at = path.FindNoCase(x86, 0)) path.Delete(at, x86.Length());
    return path;
}

void LogRefusedFolder(const YString& name, const YString& value) {
    WriteToLog(YFormat("Path variable \"{0}\" left out: \"{1}\" is not a plain absolute folder.")
                   .AddText(name)
                   .AddText(value)
                   .text);
}

}  // namespace

YString StoredPathText(const YString& text) {
    if (text.Find(YString("\\"), 0) < 0) return text;
    YString path(text);
    path.ReplaceChar(u'\\', u'/');
    return path;
}

bool HoldsLostBytes(const YString& text) {
    const size_t length = static_cast<size_t>(text.Length());
    return WithUnits(text, [length](const auto* units) {
        for (size_t i = 0; i < length; ++i)
            if (units[i] == 1) return true;
        return false;
    });
}

bool IsDefinableFolder(const YString& value) {
    YArray<YString> components;
    return IsAbsolute(value) && value.Find(YString("{"), 0) < 0 && PlainComponents(value, components);
}

bool LiesInFolder(const YString& path, const YString& folder) {
    // One walk over both, reading the units where they are stored: the check runs for every
    // root and destination of a run (a dozen roots for each), and copies of the components or a
    // call per character would cost more than the comparison.
    if (!IsAbsolute(path) || !IsAbsolute(folder)) return false;
    return WithUnits(path, [&](const auto* inner) {
        return WithUnits(folder,
                         [&](const auto* outer) { return UnitsLieIn(inner, path.Length(), outer, folder.Length()); });
    });
}

namespace {

// Whether the text already is its plain form: it begins with '/', and no separator is '\', no
// component is empty, "." or "..". Asked with the standard library's searches, which the fuzz
// build leaves without coverage feedback; a path as the model and the packages give it passes.
template <typename Unit>
bool IsPlain(std::basic_string_view<Unit> text) {
    using View = std::basic_string_view<Unit>;
    static constexpr Unit kDouble[] = {'/', '/', 0}, kDot[] = {'/', '.', '/', 0}, kDotDot[] = {'/', '.', '.', '/', 0};
    const auto endsWith = [&text](const Unit* tail) {
        const View end(tail);
        return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
    };
    static constexpr Unit kSlash[] = {'/', 0}, kSlashDot[] = {'/', '.', 0}, kSlashDotDot[] = {'/', '.', '.', 0};
    return text.size() > 1 && text[0] == '/' && text.find(View(kDouble)) == View::npos &&
           text.find(View(kDot)) == View::npos && text.find(View(kDotDot)) == View::npos && !endsWith(kSlash) &&
           !endsWith(kSlashDot) && !endsWith(kSlashDotDot);
}

}  // namespace

bool FolderSet::PlainForm(const YString& path, std::u16string& plain) {
    plain.clear();
    if (!IsAbsolute(path) || HoldsLostBytes(path)) return false;
    const size_t length = static_cast<size_t>(path.Length());
    if (const char* bytes = path.BorrowedBytes()) {
        if (IsPlain(std::string_view(bytes, length))) {
            const auto* units = reinterpret_cast<const unsigned char*>(bytes);  // byte b is U+00bb
            plain.assign(units, units + length);
            return true;
        }
    } else if (IsPlain(std::u16string_view(path.Units(), length))) {
        plain.assign(path.Units(), length);
        return true;
    }
    plain.reserve(static_cast<size_t>(path.Length()));
    return WithUnits(path, [&](const auto* units) {
        UnitCursor<std::remove_const_t<std::remove_pointer_t<decltype(units)>>> cursor{units, path.Length()};
        while (cursor.Next()) {
            if (cursor.IsDotDot()) return false;
            plain.push_back(u'/');
            plain.append(units + cursor.start, units + cursor.start + cursor.size);
        }
        return true;
    });
}

bool FolderSet::PlainLiesIn(const std::u16string& path, const std::u16string& folder) {
    // Components hold no separator: a folder whose plain form begins the path's, up to a
    // separator or the end, matched it component by component.
    const size_t size = folder.size();
    return size <= path.size() && (size == path.size() || path[size] == u'/') &&
           std::memcmp(path.data(), folder.data(), size * sizeof(char16_t)) == 0;
}

void FolderSet::Add(const YString& folder, const std::u16string* kept, const std::u16string* outside) {
    std::u16string plain;
    if (!PlainForm(folder, plain) || (kept && PlainLiesIn(*kept, plain)) || (outside && PlainLiesIn(plain, *outside)))
        return;
    folders_.push_back(std::move(plain));
}

bool FolderSet::Holds(const YString& path) const {
    if (folders_.empty()) return false;
    std::u16string plain;
    if (!PlainForm(path, plain)) return false;
    for (const std::u16string& folder : folders_) {
        if (PlainLiesIn(plain, folder)) return true;
    }
    return false;
}

void ManagerModel::DefinePathVariable(const YString& name, const YString& value) {
    pathVariableNames.Append_String(YFormat("{{{0}}}").AddText(name).text);
    pathVariableValues.Append_String(value);
}

void ManagerModel::InitPathVariables() {
    pathVariableNames.Clear_Strings();
    pathVariableValues.Clear_Strings();
    // A system folder whose path holds a '{' gets no variable: expanding it could bring a name
    // back without end.
    auto holdsBrace = [](const YString& name, const YString& path) {
        if (path.Find(YString("{"), 0) < 0) return false;
        LogRefusedFolder(name, path);
        return true;
    };
    for (int32_t index = 0; index < kFolderVariableCount; ++index) {
        ExceptionGuard("Creating path macros", [&] {
            const YString name(kFolderVariableNames[index]);
            const YString path = GetSystemFolder(index);
            // A folder this system does not have gets no variable: "{desktop}/x" must not become "/x".
            if (path.IsEmpty() || holdsBrace(name, path)) return;
            YString name32(name);
            name32.Append("32");
            DefinePathVariable(name32, path);
            const YString plain = WithoutX86(path);
            DefinePathVariable(name, plain);
            YString name64(name);
            name64.Append("64");
            DefinePathVariable(name64, plain);
        });
    }
    DefinePathVariable(".exe", ".exe");
    const YString home = GetSystemFolder(kSystemFolderHome);
    for (const char* plugins : {"vst3", "vst"}) {
        const YString name(plugins);
        YString hidden(".");
        hidden.Append(name);
        const YString folder = JoinPath(home, hidden);
        if (!holdsBrace(name, folder)) DefinePathVariable(name, folder);
    }

    YXmlChildIterator directories;
    directories.InitNamed(definition, YString("directory"));
    while (directories.Next()) {
        YXmlNode& directory = *directories.Current();
        widgetxml::SetInt8(directory, "Available", IntAttribute(&directory, "windows", 1) != 0 ? 1 : 0);
    }
    directories.InitNamed(definition, YString("directory"));
    while (directories.Next()) {
        YXmlNode& directory = *directories.Current();
        if (IntAttribute(&directory, "Available", 1) == 0) continue;
        YString value = StoredPathText(directory.GetRequiredAttribute(YHashedName::FromLiteral("default")).ToString());
        const YString prefix = StoredPathText(
            directory.GetRequiredAttribute(YHashedName::FromLiteral("defaultprefix")).ToString());
        YString expanded(prefix);
        expanded.ReplaceAllNoCase(pathVariableNames, pathVariableValues);
        const int32_t at = value.FindNoCase(prefix, 0);
        if (at >= 0 && prefix.Length() > 0) value.ReplaceRange(at, prefix.Length(), expanded);
        const YString id = directory.GetRequiredAttribute(YHashedName::FromLiteral("id")).ToString();
        if (CompareTextNoCase(id, YString("destination")) == 0)
            value = JoinPath(GetSystemFolder(kSystemFolderProgramFiles), YString("Corvanta"));
        if (!IsDefinableFolder(value)) {
            widgetxml::SetInt8(directory, "Available", 0);
            LogRefusedFolder(id, value);
            continue;
        }
        DefinePathVariable(id, value);
    }
}

YString ManagerModel::ExpandPathVariables(const YString& text) const {
    YString expanded(text);
    if (expanded.Find(YString("{"), 0) < 0) return expanded;  // every name starts with a brace
    expanded.ReplaceAllNoCase(pathVariableNames, pathVariableValues);
    return expanded;
}

template <typename Add>
void ManagerModel::AddPluginAndContentRoots(const Add& add) const {
    const YString home = GetSystemFolder(kSystemFolderHome);
    add(JoinPath(home, ".vst"));
    add(JoinPath(home, ".vst3"));
    add(vst64PluginsPath);
    add(vst3CustomPath);
    add(state.AddonDownloadFolder);
    add(SampleRoot());
    add(rhythmoraFactoryPath);
}

YArray<YString> ManagerModel::InstallRoots() const {
    YArray<YString> roots;
    auto add = [&roots](const YString& folder) {
        if (IsAbsolute(folder)) roots.Append_String(folder);
    };
    for (int32_t index = 0; index < kFolderVariableCount; ++index) add(GetSystemFolder(index));
    AddPluginAndContentRoots(add);
    return roots;
}

FolderSet ManagerModel::InstallDestinationRoots() const {
    // A folder holding the home folder would let a package replace the user's own files; one in
    // the user's configuration folder would let it start programs at the next login (autostart)
    // or change what the desktop runs. A configuration folder that holds the home folder is
    // taken as no such folder.
    std::u16string home;
    const bool plainHome = FolderSet::PlainForm(GetSystemFolder(kSystemFolderHome), home);
    std::u16string config;
    const bool plainConfig = FolderSet::PlainForm(FromNative(platform::ConfigFolder()), config) &&
                             !(plainHome && FolderSet::PlainLiesIn(home, config));
    const std::u16string* kept = plainHome ? &home : nullptr;
    const std::u16string* outside = plainConfig ? &config : nullptr;
    // The folder table is read once for the process (and so is the home folder), so are the
    // roots it gives: only the model's folders and the sample root are taken at each call.
    static const FolderSet kTableRoots = [&] {
        FolderSet table;
        for (const int32_t index : {0, 1, 5, 6, 14, 16}) table.Add(GetSystemFolder(index), kept, outside);
        return table;
    }();
    FolderSet roots = kTableRoots;
    AddPluginAndContentRoots([&](const YString& folder) { roots.Add(folder, kept, outside); });
    return roots;
}

YString ManagerModel::StoredFolderRefusal(const char* key, const YString& folder) const {
    if (InstallDestinationRoots().Holds(folder)) return YString();
    const bool lostBytes = HoldsLostBytes(folder);
    const bool vst = YString(key) == YString("VST64PluginsPath");
    return YFormat(
               "The folder {0} that SettingsPackage.xml keeps as {1} ({2}) cannot take plug-ins: {3}. Nothing was "
               "made or installed there. {4}")
        .AddText(LogEscaped(folder))
        .AddText(YString(vst ? "the VST plugins directory (64bit)" : "the VST3 folder"))
        .AddText(YString(key))
        .AddText(YString(lostBytes ? "it holds U+0001, which stands for bytes an older save of the settings lost"
                                   : "it is no folder the manager installs into"))
        .AddText(YString(vst ? "Please choose it again on the Settings page: \"VST plugins directory (64bit)\", BROWSE."
                             : "Please choose the VST3 folder again."))
        .text;
}

void ManagerModel::CheckInstallDestination(const YString& destination) const {
    CheckInstallDestination(destination, InstallDestinationRoots());
}

void ManagerModel::CheckInstallDestination(const YString& destination, const FolderSet& roots) {
    if (roots.Holds(destination)) return;
    throw YException(
        YFormat("Destination {0} lies outside the folders the manager installs into.").AddText(destination).text,
        YException::kInvalidArgument);
}

}  // namespace veltrane::inline app
