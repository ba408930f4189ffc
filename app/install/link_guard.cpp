#include "app/install/link_guard.h"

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
std::string ResolveExisting(const std::string& path) {
    if (path.empty() || path[0] != '/') return {};
    size_t end = path.size();  // the existing part is path[0, end)
    while (end > 1 && !fs::QueryPath(path.substr(0, end)).exists) {
        const size_t cut = path.rfind('/', end - 1);
        end = cut == 0 ? 1 : cut;
    }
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

[[noreturn]] void ThrowLeadsOut(const YString& path, const YString& destination) {
    throw YException(YFormat("Path \"{0}\" leads out of its destination folder \"{1}\" through a link.")
                         .AddText(path)
                         .AddText(destination)
                         .text,
                     YException::kInvalidArgument);
}

}  // namespace

const std::string& LinkGuard::ResolvedDestination(const std::string& destination) {
    auto found = destinations_.find(destination);
    if (found == destinations_.end()) found = destinations_.emplace(destination, ResolveExisting(destination)).first;
    return found->second;
}

bool LinkGuard::IsInside(const YString& destination, const YString& path, bool* exists) {
    const std::string native = ToNative(path);
    const fs::PathStatus status = fs::QueryPath(native);
    return Passes(ToNative(destination), native, status.exists, status.link, exists);
}

bool LinkGuard::Passes(const std::string& base, const std::string& native, bool exists, bool link, bool* existsOut) {
    const std::string& resolvedBase = ResolvedDestination(base);
    if (resolvedBase.empty()) return false;
    if (existsOut) *existsOut = exists;
    if (native == base) return true;
    const std::string folder = FolderOf(native);
    if (folder != base) {
        std::string key = base;
        key += '\n';
        key += folder;
        if (!foldersInside_.count(key)) {
            if (!LiesIn(ResolveExisting(folder), resolvedBase)) return false;
            foldersInside_.insert(std::move(key));
        }
    }
    // In a folder inside, only the item itself can still be a link.
    if (!link) return true;
    std::string resolved;
    return fs::ResolvePath(native, resolved) == 0 && LiesIn(resolved, resolvedBase);
}

bool LinkGuard::Check(const YString& destination, const YString& path) {
    bool exists = false;
    if (IsInside(destination, path, &exists)) return exists;
    ThrowLeadsOut(path, destination);
}

bool LinkGuard::CheckListed(const YString& destination, const YString& path) {
    const std::string native = ToNative(path);
    const size_t cut = native.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return Check(destination, path);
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
    if (!listed->second.complete) return Check(destination, path);
    const auto found = listed->second.entries.find(native.substr(cut + 1));
    const bool stands = found != listed->second.entries.end();
    bool exists = false;
    if (Passes(ToNative(destination), native, stands, stands && found->second, &exists)) return exists;
    ThrowLeadsOut(path, destination);
}

}  // namespace veltrane::inline app
