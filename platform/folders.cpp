#include "platform/folders.h"

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::platform {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string StripTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir ? entry->pw_dir : "";
    }
    return StripTrailingSlash(home.empty() ? std::string("/") : home);
}

std::string XdgConfigHome(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    return StripTrailingSlash(config);
}

// One folder from user-dirs.dirs (lines like XDG_DOCUMENTS_DIR="$HOME/Documents"); the fallback
// when the file or the line is missing or names a relative path.
std::string UserDir(const std::string& home, const std::string& key, const std::string& fallback) {
    std::ifstream in(XdgConfigHome(home) + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') break;
        return StripTrailingSlash(value);
    }
    return home + "/" + fallback;
}

struct FolderTable {
    std::map<int, std::string> folders;
    std::string config;
};

FolderTable BuildTable() {
    FolderTable table;
    std::string root = StripTrailingSlash(Env("VELTRANE_ROOT"));
    if (!root.empty()) {
        std::string home = root + "/home";
        table.folders[kFolderHome] = home;
        table.folders[kFolderDocuments] = home + "/Documents";
        table.folders[kFolderDesktop] = home + "/Desktop";
        table.folders[kFolderDownloads] = home + "/Downloads";
        table.folders[kFolderProgramFiles] = root + "/programs";
        table.config = root + "/config";
        const std::string common = root + "/common";
        const std::string userData = home + "/.local/share";
        table.folders[kFolderCompanyData] = common + "/Corvanta";
        table.folders[kFolderUserCompanyData] = userData + "/Corvanta";
        table.folders[kFolderCommonDocuments] = common + "/Documents";
        table.folders[kFolderCommonPrograms] = root + "/programs/common";
        table.folders[kFolderStartMenu] = table.folders[kFolderStartMenuPrograms] = common + "/applications";
        table.folders[kFolderUserStartMenu] = table.folders[kFolderUserStartMenuPrograms] = userData + "/applications";
        table.folders[kFolderCommonDesktop] = common + "/Desktop";
        table.folders[kFolderSystem] = root + "/system";
        table.folders[kFolderCompanyLibrary] = common + "/Corvanta/LIB";
        table.folders[kFolderFonts] = userData + "/fonts";
        table.folders[kFolderMusic] = home + "/Music";
        table.folders[kFolderVideos] = home + "/Videos";
        table.folders[kFolderPictures] = home + "/Pictures";
        table.folders[kFolderTemp] = root + "/tmp";
        return table;
    }
    std::string home = HomeFolder();
    std::string documents = UserDir(home, "XDG_DOCUMENTS_DIR", "Documents");
    std::string::size_type cut = documents.rfind('/');
    std::string documentsParent = cut == 0 || cut == std::string::npos ? home : documents.substr(0, cut);
    table.folders[kFolderHome] = home;
    table.folders[kFolderDocuments] = documents;
    table.folders[kFolderDesktop] = UserDir(home, "XDG_DESKTOP_DIR", "Desktop");
    table.folders[kFolderDownloads] = documentsParent + "/Downloads";
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') data = home + "/.local/share";
    // Programs get a folder of their own, apart from the data folders the company data lies in.
    table.folders[kFolderProgramFiles] = home + "/.local/opt";
    table.config = XdgConfigHome(home);
    // The all-users company data lives with the system's variable data; there is no shared
    // documents or desktop folder (the portable layer falls back to the user's).
    const std::string userData = StripTrailingSlash(data);
    table.folders[kFolderCompanyData] = "/var/lib/Corvanta";
    table.folders[kFolderUserCompanyData] = userData + "/Corvanta";
    table.folders[kFolderCommonPrograms] = "/usr/local/share";
    table.folders[kFolderStartMenu] = table.folders[kFolderStartMenuPrograms] = "/usr/share/applications";
    table.folders[kFolderUserStartMenu] = table.folders[kFolderUserStartMenuPrograms] = userData + "/applications";
    table.folders[kFolderSystem] = "/usr/lib";
    table.folders[kFolderCompanyLibrary] = "/var/lib/Corvanta/LIB";
    table.folders[kFolderFonts] = userData + "/fonts";
    table.folders[kFolderMusic] = UserDir(home, "XDG_MUSIC_DIR", "Music");
    table.folders[kFolderVideos] = UserDir(home, "XDG_VIDEOS_DIR", "Videos");
    table.folders[kFolderPictures] = UserDir(home, "XDG_PICTURES_DIR", "Pictures");
    std::string temp = Env("TMPDIR");
    if (temp.empty() || temp[0] != '/') temp = "/tmp";
    table.folders[kFolderTemp] = StripTrailingSlash(temp);
    return table;
}

const FolderTable& Table() {
    static std::once_flag once;
    static FolderTable table;
    std::call_once(once, [] { table = BuildTable(); });
    return table;
}

// Mount-table fields escape blanks and the like as \ooo.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

bool IsRemovableMountPoint(const std::string& path) {
    // Where a desktop mounts a drive: "/mnt/<name>", "/media/<name>" or "/media/<user>/<name>",
    // "/run/media/<user>/<name>". A mount deeper down is part of some other system's tree, no
    // drive of the user's.
    const struct {
        const char* prefix;
        int32_t levels;  // the most names after the prefix
    } places[] = {{"/mnt/", 1}, {"/media/", 2}, {"/run/media/", 2}};
    for (const auto& place : places) {
        const std::string prefix = place.prefix;
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) continue;
        const std::string rest = path.substr(prefix.size());
        if (rest.back() == '/' || rest.find("//") != std::string::npos) return false;
        const auto names = 1 + std::count(rest.begin(), rest.end(), '/');
        return names <= place.levels;
    }
    return false;
}

std::string SystemFolder(int index) {
    const auto& folders = Table().folders;
    auto found = folders.find(index);
    return found == folders.end() ? std::string() : found->second;
}

std::string ConfigFolder() { return Table().config; }

std::string RegistryFilePath() { return ConfigFolder() + "/veltrane/registry.xml"; }

std::vector<std::string> FontFolders() {
    const std::string root = StripTrailingSlash(Env("VELTRANE_ROOT"));
    std::vector<std::string> folders;
    for (const std::string& folder : {root + "/usr/share/fonts", root + "/usr/local/share/fonts",
                                      SystemFolder(kFolderFonts), SystemFolder(kFolderHome) + "/.fonts"}) {
        struct stat info {};
        if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> DriveRoots() {
    std::vector<std::string> roots{"/", SystemFolder(kFolderHome)};
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::string::size_type start = line.find(' ');
        if (start == std::string::npos) continue;
        std::string::size_type end = line.find(' ', start + 1);
        std::string point = UnescapeMountField(line.substr(start + 1, end - start - 1));
        if (!IsRemovableMountPoint(point)) continue;
        bool seen = false;
        for (const auto& root : roots) seen = seen || root == point;
        if (!seen) roots.push_back(point);
    }
    return roots;
}

}  // namespace veltrane::platform
