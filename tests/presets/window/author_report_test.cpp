// The author report of a preset folder.

#include <gtest/gtest.h>

#include <string>

#include "presets/window/author_report.h"
#include "tests/io/files/file_test_util.h"
#include "tests/presets/preset_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using filetest::S;

namespace {

// Parses the XML into a fresh node that stands for the preset folder, then converts the report to
// a std::string so that it compares directly with the expected literals.
std::string Report(const std::string& xml) {
    YXmlNode folder;
    presettest::Parse(folder, xml);
    return S(MakeAuthorReport(folder));
}

TEST(AuthorReportTest, CountsAuthorsIgnoringCaseAndAccents) {
    const struct {
        const char* xml;
        const char* report;
    } cases[] = {
        {"<d><preset info='Author: Ann'/><preset info='Author: ann'/><preset info='Made by hand'/></d>",
         "Total: 3\nUndefined: 1\n\nAnn: 2"},
        {"<d/>", "Total: 0\nUndefined: 0\n\n"},
        {"<d><preset info='Pad. author: Bob&#10;second line'/><PRESET info='Author:Bob'/><preset/></d>",
         "Total: 3\nUndefined: 2\n\nBob: 1"},
        {"<d><preset info='Author: '/></d>", "Total: 1\nUndefined: 0\n\n: 1"},
        {"<d><preset info='Author: zed'/><Directory Name='s'><preset info='Author: Émile'/>"
         "<Directory Name='t'><preset info='Author: emile'/><preset info='Author: Adam'/></Directory></Directory></d>",
         "Total: 4\nUndefined: 0\n\nAdam: 1\nÉmile: 2\nzed: 1"},
    };
    // An author is listed under the spelling met first, so Émile followed by emile gives "Émile:
    // 2". Only a preset without an author mark counts as undefined: "Author: " with nothing after
    // it gives an author with an empty name. Bob's name ends at the line break, and PRESET counts
    // like preset.
    for (const auto& c : cases) EXPECT_EQ(Report(c.xml), c.report) << c.xml;
}

}  // namespace
