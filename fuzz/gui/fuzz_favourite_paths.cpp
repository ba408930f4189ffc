// The favourites file from random bytes: the menu is built from it, then the first favourite is
// chosen with a "yes", the selected folder added and removed. Only the host's error box may
// report a fault; an unreadable file must come out byte for byte as it went in.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/text/utf8_codec.h"
#include "gui/dialogs/favourite_paths.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

struct QuietHost : FavouritesHost {
    int errors = 0;
    YString SelectedFavouritePath() override { return YString("/fuzz/selected"); }
    void ShowFavourite(const YString&) override {}
    void ShowFavouritesInformation(const YString&) override {}
    void ShowFavouritesError(const YString&) override { ++errors; }
    bool AskFavouritesQuestion(const YString&) override { return true; }
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_favourite_paths-" + std::to_string(getpid()) + ".xml";
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;

    YFavouritePaths favourites(FromNative(path));
    QuietHost host;
    YXmlNode doc;
    YString error;
    const bool readable = YFavouritePaths::LoadDocument(FromNative(path), doc, error);
    favourites.BuildMenu();
    if (favourites.MenuPaths().Count() > 0) favourites.OnChosen(0, host);
    favourites.BuildMenu();
    favourites.OnChosen(YFavouritePaths::kAddId, host);
    favourites.OnChosen(YFavouritePaths::kRemoveId, host);
    if (!readable && (host.errors == 0 || Slurp(path) != input)) __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
