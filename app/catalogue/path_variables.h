#pragma once
// The judgements behind the path-variable table and the install-destination check (the table
// itself and the check are members of ManagerModel, in path_variables.cpp). Pure text
// operations: nothing here touches the file system. A path is judged as the file system will
// read it: only '/' separates, and a '\' is part of a name. A path written in stored data (the
// catalogue's destinations and folders, as its entries) reads its '\' as a separator: it goes
// through StoredPathText before it is expanded, checked and written.

#include <string>
#include <vector>

#include "core/base/ystring.h"

namespace veltrane::inline app {

/// A path as stored data writes it, read as the file system will: every '\' becomes '/'.
YString StoredPathText(const YString& text);

/// Whether the text holds U+0001, the text decoder's mark of bytes it could not read: a path
/// stored so has lost them and names another folder than the one it was.
bool HoldsLostBytes(const YString& text);

/// Whether a folder value may enter the path-variable table: an absolute path (a leading '/')
/// without a ".." component and without a '{' (an unexpanded variable). Values without a
/// '{' also keep the table's expansion finite: no value can bring a name back.
bool IsDefinableFolder(const YString& value);

/// Whether `path` is `folder` or lies below it, compared component by component (empty and "."
/// components skipped, letters exactly). False when either is not absolute or holds a ".."
/// component.
bool LiesInFolder(const YString& path, const YString& folder);

/// Folders asked about again and again (the install roots of a run, for each of its
/// destinations): each folder is read once into its plain components, and a question reads the
/// path once, however many folders there are. Holds gives the answer LiesInFolder gives.
class FolderSet {
public:
    /// A folder LiesInFolder refuses every path for (relative, or holding ".."), or one without a
    /// plain form, is left out, and so is one that `kept` (a plain form, when given) lies in, and
    /// one that lies in `outside` (a plain form, when given).
    void Add(const YString& folder, const std::u16string* kept = nullptr, const std::u16string* outside = nullptr);
    /// Whether LiesInFolder(path, folder) holds for one of the folders.
    bool Holds(const YString& path) const;

    /// The plain form of an absolute path without "..": "/" before each component that is
    /// neither empty nor "." (empty for the root). False (and `plain` undefined) otherwise, and
    /// for a path that HoldsLostBytes.
    static bool PlainForm(const YString& path, std::u16string& plain);
    /// LiesInFolder for plain forms: the folder's components begin the path's.
    static bool PlainLiesIn(const std::u16string& path, const std::u16string& folder);

private:
    std::vector<std::u16string> folders_;
};

}  // namespace veltrane::inline app
