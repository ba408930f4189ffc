// The uninstall registry and the installer definition's "uninstall" elements as the removal of
// old installations reads them: a registry file (generated from the input, or the input itself)
// under a temporary root that holds a few installations, and generated product names. Only
// YException may escape; every product found has a plain name and an installation marker, and
// no folder the silent removal would delete is or holds one the manager keeps.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/catalogue/manager_model.h"
#include "app/run/manager_log.h"
#include "app/manager/previous_installation.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "fuzz/scratch_folder.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "platform/folders.h"
#include "xml/module/registry_key.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

// Stays empty when the temporary folder cannot be made, and every input then returns at once. It
// is global because the exit handler, a lambda without captures, needs it.
std::string g_root;

const char* const kNames[] = {"Corvanta A", "Corvanta B", "Home",      "Shared",        "..",     ".", "a/b", "a\\b",
                              "",           "\xc3\xa9",   "Corvanta ", "Audio Plugins", "Missing"};

// Joined as plain text, so ".." parts and links stay in the path for the tested code to resolve.
std::string Folder(const char* relative) { return g_root + "/" + relative; }

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Past the end every byte reads as 0, so a choice falls on the first entry of its table and a
    // count becomes 0.
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Empty() const { return at_ >= size_; }
    std::string Name() { return kNames[Byte() % (sizeof kNames / sizeof kNames[0])]; }
    std::string UninstallString() {
        // Built on each call because the root is known only after initialization. Among the places
        // are a path that climbs back into "home", a link to "home", the file system root, a
        // relative name, an unexpanded variable and a path that differs in case.
        const std::string places[] = {
            Folder("old/Audio Plugins/B/uninstall.exe"),
            Folder("home/uninstall.exe"),
            Folder("old/Audio Plugins/x"),
            Folder("programs/Corvanta/Corvanta A/setup.exe"),
            Folder("old/Audio Plugins/B/../../../home/x"),
            Folder("links/Audio Plugins Home/x"),
            "/",
            "uninstall.exe",
            "%ProgramFiles%\\Corvanta\\x",
            "",
            Folder("old/audio plugins/B\\uninstall.exe"),
        };
        return places[Byte() % (sizeof places / sizeof places[0])];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::string Escaped(const std::string& text) {
    std::string out;
    // Each character is replaced on its own, so the '&' of an entity just written is not escaped
    // again. The quote matters because names go into attributes.
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string GenerateRegistry(Input& in) {
    std::string text =
        "<registry><key name=\"HKEY_LOCAL_MACHINE\"><key name=\"software\\microsoft\\windows\\"
        "currentversion\\uninstall\">";
    for (int n = in.Byte() % 5; n > 0 && !in.Empty(); --n) {
        text += "<key name=\"" + Escaped(in.Name()) + "\"><value name=\"UninstallString\"";
        // Both value types are made for the same strings, so "%ProgramFiles%" arrives as text to
        // expand and as plain text.
        if (in.Byte() & 1) text += " type=\"expand_sz\"";
        text += ">" + Escaped(in.UninstallString()) + "</value></key>";
    }
    return text + "</key></key></registry>";
}

void Trap(bool failed) {
    if (failed) __builtin_trap();
}

bool IsPlain(const YString& name) {
    const std::string native = ToNative(name);
    // A backslash is refused as well as a slash, although it is an ordinary character in a POSIX
    // file name.
    return !native.empty() && native != "." && native != ".." && native.find('/') == std::string::npos &&
           native.find('\\') == std::string::npos;
}

// Whether `inner` is `outer` or lies below it, both resolved.
bool Within(const std::string& inner, const std::string& outer) {
    std::error_code error;
    // Resolving first makes "links/Audio Plugins Home" compare as "home" and removes "..".
    const fs::path a = fs::weakly_canonical(inner, error);
    const fs::path b = fs::weakly_canonical(outer, error);
    auto ia = a.begin();
    for (auto ib = b.begin(); ib != b.end(); ++ib, ++ia) {
        if (ib->empty()) continue;
        // Whole components are compared: "/r/home/x" is within "/r/home", "/r/homes" is not, and
        // "/r" is not because it ends first.
        if (ia == a.end() || *ia != *ib) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (ScratchFolder() / "fuzz_uninstall_registry.XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own buffer.
    if (mkdtemp(pattern.data()) == nullptr) return 0;
    g_root = pattern;
    atexit([] {
        std::error_code ignored;
        fs::remove_all(g_root, ignored);
    });
    // Set before the registry path is first asked for, so that the lookups go to the scratch root
    // and not to the user's real folders.
    setenv("VELTRANE_ROOT", g_root.c_str(), 1);
    for (const char* folder : {"old/Audio Plugins/B", "home", "programs/Corvanta/Corvanta A", "old/Audio Plugins"}) {
        fs::create_directories(Folder(folder));
        // The empty file is the installation marker. "home" and "old/Audio Plugins" get one too,
        // although they must be kept, so the marker alone does not decide what may be removed.
        std::ofstream(Folder(folder) + "/setup.state");
    }
    fs::create_directories(Folder("links"));
    fs::create_directory_symlink(Folder("home"), Folder("links/Audio Plugins Home"));
    // An ofstream creates no folders, so the registry file's folder has to exist before the first
    // input.
    fs::create_directories(fs::path(veltrane::platform::RegistryFilePath()).parent_path());
    InstallUninstallRegistryReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || g_root.empty()) return 0;
    Input in(data + 1, size - 1);
    {
        // The enclosing block closes the stream, so the whole file is on disk before the search
        // reads it.
        std::ofstream registry(veltrane::platform::RegistryFilePath(), std::ios::binary | std::ios::trunc);
        if (data[0] & 1) registry.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        else registry << GenerateRegistry(in);
    }
    ManagerModel model;
    model.state.DataFolder = FromNative(Folder("home/.local/share/Corvanta/Downloader"));
    // Generated registries leave the rest of the input for these names; a raw registry shares its
    // bytes with them. The same name may come up more than once.
    for (int n = in.Byte() % 6; n > 0; --n) {
        YXmlNode* element = model.definition.AddChild(YString("uninstall"));
        element->Value().SetText(FromNative(in.Name()));
    }
    YArray<YString> names;
    YArray<YString> folders;
    try {
        FindPreviousInstallations(model, names, folders);
    } catch (const YException&) {
        return 0;
    }
    Trap(names.Count() != folders.Count());
    for (int32_t i = 0; i < names.Count(); ++i) {
        Trap(!IsPlain(names[i]));
        Trap(!YFile::HasSetupState(folders[i]));
        // A refused folder may be any folder, even "home"; only those that would be deleted have
        // to pass the check below.
        if (!MayRemoveInstallationFolder(model, folders[i])) continue;
        const std::string folder = ToNative(folders[i]);
        // The kept folder is the inner one here: removing "home/.local" would trap because the
        // data folder lies below it, while "old/Audio Plugins/B" passes because it holds none of
        // the four.
        for (const char* kept : {"home", "programs", "old/Audio Plugins", "home/.local/share/Corvanta/Downloader"})
            Trap(Within(Folder(kept), folder));
    }
    return 0;
}
