#include "xml/dom/save_xml_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/text/utf8_codec.h"
#include "io/text/variant.h"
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

// A path whose bytes are not UTF-8 (a root "r_caf\xE9") comes back byte for byte from every form a
// document is stored in: the XML text, the compressed text and YBX, as an attribute and as a value.
// Its raw-byte escapes are stored as their own characters, so the stored text is UTF-8.
TEST(SaveXmlFileTest, APathThatIsNotUtf8KeepsItsBytes) {
    TempDir dir;
    std::string every;
    for (int b = 0x80; b <= 0xFF; ++b) every += static_cast<char>(b);
    const std::vector<std::string> paths = {"/tmp/r_caf\xE9/home/.vst/Corvanta", "/x/\xC3/\xE2\x82/" + every,
                                            "/x/caf\xC3\xA9 \xF4\x8F\xBA\x80"};
    for (const std::string& native : paths) {
        YXmlNode root(YString("VeltranePackagesSettings"));
        YVariant text;
        text.SetText(FromNative(native));
        root.SetAttribute(YHashedName::FromLiteral("VST64PluginsPath"), text);
        root.AddChild(YString("item"))->Value().SetText(FromNative(native));
        struct Form {
            const char* what;
            std::function<void(const YString&)> save;
        };
        const Form forms[] = {
            {"text", [&](const YString& path) { SaveXmlFile(root, path, false); }},
            {"compressed text", [&](const YString& path) { SaveXmlFile(root, path, true); }},
            {"YBX", [&](const YString& path) { root.SaveFile(path, false); }},
        };
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.what) + " " + native);
            const sfs::path path = dir.Path() / "SettingsPackage.xml";
            form.save(FromNative(path.string()));
            if (std::string(form.what) == "text" && native == paths[0]) {
                // The byte E9 as the escape U+10FEE9 in its four bytes, twice (the attribute, the value).
                const std::string bytes = ReadFile(path);
                EXPECT_EQ(bytes.find("r_caf\xE9"), std::string::npos) << bytes;
                EXPECT_NE(bytes.find("VST64PluginsPath=\"/tmp/r_caf\xF4\x8F\xBB\xA9/home/.vst/Corvanta\""),
                          std::string::npos)
                    << bytes;
            }
            YXmlNode back;
            back.LoadFile(FromNative(path.string()));
            YString read;
            back.GetAttributeText(read, YHashedName::FromLiteral("VST64PluginsPath"), YString());
            EXPECT_EQ(ToNative(read), native);
            ASSERT_NE(back.FirstChild(), nullptr);
            EXPECT_EQ(ToNative(back.FirstChild()->Value().ToString()), native);
        }
    }
}

// The file as the system sees it: a rewrite through the whole-file writer gives a new inode.
struct FileState {
    ino_t inode = 0;
    std::string bytes;
};
FileState StateOf(const sfs::path& path) {
    struct stat info {};
    FileState state;
    if (::stat(path.c_str(), &info) == 0) state.inode = info.st_ino;
    state.bytes = ReadFile(path);
    return state;
}

std::string PlainSave(const YXmlNode& node, const sfs::path& path) {
    SaveXmlFile(node, FromNative(path.string()), false);
    return ReadFile(path);
}

void BuildItems(YXmlNode& root) {
    root.SetAttribute(YHashedName::FromLiteral("InstalledVersion"), V("17"));
    for (int32_t i = 0; i < 3; ++i) {
        YXmlNode* item = root.AddChild(YString("item"));
        item->SetAttribute(YHashedName::FromLiteral("name"), V(YString::FromLatin1("package" + std::to_string(i))));
        item->SetAttribute(YHashedName::FromLiteral("Installed"), V(i));
        YHashedName version;
        version.Set(YString("Version"));  // held as units, as the parser makes names
        item->SetAttribute(version, V("1.0"));
    }
}

// A save with a record writes nothing while the file holds what the record's last save wrote,
// and writes again after any change of the tree, or when the file was changed, replaced or
// removed since; what it writes is what the plain save writes.
TEST(SaveXmlFileTest, ARecordSkipsOnlyASaveOfWhatTheFileStillHolds) {
    TempDir dir;
    const sfs::path path = dir.Path() / "SettingsPackage.xml";
    const sfs::path other = dir.Path() / "copy.xml";
    const YString where = FromNative(path.string());
    const std::vector<std::pair<const char*, std::function<void(YXmlNode&)>>> changes = {
        {"an integer",
         [](YXmlNode& root) { root.FirstChild()->SetAttribute(YHashedName::FromLiteral("Installed"), V(5)); }},
        {"a text", [](YXmlNode& root) { root.SetAttribute(YHashedName::FromLiteral("InstalledVersion"), V("18")); }},
        {"another number as text",
         [](YXmlNode& root) { root.FirstChild()->SetAttribute(YHashedName::FromLiteral("Installed"), V("00")); }},
        {"a name's case", [](YXmlNode& root) { root.FirstChild()->SetName(YString("Item")); }},
        {"an attribute name's case",
         [](YXmlNode& root) {
             YXmlNode* item = root.FirstChild();
             item->RemoveAttribute(YHashedName::FromLiteral("Installed"));
             YHashedName lower;
             lower.Set(YString("installed"));
             item->SetAttribute(lower, V(0));
         }},
        {"a removed attribute",
         [](YXmlNode& root) { root.FirstChild()->NextSibling()->RemoveAttribute(YHashedName::FromLiteral("Version")); }},
        {"a node's value", [](YXmlNode& root) { root.FirstChild()->Value() = V("text"); }},
        {"a new child", [](YXmlNode& root) { root.FirstChild()->AddChild(YString("files")); }},
        {"a removed child", [](YXmlNode& root) { root.RemoveChild(root.FirstChild(), false); }},
    };
    for (const auto& [what, change] : changes) {
        YXmlNode root(YString("VeltranePackagesSettings"));
        BuildItems(root);
        YXmlSavedFile saved;
        SaveXmlFile(root, where, false, saved);
        const FileState first = StateOf(path);
        EXPECT_EQ(first.bytes, PlainSave(root, other)) << what;
        SaveXmlFile(root, where, false, saved);
        EXPECT_EQ(StateOf(path).inode, first.inode) << what << ": the same tree is not written again";
        change(root);
        SaveXmlFile(root, where, false, saved);
        const FileState second = StateOf(path);
        EXPECT_NE(second.inode, first.inode) << what;
        EXPECT_EQ(second.bytes, PlainSave(root, other)) << what;
    }
    // What is written alike is not written again: a number as its text, a name held as units
    // as its literal.
    {
        YXmlNode root(YString("VeltranePackagesSettings"));
        BuildItems(root);
        YXmlSavedFile saved;
        SaveXmlFile(root, where, false, saved);
        const FileState first = StateOf(path);
        root.FirstChild()->SetAttribute(YHashedName::FromLiteral("Installed"), V("0"));
        YXmlNode* second = root.FirstChild()->NextSibling();
        second->RemoveAttribute(YHashedName::FromLiteral("Version"));
        second->SetAttribute(YHashedName::FromLiteral("Version"), V("1.0"));
        SaveXmlFile(root, where, false, saved);
        EXPECT_EQ(StateOf(path).inode, first.inode);
        EXPECT_EQ(first.bytes, PlainSave(root, other));
    }

    YXmlNode root(YString("VeltranePackagesSettings"));
    BuildItems(root);
    YXmlSavedFile saved;
    SaveXmlFile(root, where, false, saved);
    const std::string expected = ReadFile(path);
    const std::vector<std::pair<const char*, std::function<void()>>> outside = {
        {"removed", [&] { sfs::remove(path); }},
        {"overwritten in place", [&] { WriteFile(path, "<other/>"); }},
        {"replaced",
         [&] {
             WriteFile(other, expected);
             sfs::rename(other, path);
         }},
    };
    for (const auto& [what, act] : outside) {
        act();
        SaveXmlFile(root, where, false, saved);
        EXPECT_EQ(ReadFile(path), expected) << what;
        const ino_t inode = StateOf(path).inode;
        SaveXmlFile(root, where, false, saved);
        EXPECT_EQ(StateOf(path).inode, inode) << what;
    }
    // Another form or another path is another file.
    SaveXmlFile(root, where, true, saved);
    EXPECT_NE(ReadFile(path), expected);
    SaveXmlFile(root, FromNative(other.string()), true, saved);
    EXPECT_EQ(ReadFile(other), ReadFile(path));
}

// A load with a record: a save of the tree it read leaves a text file as it is, however the file
// spells it; any change of the tree, a file of another form, or a file changed since is written.
TEST(SaveXmlFileTest, ALoadedFileIsNotWrittenBackUnchanged) {
    TempDir dir;
    const sfs::path path = dir.Path() / "Settings.xml";
    const YString where = FromNative(path.string());
    const std::string text = "<Settings Key=\"7\">\n  <item name='a' Installed=\"1\"/>\n</Settings>\n";
    struct Case {
        const char* what;
        std::function<void(YXmlNode&)> change;
        bool written;
    };
    const Case cases[] = {
        {"unchanged", [](YXmlNode&) {}, false},
        {"a number written alike", [](YXmlNode& root) { root.SetAttribute(YHashedName::FromLiteral("Key"), V(7)); },
         false},
        {"changed", [](YXmlNode& root) { root.SetAttribute(YHashedName::FromLiteral("Key"), V(8)); }, true},
        {"renamed", [](YXmlNode& root) { root.SetName(YString("Other")); }, true},
    };
    for (const Case& c : cases) {
        WriteFile(path, text);
        const ino_t inode = StateOf(path).inode;
        YXmlNode root;
        YXmlSavedFile saved;
        LoadXmlFile(root, where, saved);
        c.change(root);
        SaveXmlFile(root, where, false, saved);
        EXPECT_EQ(StateOf(path).inode != inode, c.written) << c.what;
        YXmlNode back;
        back.LoadFile(where);
        EXPECT_EQ(DigestXmlTree(back), DigestXmlTree(root)) << c.what;
    }
    // The compressed form, and a file changed after the load, are written as the save writes.
    for (const bool compressedFile : {true, false}) {
        YXmlNode source(YString("Settings"));
        source.SetAttribute(YHashedName::FromLiteral("Key"), V(7));
        SaveXmlFile(source, where, compressedFile);
        YXmlNode root;
        YXmlSavedFile saved;
        LoadXmlFile(root, where, saved);
        if (!compressedFile) WriteFile(path, "<Settings Key=\"8\"/>");
        SaveXmlFile(root, where, false, saved);
        EXPECT_EQ(ReadFile(path), PlainSave(root, dir.Path() / "plain.xml")) << compressedFile;
    }
    // A file that does not load leaves no record.
    WriteFile(path, "<Settings");
    YXmlNode root;
    YXmlSavedFile saved;
    EXPECT_THROW(LoadXmlFile(root, where, saved), YException);
    EXPECT_FALSE(saved.Holds(where, DigestXmlTree(root), false));
}

// Equal trees digest alike, whichever storage their texts have; a change of one unit anywhere
// changes the digest.
TEST(SaveXmlFileTest, DigestFollowsEveryUnitOfTheTree) {
    YXmlNode a(YString("root")), b(YString("root"));
    BuildItems(a);
    BuildItems(b);
    EXPECT_TRUE(DigestXmlTree(a).valid);
    EXPECT_EQ(DigestXmlTree(a), DigestXmlTree(b));
    for (int32_t length = 1; length <= 9; ++length) {
        std::string text(static_cast<size_t>(length), 'a');
        for (int32_t at = 0; at < length; ++at) {
            YXmlNode x(YString("root")), y(YString("root"));
            x.SetAttribute(YHashedName::FromLiteral("v"), V(YString::FromLatin1(text)));
            std::string changed = text;
            changed[static_cast<size_t>(at)] = 'b';
            y.SetAttribute(YHashedName::FromLiteral("v"), V(YString::FromLatin1(changed)));
            EXPECT_NE(DigestXmlTree(x), DigestXmlTree(y)) << length << " " << at;
        }
    }
}

}  // namespace
