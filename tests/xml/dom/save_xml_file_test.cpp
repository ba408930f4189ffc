#include "xml/dom/save_xml_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/text/utf8_codec.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"
#include "tests/xml/xml_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;
using veltrane::test::ReadFile;
using veltrane::test::TempDir;
using veltrane::test::WriteFile;
using xmltest::V;

TEST(SaveXmlFileTest, WritesXmlTextWholeOverTheOldFile) {
    TempDir dir;
    const sfs::path path = dir.Path() / "state.xml";
    WriteFile(path, "old content that is longer than the new document ...........................");
    YXmlNode root(YString("InstalledComponents"));
    root.SetAttribute(YHashedName::FromLiteral("Key"), V(1));
    SaveXmlFile(root, FromNative(path.string()), false);
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_NE(text.find("encoding=\"utf-8\""), std::string::npos);
    EXPECT_NE(text.find("<InstalledComponents Key=\"1\""), std::string::npos);
    EXPECT_EQ(std::distance(sfs::directory_iterator(dir.Path()), sfs::directory_iterator()), 1);
    YXmlNode back;
    back.LoadFile(FromNative(path.string()));
    EXPECT_EQ(ToNative(back.Name()), "InstalledComponents");
}

TEST(SaveXmlFileTest, CompressedFormLoadsBack) {
    TempDir dir;
    const sfs::path path = dir.Path() / "state.xml";
    YXmlNode root(YString("Presets"));
    root.SetAttribute(YHashedName::FromLiteral("Key"), V(7));
    SaveXmlFile(root, FromNative(path.string()), true);
    EXPECT_NE(ReadFile(path).rfind("<?xml", 0), 0u);
    YXmlNode back;
    back.LoadFile(FromNative(path.string()));
    EXPECT_EQ(ToNative(back.Name()), "Presets");
}

}  // namespace
