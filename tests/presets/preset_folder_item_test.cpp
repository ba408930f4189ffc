// The presets window's folder items built from a preset tree.

#include "presets/preset_folder_item.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/exception.h"
#include "gui/window/gpu_settings.h"
#include "tests/presets/preset_doubles.h"

using namespace veltrane;

using presettest::AddFolder;
using veltrane::test::Ascii;

namespace {

// Walks the siblings through their next links and recurses into each child, so it tests the links
// as well as the names. Every name is followed by a space and sub-folders stand in parentheses: A
// holding z, followed by b, gives "A(z ) b ".
std::string ChildFolderNames(const PresetFolderItem& item) {
    std::string out;
    for (const YTreeItem* child = item.children.empty() ? nullptr : item.children.front(); child != nullptr;
         child = child->next) {
        const auto& folder = static_cast<const PresetFolderItem&>(*child);
        out += Ascii(folder.name) + (folder.children.empty() ? "" : "(" + ChildFolderNames(folder) + ")") + " ";
    }
    return out;
}

TEST(PresetFolderItemTest, FoldersSortedByNameWithoutTheRandomizerUnlessSecretFeatures) {
    YXmlNode tree(YString("x"));
    AddFolder(tree, "b");
    YXmlNode* a = AddFolder(tree, "A");
    AddFolder(*a, "randomizer");
    AddFolder(*a, "z");
    AddFolder(tree, "Randomizer Multi");
    tree.AddChild(YString("preset"));
    // The setting is global to the program, so its old value is kept here and put back on the last
    // line. The EXPECT checks in between do not leave the test early.
    const int32_t old = GlobalGuiSettings().secretFeatures.exchange(0);

    PresetFolderItem root;
    root.Build(tree);
    EXPECT_EQ(root.folder, &tree);
    // Folder b was added before A, so the order comes from sorting. The preset directly under the
    // tree yields no item.
    EXPECT_EQ(ChildFolderNames(root), "A(z ) b ");
    const auto& first = static_cast<const PresetFolderItem&>(*root.children[0]);
    EXPECT_EQ(first.flags, 0x34);
    EXPECT_EQ(first.level, 1);
    EXPECT_EQ(first.parent, &root);
    EXPECT_EQ(first.previous, nullptr);
    EXPECT_EQ(first.folder, a);
    EXPECT_EQ(first.children[0]->level, 2);
    EXPECT_EQ(root.children[1]->next, nullptr);
    EXPECT_EQ(root.children[1]->previous, root.children[0]);

    GlobalGuiSettings().secretFeatures = 1;
    PresetFolderItem all;
    all.Build(tree);
    EXPECT_EQ(ChildFolderNames(all), "A(randomizer z ) b Randomizer Multi ");

    tree.AddChild(YString("Directory"));  // no "Name"
    PresetFolderItem broken;
    EXPECT_THROW(broken.Build(tree), YException);
    GlobalGuiSettings().secretFeatures = old;
}

}  // namespace
