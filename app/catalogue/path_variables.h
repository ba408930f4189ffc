#pragma once
// The judgements behind the path-variable table and the install-destination check (the table
// itself and the check are members of ManagerModel, in path_variables.cpp). Pure text
// operations: nothing here touches the file system. '/' and '\' both separate.

#include "core/base/ystring.h"

namespace veltrane::inline app {

/// Whether a folder value may enter the path-variable table: an absolute path (a leading '/' or
/// '\') without a ".." component and without a '{' (an unexpanded variable). Values without a
/// '{' also keep the table's expansion finite: no value can bring a name back.
bool IsDefinableFolder(const YString& value);

/// Whether `path` is `folder` or lies below it, compared component by component (empty and "."
/// components skipped, letters exactly). False when either is not absolute or holds a ".."
/// component.
bool LiesInFolder(const YString& path, const YString& folder);

}  // namespace veltrane::inline app
