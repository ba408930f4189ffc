/*
 * Answers questions about paths, reads and sets file times and builds file lists, converting
 * framework strings to native ones for the platform layer. A listing runs from AddToFileList,
 * which normalises the path and the base, through GetFileListRecursed, which fills the caller's
 * list folder by folder, to the merge sort. The time functions turn the platform's error numbers
 * into exceptions, while the path queries just return an answer. The process's current directory
 * is the one shared state: SetCurrentDirectory changes it and NormalizePath reads it.
 */
#include "io/files/file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/array.h"
#include "core/base/merge_sort.h"
#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "core/file_type_filter.h"
#include "io/files/file_enumerator.h"
#include "core/text/utf8_codec.h"
#include "platform/file_system.h"
#include "platform/folders.h"

namespace veltrane::inline io {

namespace fs = veltrane::platform;

namespace {

// Equal whole texts, ignoring ASCII case and accents.
bool SameNoCase(const YString& a, const YString& b) { return CompareTextNoCase(a, b) == 0; }

}  // namespace

// ---- what a path is ----

bool YFile::Exists(YString path) { return path.IsEmpty() || fs::QueryPath(ToNative(path)).exists; }

// A dangling link counts as a file: the entry itself exists, and following it finds no directory.
bool YFile::IsFile(YString path) {
    if (path.IsEmpty()) return false;
    std::string native = ToNative(path);
    return fs::QueryPath(native).exists && !fs::IsDirectoryFollowingLinks(native);
}

bool YFile::IsDirectory(YString path) { return path.IsEmpty() || fs::IsDirectoryFollowingLinks(ToNative(path)); }

bool YFile::IsLink(YString path) { return !path.IsEmpty() && fs::QueryPath(ToNative(path)).link; }

bool YFile::IsAccessibleDirectory(YString path) { return path.IsEmpty() || fs::IsAccessibleDirectory(ToNative(path)); }

bool YFile::IsHiddenEntry(YString directory, YString name) {
    if (directory.Length() < 2) return false;
    // Linux has no hidden or system attributes: the leading dot is the whole convention.
    return name.IsEmpty() || name.CharAt(0) == u'.';
}

int64_t YFile::GetFileSize(YString path) { return fs::FileSize(ToNative(path)); }

YString YFile::NormalizePath(YString path) {
    if (path.IsEmpty()) return path;
    YString result;
    // A drive letter names no folder here and is never read against the current directory.
    if (path.CharAt(0) != u'/' && path.CharAt(0) != u'\\' && !fs::IsDrivePath(ToNative(path.Substring(0, 2)))) {
        // The current directory is normalised by the same function and joined with exactly one
        // slash, also when it is the root. In /home/u the path "a\b/" becomes "/home/u/a\b/" here
        // and "/home/u/a/b" at the end.
        result = NormalizePath(FromNative(fs::CurrentDirectory()));
        if (result.IsEmpty() || result.CharAt(result.Length() - 1) != u'/') result.AppendChar(u'/');
    }
    result.Append(path);
    char16_t* units = result.Data();
    for (int32_t i = 0; i < result.Length(); ++i)
        if (units[i] == u'\\') units[i] = u'/';
    // Only one slash goes, so "/a//" becomes "/a/"; "." and ".." parts are not resolved either.
    if (result.Length() > 1 && units[result.Length() - 1] == u'/') result.SetLength(result.Length() - 1);
    return result;
}

// ---- file times ----

void YFile::GetFileTime(YString path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess) {
    int64_t times[3] = {0, 0, 0};
    int error = fs::GetFileTimes(ToNative(path), &times[0], &times[1], &times[2]);
    if (error) ThrowSystemFailure("Cannot retrieve file time of  \"{0}\".", path, error);
    // Results are stored only after the query succeeded, so a throw leaves the caller's values
    // alone; a null pointer skips that time.
    if (creation) *creation = YDateTime::FromFileTime(times[0]);
    if (lastWrite) *lastWrite = YDateTime::FromFileTime(times[1]);
    if (lastAccess) *lastAccess = YDateTime::FromFileTime(times[2]);
}

namespace {

// A date the calendar refuses lands on an earlier day of its month: the 31st of a 30-day month
// and the 29th to 31st of February become the month's last day.
bool ToFileTimeLoweringDay(const YDateTime& value, int64_t& seconds) {
    YDateTime attempt = value;
    // Four attempts are enough, as no month has fewer than 28 days: 2023-02-31 is tried as 31, 30,
    // 29 and 28. A value still refused then fails for good.
    for (int lowered = 0; lowered <= 3; ++lowered) {
        if (attempt.ToFileTime(seconds)) return true;
        attempt.day = static_cast<int8_t>(attempt.day - 1);
    }
    return false;
}

}  // namespace

void YFile::SetFileTime(YString path, const YDateTime* /*creation*/, const YDateTime* lastWrite,
                        const YDateTime* lastAccess) {
    std::string native = ToNative(path);
    fs::PathStatus status = fs::QueryPath(native);
    if (!status.exists) ThrowSystemFailure("Cannot change file time for \"{0}\".", path, ENOENT);
    if (fs::IsDirectoryFollowingLinks(native)) ThrowSystemFailure("Cannot change file time for \"{0}\".", path, EISDIR);
    int64_t write = 0, access = 0;
    // Both dates are converted before anything is set, so a bad access date leaves the write time
    // unchanged too.
    if ((lastWrite && !ToFileTimeLoweringDay(*lastWrite, write)) ||
        (lastAccess && !ToFileTimeLoweringDay(*lastAccess, access)))
        ThrowSystemFailure("Could not set system times to {0}.", path, EINVAL);
    int error = fs::SetFileTimes(native, lastWrite ? &write : nullptr, lastAccess ? &access : nullptr);
    if (error == ENOENT || error == EACCES || error == EPERM || error == EROFS)
        ThrowSystemFailure("Cannot change file time for \"{0}\".", path, error);
    if (error) ThrowSystemFailure("Could not set system times to {0}.", path, error);
}

// ---- lists ----

void YFile::ListDriveRoots(YArray<YString>& roots) {
    for (const std::string& root : fs::DriveRoots()) roots.Append_String(NormalizePath(FromNative(root)));
}

void YFile::GetFileListRecursed(bool addDirectories, bool addFiles, YString directory, YString prefix, bool recurse,
                                YArray<YString>& list, const FileTypeFilterList* filter) {
    // Each level of the recursion has its own guard: a failure in a subfolder ends only that
    // folder's listing, what it already added stays, and the parent goes on with its next entry.
    QuietGuard("YFile::GetFileListRecursed", [&] {
        // Recursion needs the directories even when the caller does not want them listed, which is
        // why addDirectories is tested again below.
        YFileEnumerator enumerator(directory, addDirectories || recurse, addFiles, filter);
        YFileEntry entry;
        while (enumerator.Next(entry)) {
            YString relative = JoinPath(prefix, entry.name);
            if (entry.isDirectory) {
                if (addDirectories) list.Append_String(relative);
                if (recurse)
                    GetFileListRecursed(addDirectories, addFiles, JoinPath(directory, entry.name), relative, recurse, list,
                                        filter);
            } else {
                list.Append_String(relative);
            }
        }
    });
}

void YFile::AddToFileList(bool addDirectories, bool addFiles, YString base, YString path, bool recurse,
                          YArray<YString>& list, const FileTypeFilterList* filter) {
    path = NormalizePath(path);
    YString prefix = base.IsEmpty() ? path : MakeRelativePath(path, NormalizePath(base));
    if (IsDirectory(path)) {
        GetFileListRecursed(addDirectories, addFiles, path, prefix, recurse, list, filter);
        // Entries that were in the list before this call are sorted along with the new ones; the
        // single-file case below appends without sorting.
        MergeSort_Strings(list, CompareFileListEntries);
        return;
    }
    if (addFiles && Exists(path) && (!filter || filter->Accepts(path))) list.Append_String(prefix);
}

// The list must be in CompareTextNoCase order. A list sorted with CompareFileListEntries puts
// numbers by value, "a2" before "a10", and the search can miss elements there. Among several equal
// elements any one may be found, not necessarily the first.
int32_t FindSorted_Strings(int32_t first, int32_t last, const YArray<YString>& list, const YString& key) {
    while (first <= last) {
        const int32_t middle = first + (last - first) / 2;
        const int32_t order = CompareTextNoCase(list[middle], key);
        if (order == 0) return middle;
        if (order < 0) {
            first = middle + 1;
        } else {
            last = middle - 1;
        }
    }
    return -1;
}

void MergeSort_Strings(YArray<YString>& list, int32_t (*compare)(const YString&, const YString&)) {
    StableMergeSort<1600>(list, compare);
}

int32_t CompareFileListEntries(const YString& a, const YString& b) { return CompareNatural(a, b); }

YString YFile::MakeRelativePath(YString path, YString base) {
    if (SameNoCase(path, base)) return YString();
    if (base.IsEmpty()) return path;
    YArray<YString> pathParts, baseParts;
    path.Split(u'/', pathParts, YString());
    base.Split(u'/', baseParts, YString());
    int32_t shared = 0;
    // Whole parts are compared, not characters, so "/ab/c" and "/a" do not share the "a".
    while (shared < pathParts.Count() && shared < baseParts.Count() && SameNoCase(pathParts[shared], baseParts[shared]))
        ++shared;
    if (shared == 0) return path;
    YString result;
    // Each base part left over costs one step up: "/x/b/c" relative to "/x/d/e" shares up to x and
    // gives "../../b/c".
    for (int32_t i = shared; i < baseParts.Count(); ++i) result = JoinPath(result, "..");
    for (int32_t i = shared; i < pathParts.Count(); ++i) result = JoinPath(result, pathParts[i]);
    return result;
}

// Relative paths that NormalizePath receives afterwards, on whatever thread, are completed with
// the new directory.
void YFile::SetCurrentDirectory(YString path) { fs::ChangeDirectory(ToNative(path)); }

YString YFile::ToBackslashes(YString path) {
    if (path.IsEmpty()) return path;
    char16_t* units = path.Data();
    for (int32_t i = 0; i < path.Length(); ++i)
        if (units[i] == u'/') units[i] = u'\\';
    return path;
}

// A negative time counts as zero.
void SleepMilliseconds(int32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds));
}

}  // namespace veltrane::inline io
