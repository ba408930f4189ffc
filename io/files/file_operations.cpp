// The operations of YFile that change the file system.
#include <cerrno>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "io/files/file.h"
#include "io/files/file_enumerator.h"
#include "io/streams/file_stream.h"
#include "core/text/utf8_codec.h"
#include "io/files/whole_file_writer.h"
#include "platform/file_io.h"
#include "platform/file_system.h"

namespace veltrane::inline io {

namespace fs = veltrane::platform;

namespace {

// The empty path is the computer root, which holds every drive: nothing removes or moves it.
void RefuseComputerRoot(const YString& path, const char* operation) {
    if (path.IsEmpty())
        throw YException(YFormat("{0} refuses the empty path.").AddText(YString(operation)).text,
                         YException::kInvalidArgument);
}

}  // namespace

// ---- changing the file system ----

bool YFile::CreatePath(YString path) {
    if (IsDirectory(path)) return false;
    int error = fs::MakeDirectory(ToNative(path));
    // Another process or thread may make the same folder between the check and the call: the
    // folder is there as asked, only not made by this call.
    if (error == EEXIST && IsDirectory(path)) return false;
    if (error) ThrowSystemFailure("Could not create path \"{0}\".", path, error);
    return true;
}

bool YFile::CreatePathRecursive(YString path) {
    if (IsDirectory(path)) return false;
    bool created = false;
    for (int32_t i = 1; i < path.Length(); ++i) {
        if (path.CharAt(i) != u'/') continue;
        created = CreatePath(path.Substring(0, i)) || created;
    }
    created = CreatePath(path) || created;
    if (!IsDirectory(path)) ThrowSystemFailure("Could not create path \"{0}\".", path, ENOTDIR);
    return created;
}

void YFile::Rename(YString existing, YString newPath, bool skipIfSame) {
    if (skipIfSame && CompareTextNoAccent(existing, newPath) == 0) return;
    int error = fs::RenameNoReplace(ToNative(existing), ToNative(newPath));
    if (error) ThrowSystemFailure("Could not rename file \"{0}\" to \"{1}\".", existing, newPath, error);
}

void YFile::WalkDirectory(YString path, WalkCallback callback, int64_t userValue, bool skipRoot) {
    RefuseComputerRoot(path, "YFile::WalkDirectory");
    // A link is reported as itself, never walked into: a link to a folder outside the tree must
    // survive RemoveTree.
    if (!fs::QueryPath(ToNative(path)).directory) {
        callback(path, userValue, false);
        return;
    }
    {
        YFileEnumerator enumerator(path, true, true, nullptr);
        YFileEntry entry;
        while (enumerator.Next(entry)) {
            YString full = JoinPath(path, entry.name);
            if (entry.isDirectory) {
                WalkDirectory(full, callback, userValue, false);
            } else {
                callback(full, userValue, false);
            }
        }
    }
    if (!skipRoot) callback(path, userValue, true);
}

void YFile::RemoveDirectory(YString path) {
    int error = fs::RemoveDirectory(ToNative(path));
    if (error) ThrowSystemFailure("Could not remove directory \"{0}\".", path, error);
}

void YFile::RemoveTree(YString path) {
    RefuseComputerRoot(path, "YFile::RemoveTree");
    WalkDirectory(
        path,
        [](const YString& entry, int64_t, bool directoryDone) {
            if (directoryDone) {
                RemoveDirectory(entry);
            } else {
                Delete(entry);
            }
        },
        0, false);
}

void YFile::Copy(YString source, YString destination) {
    if (fs::SameFile(ToNative(source), ToNative(destination)))
        throw YException(YFormat("Could not copy file \"{0}\" onto itself.").AddText(source).text, YException::kGeneral);
    // A failure never leaves a destination cut short.
    YFileStream in(source, 1);
    YWholeFileWriter out(destination);
    // The kernel copies regular files on its own where it can; otherwise the bytes go through
    // a buffer.
    bool copied = false;
    const int error = fs::CopyFileData(ToNative(source), ToNative(out.TemporaryPath()), copied);
    if (error != 0) ThrowSystemFailure("Could not copy file \"{0}\" to \"{1}\".", source, destination, error);
    if (copied) {
        in.Close();
        out.Commit();
        return;
    }
    char buffer[65536];
    for (;;) {
        int64_t got = in.Read(buffer, sizeof buffer);
        if (got <= 0) break;
        out.Stream().Write(buffer, got);
        if (got < static_cast<int64_t>(sizeof buffer)) break;
    }
    in.Close();
    out.Commit();
}

void YFile::CopyToDirectory(YString source, YString directory) { Copy(source, JoinPath(directory, GetFileName(source))); }

void YFile::Move(YString source, YString destination) {
    RefuseComputerRoot(source, "YFile::Move");
    RefuseComputerRoot(destination, "YFile::Move");
    if (fs::QueryPath(ToNative(source)).directory) {
        CreatePathRecursive(destination);
        YArray<YString> entries;
        AddToFileList(true, true, source, source, false, entries, nullptr);
        for (const YString& entry : entries) Move(JoinPath(source, entry), JoinPath(destination, entry));
        ExceptionGuard("YFile::Move", [&] { RemoveDirectory(source); });
        return;
    }
    try {
        Rename(source, destination, true);
        return;
    } catch (const YException&) {
        // A link moves as a link or not at all: copying would copy what it points to.
        if (fs::QueryPath(ToNative(source)).link) throw;
    }
    Copy(source, destination);
    // The copy stands; a source that stays behind means the move did not happen, and the caller
    // must hear it.
    Delete(source);
}

}  // namespace veltrane::inline io
