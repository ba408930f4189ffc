#pragma once
// The installer definition's package records and the choice of the kernel's processor variant
// (ManagerModel::ReadInstallerDefinition holds the reader itself).

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

/// A "files" element's "path" as the package's folder: "PKG/" in front of a path that names the
/// plug-in family ("VURAdozavu", any case), other paths unchanged.
YString PackagePathOf(const YString& definitionPath);
/// The package name of a folder: every "PKG/" (any case) removed, then '/' replaced by '_'.
YString PackageNameOf(const YString& packagePath);

/// Decides "archenabled" of one "files" element for the processor level on the named scale
/// (0 none ... 8 AVX512), logs the choice and adds 1 to `enabledCount` when it enables the
/// element. Elements without "archmin" and "archmax" are not variants and stay untouched; a
/// "mac" variant is disabled without a log line.
void SelectKernelArchitecture(YXmlNode& files, int32_t& enabledCount, int level);

/// Registers the names of the catalogue's records and their state (RegisterLiteralName), so that
/// the settings, the definition and the database read them in the literals' storage. The start
/// calls it before any of them is read.
void RegisterCatalogueNames();

/// Logs the problem of an enabled-variant count other than 1 with the instruction-set report.
void ReportKernelProblem(int32_t enabledCount);

}  // namespace veltrane::inline app
