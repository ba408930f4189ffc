#include "app/catalogue/path_variables.h"

#include "app/catalogue/manager_model.h"
#include "app/catalogue/record_fields.h"
#include "app/run/manager_log.h"
#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "io/files/system_folders.h"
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

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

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

// Walks the components of a path that are neither empty nor ".".
struct ComponentCursor {
    const YString& path;
    int32_t at = 0;
    int32_t start = 0;
    int32_t size = 0;

    bool Next() {
        const int32_t length = path.Length();
        while (at <= length) {
            int32_t end = at;
            while (end < length && !IsSeparator(path[end])) ++end;
            start = at;
            size = end - at;
            at = end + 1;
            if (size > 0 && !(size == 1 && path[start] == u'.')) return true;
        }
        return false;
    }
    bool SameAs(const ComponentCursor& other) const {
        if (size != other.size) return false;
        for (int32_t i = 0; i < size; ++i) {
            if (path[start + i] != other.path[other.start + i]) return false;
        }
        return true;
    }
};

// Whether a component of the path is "..".
bool HasDotDot(const YString& path) {
    ComponentCursor cursor{path};
    while (cursor.Next()) {
        if (cursor.size == 2 && path[cursor.start] == u'.' && path[cursor.start + 1] == u'.') return true;
    }
    return false;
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

bool IsDefinableFolder(const YString& value) {
    YArray<YString> components;
    return IsAbsolute(value) && value.Find(YString("{"), 0) < 0 && PlainComponents(value, components);
}

bool LiesInFolder(const YString& path, const YString& folder) {
    // The components of both, as PlainComponents takes them, compared where they stand: the
    // check runs for every root and destination of a run, and copies of the components would
    // cost more than the comparison.
    if (!IsAbsolute(path) || !IsAbsolute(folder) || HasDotDot(path) || HasDotDot(folder)) return false;
    ComponentCursor inner{path}, outer{folder};
    while (outer.Next()) {
        if (!inner.Next() || !inner.SameAs(outer)) return false;
    }
    return true;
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
        YString value = directory.GetRequiredAttribute(YHashedName::FromLiteral("default")).ToString();
        const YString prefix = directory.GetRequiredAttribute(YHashedName::FromLiteral("defaultprefix")).ToString();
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

YArray<YString> ManagerModel::InstallDestinationRoots() const {
    const YString home = GetSystemFolder(kSystemFolderHome);
    YArray<YString> roots;
    auto add = [&roots, &home](const YString& folder) {
        // A folder holding the home folder would let a package replace the user's own files.
        if (IsAbsolute(folder) && !LiesInFolder(home, folder)) roots.Append_String(folder);
    };
    for (const int32_t index : {0, 1, 5, 6, 14, 16}) add(GetSystemFolder(index));
    AddPluginAndContentRoots(add);
    return roots;
}

void ManagerModel::CheckInstallDestination(const YString& destination) const {
    for (const YString& root : InstallDestinationRoots()) {
        if (LiesInFolder(destination, root)) return;
    }
    throw YException(
        YFormat("Destination {0} lies outside the folders the manager installs into.").AddText(destination).text,
        YException::kInvalidArgument);
}

}  // namespace veltrane::inline app
