/*
 * Compares files saved through CacheFileWriter byte for byte with files SaveFile makes from the
 * same document. The tests cover queued saves, a writer that is started late or not at all, a save
 * that fails, and saving with YBX turned off. Paths lie in the fixture's temp folder, and messages
 * are read from the fixture's log after the writer has waited. A queued file may be read only
 * after Wait or the writer's destructor, while with YBX off it is there when Save returns.
 */
#include "app/catalogue/cache_file_writer.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/app/catalogue/catalogue_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/ybx/ybx.h"

using namespace veltrane;

namespace {

class CacheFileWriterTest : public CatalogueTest {
protected:
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, not a failure.
    std::string Bytes(const std::string& name) {
        std::ifstream in(dir.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    YString Path(const std::string& name) { return YString::FromLatin1(dir.File(name)); }
};

// A catalogue as long as a real one: the compressed stream spans many deflate blocks.
void FillDocument(YXmlNode& root, int32_t count) {
    root.SetName(YString("packages"));
    for (int32_t i = 0; i < count; ++i) {
        YXmlNode* entry = root.AddChild(YString("packages"));
        widgetxml::SetText(*entry, "name", YString::FromLatin1("Package" + std::to_string(i)));
        // The version repeats every 97 entries: entry 100 is Package100 with version 1.3 and size
        // 3100.
        widgetxml::SetText(*entry, "version", YString::FromLatin1("1." + std::to_string(i % 97)));
        widgetxml::SetInt(*entry, "size", i * 31);
    }
}

TEST_F(CacheFileWriterTest, WritesWhatSaveFileWritesInOrderAndFromTheFormTakenAtOnce) {
    YXmlNode definition, database;
    // The long document is queued first and the short one second, so a short file that overtook
    // the long one would show in the write times.
    FillDocument(definition, 3000);
    FillDocument(database, 10);
    // The reference files are made before the document changes below, so they hold the form Save
    // has to take.
    definition.SaveFile(Path("definition-direct.ybx"), true);
    database.SaveFile(Path("database-direct.ybx"), true);
    {
        CacheFileWriter writer;
        writer.Start();
        writer.Save(definition, Path("definition.ybx"), YString("Could not save the definition: "));
        // The document changes at once after; the file holds it as it was.
        widgetxml::SetInt(*definition.FirstChild(), "archenabled", 1);
        writer.Save(database, Path("database.ybx"), YString("Could not save the database: "));
        writer.Wait();
        EXPECT_EQ(Bytes("definition.ybx"), Bytes("definition-direct.ybx"));
        EXPECT_EQ(Bytes("database.ybx"), Bytes("database-direct.ybx"));
        // Less or equal, because two quick writes can get the same time on a coarse file clock.
        EXPECT_LE(std::filesystem::last_write_time(dir.File("definition.ybx")),
                  std::filesystem::last_write_time(dir.File("database.ybx")));
        // Used again after a wait.
        writer.Save(database, Path("again.ybx"), YString("Could not save the database: "));
    }  // the destructor waits
    EXPECT_EQ(Bytes("again.ybx"), Bytes("database-direct.ybx"));
    EXPECT_EQ(Log().find("Could not save"), std::string::npos);
}

// The start removes the data folder's stale part files (a whole-file write's temporary file lies
// beside its target): until Start nothing is written there, not even a part file.
TEST_F(CacheFileWriterTest, NothingIsWrittenBeforeStart) {
    YXmlNode database;
    FillDocument(database, 3000);
    // is_empty throws for a path that does not exist, so the folder is made first.
    std::filesystem::create_directories(dir.File("data"));
    CacheFileWriter writer;
    writer.Save(database, Path("data/database.ybx"), YString("Could not save: "));
    // The pause gives a write that began too early time to leave a file.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("data")));
    writer.Start();
    writer.Wait();
    EXPECT_TRUE(std::filesystem::exists(dir.File("data/database.ybx")));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.File("data"))) ++files;
    // Exactly one file: the temporary file beside the target must be gone too.
    EXPECT_EQ(files, 1);
    // A writer that is never started writes what it holds when it waits (its destructor does).
    {
        CacheFileWriter held;
        held.Save(database, Path("data/held.ybx"), YString("Could not save: "));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("data/held.ybx")));
}

TEST_F(CacheFileWriterTest, AFailureIsLoggedByTheWaitAndTheNextFileIsStillWritten) {
    YXmlNode database;
    FillDocument(database, 5);
    database.SaveFile(Path("direct.ybx"), true);
    CacheFileWriter writer;
    // Nothing creates missing/folder, so this save fails with another queued behind it. Start is
    // not called here: Wait does the writing.
    writer.Save(database, Path("missing/folder/database.ybx"), YString("Could not save INSTALLERDATABASE.ybx, error: "));
    writer.Save(database, Path("database.ybx"), YString("Could not save INSTALLERDATABASE.ybx, error: "));
    writer.Wait();
    const std::string log = Log();
    EXPECT_NE(log.find("Could not save INSTALLERDATABASE.ybx, error: "), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_EQ(Bytes("database.ybx"), Bytes("direct.ybx"));
}

TEST_F(CacheFileWriterTest, WithYbxTurnedOffTheFileIsSavedAtOnceAsSaveFileSavesIt) {
    YXmlNode database;
    FillDocument(database, 20);
    SetDisableYBX(true);
    database.SaveFile(Path("direct.ybx"), true);
    CacheFileWriter writer;
    writer.Save(database, Path("database.ybx"), YString("Could not save: "));
    // Read with neither Start nor Wait called, so the file must be complete when Save returns.
    const std::string atOnce = Bytes("database.ybx");
    SetDisableYBX(false);
    EXPECT_EQ(atOnce, Bytes("direct.ybx"));
    EXPECT_FALSE(atOnce.empty());
}

}  // namespace
