/*
 * Runs YFavouritePaths against a real XML file in a temporary folder, with a host that records
 * what it is told and gives back a preset selection and answer. A typical test writes or adds
 * paths, chooses a menu id and then looks at the next menu, the host's records or the bytes on
 * disk. A favourite's id is its position in the sorted menu, while adding and removing have fixed
 * ids. The menu is built before each choice, because a position means something only for a list
 * already built.
 */
#include "gui/dialogs/favourite_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

// The test sets selected and answer; the four lists grow with the calls. With answer left false, a
// question is answered No.
struct RecordingHost : FavouritesHost {
    YString selected;
    bool answer = false;
    std::vector<std::string> shown, infos, errors, questions;

    YString SelectedFavouritePath() override { return selected; }
    void ShowFavourite(const YString& path) override { shown.push_back(ToNative(path)); }
    void ShowFavouritesInformation(const YString& text) override { infos.push_back(ToNative(text)); }
    void ShowFavouritesError(const YString& text) override { errors.push_back(ToNative(text)); }
    bool AskFavouritesQuestion(const YString& text) override {
        questions.push_back(ToNative(text));
        return answer;
    }
};

class FavouritePathsTest : public ::testing::Test {
protected:
    // Order matters: members are built from top to bottom, so dir has to exist before file names a
    // path in it, and file before favourites receives that path.
    veltrane::test::TempDir dir;
    std::string file = dir.File("FavouritePaths.xml");
    YFavouritePaths favourites{FromNative(file)};
    RecordingHost host;

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it. Binary mode keeps the bytes exactly as given.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Menu() {
        std::vector<std::string> texts;
        for (const FavouriteMenuEntry& e : favourites.BuildMenu()) {
            texts.push_back(e.id == YFavouritePaths::kSeparatorId ? "-" : ToNative(e.text));
        }
        return texts;
    }
    // Builds the menu (as opening it does), then chooses the entry for the selected path.
    void Choose(int32_t id, const char* selected = "") {
        host.selected = YString(selected);
        favourites.BuildMenu();
        favourites.OnChosen(id, host);
    }
};

const char* const kAdd = "Add selected directory to favourites";
const char* const kRemove = "Remove selected directory from favourites";

TEST_F(FavouritePathsTest, WithoutFileTheMenuHoldsOnlyAddAndRemove) {
    std::vector<FavouriteMenuEntry> menu = favourites.BuildMenu();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(ToNative(menu[0].text), kAdd);
    EXPECT_EQ(menu[0].id, 10000);
    EXPECT_EQ(menu[0].icon, 12);
    EXPECT_EQ(ToNative(menu[1].text), kRemove);
    EXPECT_EQ(menu[1].id, 10001);
    EXPECT_EQ(menu[1].icon, 13);
}

TEST_F(FavouritePathsTest, FavouritesAreSortedWithoutRegardToCaseThenASeparator) {
    // The root's name, its attribute and the Other element must not disturb reading: only the Path
    // elements become entries. File order b, A, c comes out as A, b, c, so id 1 is "/srv/b".
    Write(
        "<?xml version=\"1.0\"?><Favs a=\"1\"><Path>/srv/b</Path><Other>x</Other><Path>/srv/A</Path>"
        "<Path>/srv/c</Path></Favs>");
    EXPECT_EQ(Menu(), (std::vector<std::string>{"/srv/A", "/srv/b", "/srv/c", "-", kAdd, kRemove}));
    std::vector<FavouriteMenuEntry> menu = favourites.BuildMenu();
    EXPECT_EQ(menu[1].id, 1);
    EXPECT_EQ(menu[1].icon, 42);
    EXPECT_EQ(ToNative(favourites.MenuPaths()[1]), "/srv/b");
}

TEST_F(FavouritePathsTest, AddingTwiceTellsTheSecondTimeAndStoresOnce) {
    Choose(YFavouritePaths::kAddId, "/home/u/Samples");
    EXPECT_TRUE(host.infos.empty());
    Choose(YFavouritePaths::kAddId, "/home/u/Samples");
    EXPECT_EQ(host.infos, (std::vector<std::string>{"Directory '/home/u/Samples' already is in the Favourites."}));
    EXPECT_EQ(Menu(), (std::vector<std::string>{"/home/u/Samples", "-", kAdd, kRemove}));
    EXPECT_NE(Read().find("<FavouritePaths"), std::string::npos);
    EXPECT_TRUE(host.errors.empty());
}

// Linux paths differ by case: such folders are separate favourites, and each can be removed.
TEST_F(FavouritePathsTest, PathsDifferingInCaseAreAddedAndRemovedSeparately) {
    Choose(YFavouritePaths::kAddId, "/data/Kits");
    Choose(YFavouritePaths::kAddId, "/data/kits");
    EXPECT_TRUE(host.infos.empty());
    EXPECT_EQ(Menu(), (std::vector<std::string>{"/data/Kits", "/data/kits", "-", kAdd, kRemove}));
    Choose(YFavouritePaths::kRemoveId, "/data/kits");
    EXPECT_EQ(Menu(), (std::vector<std::string>{"/data/Kits", "-", kAdd, kRemove}));
    Choose(YFavouritePaths::kRemoveId, "/data/Kits");
    EXPECT_EQ(Menu(), (std::vector<std::string>{kAdd, kRemove}));
    EXPECT_TRUE(host.infos.empty());
}

TEST_F(FavouritePathsTest, RemoveDeletesTheFirstMatchKeepingTheRestAndTellsWhenAbsent) {
    // Removing rewrites the file, so the attribute and the Note element show that content which is
    // no favourite survives. Of the two "/a" entries one stays.
    Write("<R keep=\"1\"><Path>/a</Path><Note>n</Note><Path>/a</Path><Path>/b</Path></R>");
    Choose(YFavouritePaths::kRemoveId, "/a");
    EXPECT_EQ(Menu(), (std::vector<std::string>{"/a", "/b", "-", kAdd, kRemove}));
    EXPECT_NE(Read().find("Note"), std::string::npos) << Read();
    EXPECT_NE(Read().find("keep"), std::string::npos);
    Choose(YFavouritePaths::kRemoveId, "/zzz");
    EXPECT_EQ(host.infos, (std::vector<std::string>{"Directory '/zzz' is not present in the Favourites."}));
}

// A file that is there but cannot be used is reported and never rewritten.
TEST_F(FavouritePathsTest, ABadFileIsNeverRewritten) {
    // An unclosed root, binary bytes, and well-formed XML padded to 22 bytes more than
    // kMaxFileBytes. The second needs its length of 9 spelled out, as it begins with a NUL at
    // which a plain conversion would stop.
    const std::string bad[] = {"<Favs><Path>/a</Path>", std::string("\x00\x01garbage", 9),
                               "<F><Path>/a</Path></F>" + std::string(YFavouritePaths::kMaxFileBytes, ' ')};
    for (const std::string& content : bad) {
        Write(content);
        host = RecordingHost{};
        EXPECT_EQ(Menu(), (std::vector<std::string>{kAdd, kRemove}));
        Choose(YFavouritePaths::kAddId, "/new");
        Choose(YFavouritePaths::kRemoveId, "/a");
        EXPECT_EQ(host.errors.size(), 2u);
        EXPECT_TRUE(host.infos.empty());
        // Compared as a bool, so a failure does not print the content, which is longer than
        // kMaxFileBytes in the third case.
        EXPECT_TRUE(Read() == content);
    }
}

TEST_F(FavouritePathsTest, AWriteFailureIsReported) {
    YFavouritePaths nowhere(FromNative(dir.File("missing/FavouritePaths.xml")));
    host.selected = YString("/x");
    nowhere.BuildMenu();
    nowhere.OnChosen(YFavouritePaths::kAddId, host);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_FALSE(host.errors[0].empty());
}

TEST_F(FavouritePathsTest, ChoosingAFavourite) {
    std::filesystem::create_directory(dir.Path() / "Loops");
    std::string loops = (dir.Path() / "Loops").string();
    Write("<FavouritePaths><Path>" + loops + "</Path><Path>/gone/x</Path><Path>/gone/x</Path></FavouritePaths>");
    // Sorted: "/gone/x" twice, then the temp folder (under /tmp).
    Choose(2);
    EXPECT_EQ(host.shown, (std::vector<std::string>{loops}));

    Choose(0);
    EXPECT_EQ(host.questions, (std::vector<std::string>{
                                  "Directory '/gone/x' doesn't exist. Do you want to remove it from the favourites?"}));
    EXPECT_EQ(Menu().size(), 6u);  // No: unchanged
    host.answer = true;
    // The answer is now Yes, and just one of the two equal entries goes; the other stays at
    // position 0.
    Choose(0);
    EXPECT_EQ(Menu(), (std::vector<std::string>{"/gone/x", loops, "-", kAdd, kRemove}));

    Choose(2);  // past the entries now: nothing
    // Only ids 0 and 1 are favourites by now. 9999 lies just below the add id 10000 and -5 below
    // the first position, so both sides of the range are tried.
    Choose(9999);
    Choose(-5);
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_TRUE(host.errors.empty());
}

}  // namespace
