#pragma once
// YFile: the framework's static file-system operations. It holds no state; every operation may
// run on any thread, and two threads working on the same files coordinate themselves.
// Paths are YString values with '/' (or, in stored data, '\') separators; joined paths use '/'.
// Failed system calls throw YException (code 0, empty context) whose message ends with a blank
// and the system's error text. A path with a drive letter ("C:\x", stored by a Windows build)
// names a drive this system does not have: queries find nothing there and operations fail with
// "No such file or directory", whatever the current directory holds.
//
// Links: no operation that walks, removes, moves or lists a tree follows a symbolic link to a
// directory; such a link is listed, removed or moved as a link (the folder it points to is never
// touched).

#include <cstdint>

#include "core/time/date_time.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {
template <typename T>
class YArray;
class FileTypeFilterList;
}  // namespace veltrane::inline core
namespace veltrane::inline graphics {
class YBitmap;
}

namespace veltrane::inline io {

class YFile {
public:
    /// A callback of WalkDirectory: the entry's full path, the caller's value, and true only when
    /// a directory is reported after all of its contents.
    using WalkCallback = void (*)(const YString& path, int64_t userValue, bool directoryDone);

    // ---- what a path is (never throw) ----
    /// True when something stands at the path (also a dangling link); the empty path counts.
    static bool Exists(YString path);
    /// True when the path exists and is not a directory (false for the empty path).
    static bool IsFile(YString path);
    /// True for an existing directory (a link to one included) and the empty path (the computer
    /// root).
    static bool IsDirectory(YString path);
    /// True when the path itself is a symbolic link (its target is not looked at).
    static bool IsLink(YString path);
    /// Like IsDirectory, but the path's file system must answer a query too.
    static bool IsAccessibleDirectory(YString path);
    /// True when a listing should hide the entry: an empty name or one beginning with '.',
    /// except in the computer root and one-character directory paths.
    static bool IsHiddenEntry(YString directory, YString name);
    /// The size in bytes of a file that can be opened for reading, else -1.
    static int64_t GetFileSize(YString path);
    /// The absolute normal form: relative paths get the current directory in front, '\' becomes
    /// '/', one trailing '/' goes (the root "/" stays). The empty path stays empty. A path with a
    /// drive letter gets no current directory in front.
    static YString NormalizePath(YString path);

    // ---- file times (UTC, to the second) ----
    /// Throws "Cannot retrieve file time of  \"{0}\"." (also for a directory). The creation
    /// time is the birth time where the file system records one, else the last status change.
    static void GetFileTime(YString path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess);
    /// A null time is left as it is; the creation time cannot be set on Linux and is ignored.
    /// A day beyond the month's end lands on its last day (2023-02-31 becomes 2023-02-28).
    /// Throws "Cannot change file time for \"{0}\"." when the file cannot be changed, and
    /// "Could not set system times to {0}." when setting fails or a time is no real date.
    static void SetFileTime(YString path, const YDateTime* creation, const YDateTime* lastWrite,
                            const YDateTime* lastAccess);

    // ---- lists ----
    /// Appends the drive list: "/", the home folder and removable-media mount points.
    static void ListDriveRoots(YArray<YString>& roots);
    /// Appends JoinPath(prefix, name) for the entries of a directory, recursing when asked.
    /// An inaccessible directory ends its own listing quietly.
    static void GetFileListRecursed(bool addDirectories, bool addFiles, YString directory, YString prefix, bool recurse,
                                    YArray<YString>& list, const FileTypeFilterList* filter);
    /// Appends a directory's entries relative to base (full paths for an empty base) and sorts
    /// the whole list in natural order; a file path is appended alone when it exists and passes.
    static void AddToFileList(bool addDirectories, bool addFiles, YString base, YString path, bool recurse,
                              YArray<YString>& list, const FileTypeFilterList* filter);
    /// The path relative to base ("../b/c"); the empty text for equal paths, the path itself
    /// when nothing is shared.
    static YString MakeRelativePath(YString path, YString base);

    // ---- changing the file system ----
    /// Creates one directory; false when a directory already stands there. Throws
    /// "Could not create path \"{0}\"." (a missing parent, a file of that name ...).
    static bool CreatePath(YString path);
    /// Creates the directory and its missing parents; true when anything was created.
    static bool CreatePathRecursive(YString path);
    /// Renames without ever replacing an existing entry; with skipIfSame, equal paths (accents
    /// folded) do nothing. Throws "Could not rename file \"{0}\" to \"{1}\"."
    static void Rename(YString existing, YString newPath, bool skipIfSame);
    /// Visits every entry below a directory depth-first: files as met, each directory after its
    /// contents, the root last (flag true) unless skipRoot. A path that is no directory (a link
    /// to one included) is reported once with flag false. Throws YException (code 2) for the
    /// empty path, which stands for every drive.
    static void WalkDirectory(YString path, WalkCallback callback, int64_t userValue, bool skipRoot);
    /// Removes one empty directory; throws "Could not remove directory \"{0}\"."
    static void RemoveDirectory(YString path);
    /// Deletes a file, a link, or a directory with everything in it. Links inside are removed
    /// as links. Throws YException (code 2) for the empty path.
    static void RemoveTree(YString path);
    /// Deletes one file; throws "Could not delete file \"{0}\"." (file deletion, defined with
    /// the file streams).
    static void Delete(YString path);
    /// Copies the bytes of a file to a destination created anew (new times, no attributes). The
    /// bytes go to a temporary file beside the destination that replaces it once complete, so a
    /// failure leaves an existing destination as it was. Copying a file onto itself (by any
    /// spelling) throws "Could not copy file \"{0}\" onto itself." and leaves it untouched.
    static void Copy(YString source, YString destination);
    /// A file is copied with Copy; a folder is created at the target and its entries copied
    /// into it one by one, in listing order. A link to a folder is not followed. Throws what
    /// Copy and CreatePathRecursive throw; what was copied before the failure stays.
    static void CopyRecursive(YString source, YString target);
    /// Copy(source, JoinPath(directory, GetFileName(source))).
    static void CopyToDirectory(YString source, YString directory);
    /// Moves a file (rename, else copy and delete) or a directory tree entry by entry; a link is
    /// moved as a link. Throws YException (code 2) for an empty path. When a copied source file
    /// cannot be deleted, Delete's error passes on (the copy stays): the move did not happen.
    static void Move(YString source, YString destination);
    /// Sets the process's current directory (shared by all threads); a failure is ignored.
    static void SetCurrentDirectory(YString path);
    static YString ToBackslashes(YString path);

    // ---- installed software and program launch ----
    /// The folder of an installation of the previous generation: the uninstall registry's
    /// "UninstallString" folder (asked through the reader SetUninstallStringReader installed),
    /// else program-files/Corvanta/<product>, else that path with
    /// "Corvanta " removed; only a folder holding "setup.state" counts. Throws "Software
    /// installation has not been found. Please use the newest installer." when none does.
    static YString GetSoftwareInstallationPath(YString product);
    /// The folder of the product's "UninstallString" in the uninstall registry, normalised,
    /// whether or not it exists. Throws YException when the registry is not asked yet or names
    /// no such product.
    static YString GetRegisteredInstallationFolder(YString product);
    /// True when the folder holds a "setup.state" file.
    static bool HasSetupState(YString folder);
    /// Starts a program with the arguments (may be null), each passed to it as one argument
    /// exactly as given: nothing is joined, quoted or read by a shell, and nothing but a program
    /// is ever started. A relative program path is taken from the current directory; a
    /// non-empty directory becomes the started program's current directory (this process's
    /// stays as it is).
    /// With wait, returns the program's exit code (128 + the signal that ended it), else 0.
    /// shellOnly is accepted for callers but starts nothing through a shell either.
    /// Throws "Could not execute file \"{0}\"." with the system's text when it cannot start.
    static int32_t Execute(YString program, const YArray<YString>* arguments, YString directory, bool wait,
                           bool shellOnly);
    // ---- icons ----
    /// The small picture drawn in front of a path in file lists: a ".directoryicon" picture,
    /// a built-in folder picture or a built-in file picture by extension; null when a folder's
    /// ".directoryicon" cannot be loaded. The bitmap belongs to a process-wide cache and is never
    /// freed by the caller. GUI thread only. The pictures come from the provider graphics
    /// installs (SetPathIconProvider); without one this throws the not-implemented error.
    static YBitmap* GetIcon(YString path);

    /// Opens an http or https address in the user's browser (the desktop's opener); any other
    /// text, and every failure, is ignored. Never throws.
    static void ExecuteWWW(YString address);
};

/// Binary search between first and last (inclusive) of a sorted list, comparing without regard
/// to ASCII case and accents; the index of an equal element, or -1 (also for an empty range).
int32_t FindSorted_Strings(int32_t first, int32_t last, const YArray<YString>& list, const YString& key);
/// A stable bottom-up merge sort; the scratch area lives on the stack below 1,600 elements.
void MergeSort_Strings(YArray<YString>& list, int32_t (*compare)(const YString&, const YString&));
/// The natural order of file lists (numbers by value, letters without regard to case and accents).
int32_t CompareFileListEntries(const YString& a, const YString& b);

/// Suspends the calling thread.
void SleepMilliseconds(int32_t milliseconds);

/// How YFile::GetSoftwareInstallationPath reads a product's "UninstallString" from the uninstall
/// registry. The registry file is XML, so its reader lives with the XML code, which installs it
/// at the library start (xml/module/registry_key.h); until then the registry is not asked. The
/// reader throws YException when the product has no entry. Installed before threads start.
using UninstallStringReader = YString (*)(const YString& product);
void SetUninstallStringReader(UninstallStringReader reader);

/// How YFile::GetIcon finds the picture for a path. The pictures are bitmaps, which io cannot
/// make, so the graphics library installs the provider when it is linked; installed before
/// threads start.
using PathIconProvider = YBitmap* (*)(const YString& path);
void SetPathIconProvider(PathIconProvider provider);

}  // namespace veltrane::inline io
