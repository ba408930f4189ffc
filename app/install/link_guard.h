#pragma once
// Keeps the installer's writes and deletions inside their destination folder when symbolic links
// stand below it. Item names are already plain relative paths; what is left is a link (to a folder
// or a file) inside a plug-in folder that would lead a write, a merge or a deletion somewhere else.
// A path passes when, resolved through every link that exists on its way, it still lies in the
// resolved destination: a link that stays inside the destination is fine.
//
// One guard serves one run: the folders it has found inside are remembered, so a folder is
// resolved once however many files go into it.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/ystring.h"

namespace veltrane::inline app {

class LinkGuard {
public:
    /// Makes a folder (with everything in it) or a file no target of this guard's paths, also
    /// when a link leads there: Check and CheckListed refuse it with "Destination {0} lies
    /// outside the folders the manager installs into." (kInvalidArgument). Empty: nothing. A
    /// path whose name ends in '*' ("<folder>/<start>*") forbids every name in the folder that
    /// begins with <start> (ASCII letters in any case), with everything below it.
    void Forbid(const YString& path);
    /// Makes a file (or a folder, with everything in it) the user's own: a path that is (or lies
    /// in) it, also through a link, still passes Check and CheckListed, which tell the caller so
    /// (`usersOwn`): it may take a new file, but no package may replace or delete one that stands
    /// there. The patterns are Forbid's, and a name beginning with '*' ("<folder>/*<end>") stands
    /// for every name of the folder that ends in <end> (ASCII letters in any case).
    void ProtectUsersOwn(const YString& path);
    /// Refuses a destination that is (or lies in) a forbidden path, as Check refuses an item.
    void CheckDestination(const YString& destination);

    /// Throws YException (kInvalidArgument) "Path \"{0}\" leads out of its destination folder
    /// \"{1}\" through a link." unless the path (the destination joined with a plain relative
    /// name) lies in the destination once existing links are followed. A dangling link is refused.
    /// Returns whether something (a file, a folder or a link) stands at the path.
    bool Check(const YString& destination, const YString& path, bool* usersOwn = nullptr);
    /// The same as a test: true when the path passes; `exists`, when given, as Check returns it.
    bool IsInside(const YString& destination, const YString& path, bool* exists = nullptr);
    /// Check for a walk that changes nothing on disk before it ends (an uninstall): what stands
    /// in a folder is read once, in one listing, instead of asked for each item.
    bool CheckListed(const YString& destination, const YString& path, bool* usersOwn = nullptr);

private:
    /// What one listing found in a folder: name -> whether it is a link.
    struct Listing {
        bool complete = false;  // false: the folder could not be read, each item is asked
        std::unordered_map<std::string, bool> entries;
    };

    enum class Verdict { kInside, kUsersOwn, kLeadsOut, kForbidden };
    /// A folder as ResolveExisting resolved it.
    struct Resolution {
        std::string path;     // empty: it cannot be resolved
        bool stands = false;  // the whole folder exists (else its missing part was appended)
    };

    const Resolution& Resolved(const std::string& path);
    const std::string& ResolvedDestination(const std::string& destination);
    std::string ResolvedForbidden(const std::string& native);
    Verdict Judge(const std::string& base, const std::string& native, bool exists, bool link, bool* existsOut);
    bool IsForbidden(const std::string& native, const std::string& resolved, bool usersOwn = false) const;
    bool Verdicted(Verdict verdict, const YString& destination, const YString& path, bool exists, bool* usersOwn);
    void Add(const YString& path, bool usersOwn);

    std::unordered_map<std::string, Resolution> destinations_;    // as given -> resolved
    std::unordered_map<std::string, std::string> foldersInside_;  // "<destination>\n<folder>" -> resolved
    std::unordered_map<std::string, Listing> listings_;           // folder -> its listing
    /// A forbidden path as given and as resolved; with a name start, the folder (as given and as
    /// resolved) whose names beginning with it are forbidden.
    struct Forbidden {
        std::string given;
        std::string resolved;
        std::string nameStart;  // empty: the path itself
        std::string nameEnd;    // with nameStart empty: the names of the folder that end so
        bool usersOwn = false;  // the user's own (ProtectUsersOwn), not forbidden
    };
    std::vector<Forbidden> forbidden_;
};

}  // namespace veltrane::inline app
