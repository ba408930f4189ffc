#pragma once
// Font folders for the font tests, built from Debian's DejaVu and Roboto files below a test root
// of this process's own (so test processes running side by side never share cache files).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/ystring.h"

using namespace veltrane;

namespace fonttest {

std::string DejaVu(const std::string& file);  // a file of fonts-dejavu-core
std::string Roboto(const std::string& file);  // a file of fonts-roboto-unhinted
/// The system font folder below the test root.
std::string SystemFontFolder();
std::string LookupCachePath();
std::string AllFontsCachePath();

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
/// Copies a font into the folder (created) under the given name.
std::string Install(const std::string& source, const std::string& folder, const std::string& name);
/// A collection file holding the fonts as faces 0, 1, ...
std::string MakeCollection(const std::vector<std::string>& fonts);
/// The font with its "name" table hidden: FreeType opens it and finds no family name.
std::string WithoutNameTable(const std::string& font);

YString Y(const std::string& utf8);
std::string U8(const YString& text);

/// Starts the font library over empty font folders and caches; ends it afterwards.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace fonttest
