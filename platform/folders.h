#pragma once
// The table of well-known folders and the drive list, as UTF-8 paths without a trailing '/'.
// When $VELTRANE_ROOT is set every folder lies below it, so tests and the demo never touch the
// real home folder; otherwise the folders follow the XDG conventions.
#include <string>
#include <vector>

namespace veltrane::platform {

/// Indices of the folder table.
enum SystemFolderIndex : int {
    kFolderCompanyData = 0,      // the all-users data folder of the company ("Corvanta")
    kFolderUserCompanyData = 1,  // the user's data folder of the company
    kFolderHome = 2,             // the user's home folder
    kFolderCommonDocuments = 3,  // documents shared by all users; empty where there are none
    kFolderDocuments = 4,        // the user's documents folder
    kFolderProgramFiles = 5,     // installed programs: ~/.local/opt ($VELTRANE_ROOT/programs)
    kFolderCommonPrograms = 6,   // shared program components
    kFolderStartMenu = 7,        // the all-users application menu
    kFolderUserStartMenu = 8,    // the user's application menu
    kFolderStartMenuPrograms = 9,
    kFolderUserStartMenuPrograms = 10,
    kFolderCommonDesktop = 11,   // empty where there is none
    kFolderDesktop = 12,         // the user's desktop folder
    kFolderSystem = 13,          // the system's library folder
    kFolderCompanyLibrary = 14,  // "LIB" in the all-users company folder
    kFolderFonts = 15,           // the user's font folder
    kFolderDownloads = 16,       // "Downloads" beside the documents folder
    kFolderMusic = 17,
    kFolderVideos = 18,
    kFolderPictures = 19,
    kFolderTemp = 20,  // the temporary folder
};

/// The folder for an index of the table; the empty text for an index the table does not hold.
/// Resolved once per process (thread-safe); the folders are not created.
std::string SystemFolder(int index);

/// The folder that holds the framework's own configuration files (the uninstall registry).
std::string ConfigFolder();

/// The uninstall registry file, an XML file tests and users can seed (its form and its reader:
/// xml/module/registry_key.h): ConfigFolder()/veltrane/registry.xml.
std::string RegistryFilePath();

/// The folders that hold installed fonts, each listed only when it exists: the system's
/// (/usr/share/fonts, /usr/local/share/fonts), then the user's (the folder-table entry
/// kFolderFonts, ~/.local/share/fonts, and ~/.fonts). Below $VELTRANE_ROOT when it is set.
std::vector<std::string> FontFolders();

/// The drive list: "/", the home folder, then the mount points of removable media (below
/// /media, /run/media and /mnt) in the order the system lists them.
std::vector<std::string> DriveRoots();
/// Whether a mount point is where a desktop mounts a drive: one name below "/mnt/", one or
/// two below "/media/" and two below "/run/media/" (the user's name, then the drive's).
bool IsRemovableMountPoint(const std::string& path);

}  // namespace veltrane::platform
