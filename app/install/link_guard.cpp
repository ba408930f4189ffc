#include "app/install/link_guard.h"

#include <cctype>
#include <cerrno>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "platform/file_system.h"

namespace veltrane::inline app {

namespace fs = veltrane::platform;

namespace {

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? std::string("/") : path.substr(0, cut);
}

// The absolute path as the system will follow it once the missing folders on the way are made:
// the deepest part that exists resolved with every link, the rest appended. Empty when that part
// cannot be resolved (a dangling link), the path is relative or the rest steps back with "..".
// `stands`, when given, tells whether the whole path exists.
std::string ResolveExisting(const std::string& path, bool* stands = nullptr) {
    if (stands) *stands = false;
    if (path.empty() || path[0] != '/') return {};
    size_t end = path.size();  // the existing part is path[0, end)
    while (end > 1 && !fs::QueryPath(path.substr(0, end)).exists) {
        const size_t cut = path.rfind('/', end - 1);
        end = cut == 0 ? 1 : cut;
    }
    if (stands) *stands = end == path.size();
    const std::string rest = path.substr(end == 1 ? 0 : end);
    if ((rest + "/").find("/../") != std::string::npos) return {};
    std::string resolved;
    if (fs::ResolvePath(path.substr(0, end), resolved) != 0) return {};
    if (resolved == "/") return rest.empty() ? resolved : rest;
    return resolved + rest;
}

bool LiesIn(const std::string& resolved, const std::string& base) {
    if (resolved.empty() || base.empty()) return false;
    if (base == "/") return true;
    return resolved.compare(0, base.size(), base) == 0 && (resolved.size() == base.size() || resolved[base.size()] == '/');
}

// Whether the path is, or lies below, an entry of the folder whose name begins with `start` and
// ends in `end` (ASCII letters compared in any case).
bool NamedIn(const std::string& path, const std::string& folder, const std::string& start, const std::string& end) {
    if (path.empty() || folder.empty()) return false;
    const size_t from = folder == "/" ? 1 : folder.size() + 1;
    if (path.size() < from || !LiesIn(path, folder) || path[from - 1] != '/') return false;
    size_t stop = path.find('/', from);
    if (stop == std::string::npos) stop = path.size();
    if (stop - from < start.size() || stop - from < end.size()) return false;
    const auto same = [&path](size_t at, const std::string& part) {
        for (size_t i = 0; i < part.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(path[at + i])) !=
                std::tolower(static_cast<unsigned char>(part[i])))
                return false;
        }
        return true;
    };
    return same(from, start) && same(stop - end.size(), end);
}

[[noreturn]] void ThrowLeadsOut(const YString& path, const YString& destination) {
    throw YException(YFormat("Path \"{0}\" leads out of its destination folder \"{1}\" through a link.")
                         .AddText(path)
                         .AddText(destination)
                         .text,
                     YException::kInvalidArgument);
}

[[noreturn]] void ThrowForbidden(const YString& path) {
    throw YException(YFormat("Destination {0} lies outside the folders the manager installs into.").AddText(path).text,
                     YException::kInvalidArgument);
}

}  // namespace

void LinkGuard::Forbid(const YString& path) { Add(path, false); }

void LinkGuard::ProtectUsersOwn(const YString& path) { Add(path, true); }

void LinkGuard::Add(const YString& path, bool usersOwn) {
    if (path.IsEmpty()) return;
    const std::string native = ToNative(path);
    const size_t cut = native.find_last_of('/');
    if (cut != std::string::npos && cut > 0 && cut + 1 < native.size() &&
        (native.back() == '*' || native[cut + 1] == '*')) {
        // Names that begin (or end) alike: their folder, resolved as a destination is.
        const std::string folder = native.substr(0, cut);
        const bool start = native.back() == '*';
        const std::string part = start ? native.substr(cut + 1, native.size() - cut - 2) : native.substr(cut + 2);
        forbidden_.push_back(
            {folder, Resolved(folder).path, start ? part : std::string(), start ? std::string() : part, usersOwn});
        return;
    }
    forbidden_.push_back({native, ResolvedForbidden(native), std::string(), std::string(), usersOwn});
}

std::string LinkGuard::ResolvedForbidden(const std::string& native) {
    // A path that does not exist resolves as its folder does, with its name appended (the walk of
    // ResolveExisting steps to the folder first): the manager's own files lie in one folder, and
    // it is resolved once for all of them; where that folder does not stand, neither do the
    // files, and they are not asked for. A path that stands, or a name that steps ("." or ".."),
    // is resolved as it is.
    const size_t cut = native.find_last_of('/');
    if (cut == std::string::npos || cut == 0 || cut + 1 == native.size()) return ResolveExisting(native);
    const std::string name = native.substr(cut + 1);
    if (name == "." || name == "..") return ResolveExisting(native);
    const Resolution& folder = Resolved(native.substr(0, cut));
    if (folder.stands && fs::QueryPath(native).exists) return ResolveExisting(native);
    if (folder.path.empty()) return {};
    return (folder.path == "/" ? std::string() : folder.path) + "/" + name;
}

bool LinkGuard::IsForbidden(const std::string& native, const std::string& resolved, bool usersOwn) const {
    for (const Forbidden& entry : forbidden_) {
        if (entry.usersOwn != usersOwn) continue;
        const bool named = entry.nameStart.empty() && entry.nameEnd.empty()
                               ? LiesIn(native, entry.given) || LiesIn(resolved, entry.resolved)
                               : NamedIn(native, entry.given, entry.nameStart, entry.nameEnd) ||
                                     NamedIn(resolved, entry.resolved, entry.nameStart, entry.nameEnd);
        if (named) return true;
    }
    return false;
}

void LinkGuard::CheckDestination(const YString& destination) {
    const std::string native = ToNative(destination);
    if (IsForbidden(native, ResolvedDestination(native))) ThrowForbidden(destination);
}

const LinkGuard::Resolution& LinkGuard::Resolved(const std::string& path) {
    auto found = destinations_.find(path);
    if (found == destinations_.end()) {
        Resolution resolution;
        resolution.path = ResolveExisting(path, &resolution.stands);
        found = destinations_.emplace(path, std::move(resolution)).first;
    }
    return found->second;
}

const std::string& LinkGuard::ResolvedDestination(const std::string& destination) { return Resolved(destination).path; }

bool LinkGuard::IsInside(const YString& destination, const YString& path, bool* exists) {
    const std::string native = ToNative(path);
    const fs::PathStatus status = fs::QueryPath(native);
    return Judge(ToNative(destination), native, status.exists, status.link, exists) == Verdict::kInside;
}

LinkGuard::Verdict LinkGuard::Judge(const std::string& base, const std::string& native, bool exists, bool link,
                                    bool* existsOut) {
    const std::string& resolvedBase = ResolvedDestination(base);
    if (resolvedBase.empty()) return Verdict::kLeadsOut;
    if (existsOut) *existsOut = exists;
    // The path as the system follows it: its folder resolved once, then the item itself.
    std::string resolved;
    if (native == base) {
        resolved = resolvedBase;
    } else {
        const std::string folder = FolderOf(native);
        const std::string* resolvedFolder = &resolvedBase;
        if (folder != base) {
            std::string key = base;
            key += '\n';
            key += folder;
            auto inside = foldersInside_.find(key);
            if (inside == foldersInside_.end()) {
                std::string found = ResolveExisting(folder);
                if (!LiesIn(found, resolvedBase)) return Verdict::kLeadsOut;
                inside = foldersInside_.emplace(std::move(key), std::move(found)).first;
            }
            resolvedFolder = &inside->second;
        }
        // In a folder inside, only the item itself can still be a link.
        if (link) {
            if (fs::ResolvePath(native, resolved) != 0 || !LiesIn(resolved, resolvedBase)) return Verdict::kLeadsOut;
        } else if (!forbidden_.empty()) {
            resolved = *resolvedFolder == "/" ? std::string() : *resolvedFolder;
            resolved += native.substr(native.find_last_of('/'));
        }
    }
    if (IsForbidden(native, resolved)) return Verdict::kForbidden;
    return IsForbidden(native, resolved, true) ? Verdict::kUsersOwn : Verdict::kInside;
}

bool LinkGuard::Verdicted(Verdict verdict, const YString& destination, const YString& path, bool exists, bool* usersOwn) {
    if (verdict == Verdict::kForbidden) ThrowForbidden(path);
    if (verdict == Verdict::kLeadsOut) ThrowLeadsOut(path, destination);
    if (usersOwn) *usersOwn = verdict == Verdict::kUsersOwn;
    return exists;
}

bool LinkGuard::Check(const YString& destination, const YString& path, bool* usersOwn) {
    const std::string native = ToNative(path);
    const fs::PathStatus status = fs::QueryPath(native);
    bool exists = false;
    const Verdict verdict = Judge(ToNative(destination), native, status.exists, status.link, &exists);
    return Verdicted(verdict, destination, path, exists, usersOwn);
}

bool LinkGuard::CheckListed(const YString& destination, const YString& path, bool* usersOwn) {
    const std::string native = ToNative(path);
    const size_t cut = native.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return Check(destination, path, usersOwn);
    const std::string folder = native.substr(0, cut);
    auto listed = listings_.find(folder);
    if (listed == listings_.end()) {
        Listing listing;
        fs::DirectoryReader reader;
        const int error = reader.Open(folder);
        listing.complete = error == 0 || error == ENOENT;  // a missing folder holds nothing
        for (fs::DirectoryReader::Entry entry; !error && reader.Next(entry);) listing.entries[entry.name] = entry.link;
        listed = listings_.emplace(folder, std::move(listing)).first;
    }
    if (!listed->second.complete) return Check(destination, path, usersOwn);
    const auto found = listed->second.entries.find(native.substr(cut + 1));
    const bool stands = found != listed->second.entries.end();
    bool exists = false;
    const Verdict verdict = Judge(ToNative(destination), native, stands, stands && found->second, &exists);
    return Verdicted(verdict, destination, path, exists, usersOwn);
}

}  // namespace veltrane::inline app
