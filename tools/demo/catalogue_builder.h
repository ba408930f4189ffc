#pragma once
// Builds the manager's catalogue documents in memory: the installer definition with its "files"
// elements, the content-pack list "PRODUCTSX.xml", the installer database and the settings
// documents. Tests take the documents over into a ManagerModel; the demo data generator saves
// them into a data folder.

#include <cstdint>

#include "core/base/ystring.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

class CatalogueBuilder {
public:
    CatalogueBuilder();

    /// A "files" element with "path" and, when not empty, "name" and "flags".
    YXmlNode& AddPackage(const YString& path, const YString& name = YString(), const YString& flags = YString());
    /// A processor variant of the kernel binaries ("name" "Kernel"): "archmin" and "archmax" are
    /// set when not empty, "mac" when asked.
    YXmlNode& AddKernelVariant(const YString& path, const YString& archmin, const YString& archmax, bool mac = false);
    /// A "packages" element of the installer database for the package name.
    YXmlNode& AddDatabaseEntry(const YString& packageName);
    /// A settings "item" with "name" in the document.
    static YXmlNode& AddSettingsItem(YXmlNode& settings, const YString& name);

    /// An "item" of the content-pack list with "name", "url" and "www".
    YXmlNode& AddContentPack(const YString& name, const YString& url,
                             const YString& www = YString("https://example.invalid/"));
    /// An "update" child of a content pack with "version" and "url".
    static YXmlNode& AddUpdate(YXmlNode& pack, int32_t version, const YString& url);

    /// A plug-in "item" with "name" and the package names as its text (none when empty), below
    /// the "category" of that name directly under the definition's root (made with "columns" 4).
    YXmlNode& AddPlugin(const YString& category, const YString& name, const YString& packageNames = YString());

    YXmlNode definition;
    YXmlNode products;
    YXmlNode database;
};
