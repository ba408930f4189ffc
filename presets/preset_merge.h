#pragma once
// Merging presets: a newly installed presets file into the user's file (MergePresetFile), and
// one preset tree into another (MergePresetTrees), with the keys they match presets by.
//
// A preset tree: a root of any name whose children are "preset" elements and "Directory"
// folders (attribute "Name") holding more of both. Element and attribute names match without
// regard to case. A "preset" carries "name", optionally "compressed" (its settings are then the
// value's bytes), "ExchangeIndex", "info" and "Favourite".
//
// Threads: no lock. The installers call these on the worker thread; they touch only the
// caller's trees, files and log text. The corrupt-file question runs a modal box on the calling
// thread and blocks it until answered.

#include <cstdint>

#include "core/base/ystring.h"
#include "core/time/date_time.h"

namespace veltrane::inline io {
class YStream;
}
namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::inline presets {

/// The result of a merge that copied the new file over the user's path unmerged.
constexpr int32_t kPresetFileCopied = 0x7fffffff;

/// When the log is not empty, appends a line feed; then the line.
void AppendLogLine(YString& log, const YString& line);

/// The content key: "a=1;b=x;" over the attributes in stored order ("ExchangeIndex" left out),
/// or the value's text ("$" and base64) for a compressed preset with a value. Throws YException
/// ("Cannot merge presets without names.") for a preset with child elements.
YString GetPresetContentKey(const YXmlNode& preset);
/// The "name" text when the preset has one (also when empty), else the content key.
YString GetPresetKey(const YXmlNode& preset);

/// Sets "ExchangeIndex" to the text on every "preset" child, then in every "Directory" child,
/// recursively; returns the number of presets set.
int32_t SetExchangeIndex(YXmlNode& folder, const YString& text);

/// For every "preset" of the tree (root included) with a "name": blanks and control characters
/// trimmed from both ends, each inner run of them shrunk to its last character.
void NormalisePresetNames(YXmlNode& tree);

/// Merges the source's children into the destination and returns the number of presets added
/// or replaced. Mode 0 adds only presets whose key the destination lacks, 1 replaces matching
/// ones and adds the rest, 2 adds every one. An exchange index of 0 or more is stamped on what
/// was added or replaced. Automatic folders rename source folders by the folder-word table.
/// Content keys match this level's presets by content (folders' presets by name). Both trees
/// change; on a YException (a key error, a folder without "Name") the destination keeps what
/// was merged so far.
int32_t MergePresetTrees(YXmlNode& destination, YXmlNode& source, int32_t exchangeIndex, int32_t mode,
                         bool automaticFolders, bool contentKeys);

/// The folder name the folder-word table gives `name` (the first word it contains, ignoring
/// ASCII case), or the name itself.
YString AutomaticFolderName(const YString& name);

/// Merges the installed presets file (the stream, at its start) into the user's presets file at
/// `path` and stamps the saved file with `time`; appends its report to `log`. Returns the count
/// of presets added or replaced, 0 when the file was unchanged, nothing was added or the user
/// chose Ignore, -1 when the merge failed (nothing written), kPresetFileCopied when the new file
/// was copied over the path. The user's file is backed up by copying to `path` + "backup" and
/// replaced only by the complete merged file: a failed save leaves it whole. Throws YException
/// for the answer No to the corrupt-file question (asked of `parent`, which may be null, with
/// No as the default), a new file that cannot be read, and a failed save, stamp or copy.
int32_t MergePresetFile(YControl* parent, const YString& path, YStream& newFile, const YDateTime& time, YString& log);

/// Installs MergePresetFile as the merger that archive extraction calls, the question owned by
/// the control behind the progress port. Linking this file installs it; the program's start
/// calls it as well.
void InstallPresetFileMerger();

}  // namespace veltrane::inline presets
