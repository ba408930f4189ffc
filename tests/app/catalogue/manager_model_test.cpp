#include "app/catalogue/manager_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base/exception.h"
#include "io/compression/zlib_stream.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

TEST(ManagerDocuments, LoadWithinTheDocumentSizeLimit) {
    veltrane::test::TempDir dir;
    const std::string small = dir.File("PRODUCTSX.xml");
    std::ofstream(small) << "<products server=\"https://example.invalid\"><item name=\"Drums\"/></products>";
    YXmlNode products;
    LoadManagerDocument(products, YString::FromLatin1(small));
    EXPECT_EQ(products.ChildCount(), 1);

    // A file larger than any document may expand to is refused before it is read.
    const std::string large = dir.File("SettingsPackage.xml");
    std::ofstream(large) << "<settings/>";
    std::filesystem::resize_file(large, static_cast<uintmax_t>(kMaxInflatedDocument) + 1);
    YXmlNode settings;
    try {
        LoadManagerDocument(settings, YString::FromLatin1(large));
        FAIL();
    } catch (const YException& error) {
        YString expected("File \"");
        expected.Append(YString::FromLatin1(large));
        expected.Append("\" is too large.");
        EXPECT_EQ(error.Message(), expected);
    }
    EXPECT_THROW(LoadManagerDocument(settings, YString::FromLatin1(dir.File("missing.xml"))), YException);
}

}  // namespace
