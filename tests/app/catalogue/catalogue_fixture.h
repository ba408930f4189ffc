#pragma once
// A manager model over catalogue documents made with the catalogue builder, with the data and
// download folders in a temp folder and the log in a file the test can read.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/catalogue/manager_model.h"
#include "app/run/manager_log.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/catalogue_builder.h"

using namespace veltrane;

/// The catalogue state of a test; fixtures call Start and Stop around each test.
class CatalogueState {
protected:
    void Start() {
        model.state.DataFolder = YString::FromLatin1(dir.File("data"));
        model.state.AddonDownloadFolder = YString::FromLatin1(dir.File("packs"));
        LogFile.Open(YString::FromLatin1(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);
    }
    void Stop() { LogFile.Close(); }
    /// The log written so far.
    std::string Log() {
        LogFile.Flush();
        std::ifstream in(dir.File("log.txt"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    /// Takes the builder's documents over into the model.
    void UseCatalogue() {
        model.definition.Assign(catalogue.definition);
        model.products.Assign(catalogue.products);
        model.database.Assign(catalogue.database);
    }

    veltrane::test::TempDir dir;
    CatalogueBuilder catalogue;
    ManagerModel model;
};

class CatalogueTest : public ::testing::Test, public CatalogueState {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};
