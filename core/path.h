#pragma once
// Pure text operations on file paths: nothing here touches the file system. The splitting
// operations look for the last '\' first and use the last '/' only when there is no '\';
// joining uses '/' alone. Every operation returns a new text and leaves its arguments as they are.

#include "core/base/ystring.h"

namespace veltrane::inline core {

/// The text behind the last separator; the whole path when there is none.
YString GetFileName(const YString& path);
/// The file name without its last '.' and what follows it (".hidden" gives the empty text).
YString GetFileNameWithoutExtension(const YString& path);
/// The text behind the file name's last '.', without the dot; empty when there is none.
YString GetFileExtension(const YString& path);
/// The text without '.' and its extension (GetFileExtension); unchanged when the extension is
/// empty ("a." and "dir.x/file" stay as they are).
YString StripExtension(const YString& name);
/// The text before the last separator (the separator not included); empty when there is none.
YString GetDirectoryPart(const YString& path);
/// Replaces the file name's extension, or appends '.' and the extension when it has none.
YString ChangeFileExtension(const YString& path, const YString& extension);

/// Joins a relative path to a base with '/', stepping up the base for each leading "../".
/// The steps may leave the base: never use it for names that come from outside.
YString JoinPath(const YString& base, const YString& relative);

/// Joins a name that comes from outside (an archive entry, a catalogue field, a settings file)
/// to its base folder, confined to it: '\' and '/' both separate, "." and empty components are
/// dropped, ".." steps up inside the name only. The result is the base, '/', and the cleaned
/// name (the base alone for a name that cleans to nothing). Throws YException (code 2)
/// "Path \"{0}\" leaves its base folder \"{1}\"." when the name would step above the base, and
/// the same for a name holding a NUL character, which the system would cut the path at.
/// With `strict` (names a program writes to disk unasked, such as archive entries) the name must
/// already be plain: an empty name, a leading separator, a drive letter ("C:"), and any empty,
/// "." or ".." component throw "Path \"{0}\" is not a plain relative path inside \"{1}\"."
/// (code 2) instead of being cleaned.
/// Every component is judged by its native form (ToNative, as the system will get it), so what
/// the name passes as is, natively, only plain components below the base.
YString JoinPathConfined(const YString& base, const YString& name, bool strict = false);
/// Throws what JoinPathConfined(base, name, strict) throws, and makes no path: for a reader
/// that only checks a name.
void CheckPathConfined(const YString& base, const YString& name, bool strict = false);
/// Whether the name is plain in the strict sense and judged so without the conversion: not
/// empty, only units 1 to 127, no drive letter in front, and no empty, "." or ".." component.
/// Such a name passes JoinPathConfined in both modes and keeps its components as they are; so
/// do two such names joined by '/'. False says nothing: the full judgement decides those.
bool IsPlainRelativePath(const YString& name);

}  // namespace veltrane::inline core
