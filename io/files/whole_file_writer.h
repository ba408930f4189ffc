#pragma once
// The one way to write a file whole or not at all. The bytes go to a temporary file beside the
// target, named "<target>.<process id>-<n>.tmp"; Commit closes it (flushing every byte) and
// renames it over the target in one step. A failure, an exception or a cancel before Commit
// removes the temporary file and leaves the old target as it was. A temporary of the same target
// that a process left when it ended before its Commit (killed, crashed) is removed by the next
// Commit of that target in any process.

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/base/ystring.h"
#include "io/streams/file_stream.h"

namespace veltrane::inline io {

/// One file being written; one thread.
class YWholeFileWriter {
public:
    /// Creates the temporary file; throws YException as YFileStream does when it cannot.
    explicit YWholeFileWriter(const YString& target);
    /// Without a Commit, closes and removes the temporary file. Never throws.
    ~YWholeFileWriter();
    YWholeFileWriter(const YWholeFileWriter&) = delete;
    YWholeFileWriter& operator=(const YWholeFileWriter&) = delete;

    /// The temporary file's stream; valid until Commit.
    YStream& Stream() { return file_; }
    /// The temporary file's path (written only through Stream or before any Stream write).
    const YString& TemporaryPath() const { return temporary_; }
    /// Closes the temporary file and renames it over the target. Throws YException: a write
    /// error from the close, or "Could not rename file \"{0}\" to \"{1}\"." with the system's
    /// text; the temporary file is gone then and the target untouched. After the rename, the
    /// target's temporaries left by processes that no longer exist are removed.
    void Commit();

private:
    YString target_;
    YString temporary_;
    YFileStream file_;
    bool committed_ = false;
};

/// The temporary name the writer gives a target's new content: the target followed by
/// ".<process id>-<counter>.tmp", unique within the process.
YString WholeFileTemporaryName(const YString& target);

/// Reads a name of that form, "<target>.<process id>-<counter>.tmp" (a path ending in one too):
/// false for any other name; else the length of "<target>" and the process id's digits.
bool SplitWholeFileTemporaryName(std::string_view name, size_t& targetLength, std::string_view& processId);

/// Writes `size` bytes whole-or-nothing to `target` (see YWholeFileWriter).
void WriteWholeFile(const YString& target, const uint8_t* data, int64_t size);

}  // namespace veltrane::inline io
