/*
 * Grows three in-memory XML trees, one per catalogue document, by adding child elements and
 * setting their attributes. The adding methods return a reference to the new element, so a caller
 * can set more on it or pass it on: the pack from AddContentPack goes to AddUpdate. Only a
 * plug-in's category is looked up before it is added; repeating any other call adds a second
 * element.
 */
#include "tools/demo/catalogue_builder.h"

using namespace veltrane;

namespace {

void SetText(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

}  // namespace

CatalogueBuilder::CatalogueBuilder()
    : definition(YString("installerdefinition")), products(YString("products")), database(YString("database")) {}

YXmlNode& CatalogueBuilder::AddPackage(const YString& path, const YString& name, const YString& flags) {
    YXmlNode& files = *definition.AddChild(YString("files"));
    SetText(files, "path", path);
    // An empty argument leaves the attribute out altogether instead of writing an empty value.
    if (!name.IsEmpty()) SetText(files, "name", name);
    if (!flags.IsEmpty()) SetText(files, "flags", flags);
    return files;
}

YXmlNode& CatalogueBuilder::AddKernelVariant(const YString& path, const YString& archmin, const YString& archmax,
                                             bool mac) {
    // The flags argument stays at its empty default, so a kernel element gets no "flags" here.
    YXmlNode& files = AddPackage(path, YString("Kernel"));
    if (!archmin.IsEmpty()) SetText(files, "archmin", archmin);
    if (!archmax.IsEmpty()) SetText(files, "archmax", archmax);
    // When false, "mac" is absent, not 0.
    if (mac) {
        YVariant one;
        one.SetInt32(1);
        files.SetAttribute(YHashedName::FromLiteral("mac"), one);
    }
    return files;
}

YXmlNode& CatalogueBuilder::AddDatabaseEntry(const YString& packageName) {
    YXmlNode& entry = *database.AddChild(YString("packages"));
    SetText(entry, "name", packageName);
    return entry;
}

YXmlNode& CatalogueBuilder::AddSettingsItem(YXmlNode& settings, const YString& name) {
    YXmlNode& item = *settings.AddChild(YString("item"));
    SetText(item, "name", name);
    return item;
}

YXmlNode& CatalogueBuilder::AddContentPack(const YString& name, const YString& url, const YString& www) {
    YXmlNode& item = *products.AddChild(YString("item"));
    SetText(item, "name", name);
    SetText(item, "url", url);
    SetText(item, "www", www);
    return item;
}

// The version is not compared with the pack's earlier updates: adding 3 twice gives two elements.
YXmlNode& CatalogueBuilder::AddUpdate(YXmlNode& pack, int32_t version, const YString& url) {
    YXmlNode& update = *pack.AddChild(YString("update"));
    YVariant number;
    number.SetInt32(version);
    update.SetAttribute(YHashedName::FromLiteral("version"), number);
    SetText(update, "url", url);
    return update;
}

YXmlNode& CatalogueBuilder::AddPlugin(const YString& category, const YString& name, const YString& packageNames) {
    // The plug-in page reads its categories straight below the definition's root; a new one gets
    // the "columns" every category must have.
    YVariant key;
    key.SetText(category);
    // Looking first tells a new category from an existing one, whose "columns" must not be reset
    // to 4. Two plug-ins added under "Effects" share one category element holding two items.
    YXmlNode* group = definition.FindSubItemWithAttribute(YString("category"), YString("name"), key);
    if (group == nullptr) {
        group = definition.GetOrAddSubItemWithAttribute(YString("category"), YString("name"), key);
        YVariant columns;
        columns.SetInt32(4);
        group->SetAttribute(YHashedName::FromLiteral("columns"), columns);
    }
    YXmlNode& item = *group->AddChild(YString("item"));
    SetText(item, "name", name);
    // The package names become the element's own text, not an attribute.
    if (!packageNames.IsEmpty()) item.Value().SetText(packageNames);
    return item;
}
