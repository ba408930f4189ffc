#pragma once
// What the content-pack fuzz targets share: a folder of the process's own that is also
// $VELTRANE_ROOT, with the bases the content installers write below (the sample root, the drum
// factory folder, the user's data folder) each holding links to a folder beside them, and that
// folder's one file, which must stay exactly as it is; and path texts built from pieces that once
// led out of a base.


#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "core/text/utf8_codec.h"
#include "gui/window/gpu_settings.h"
#include "io/files/system_folders.h"
#include "fuzz/scratch_folder.h"

using namespace veltrane;

namespace fuzzcontent {

namespace sfs = std::filesystem;

struct Site {
    sfs::path root;
    sfs::path outside;
    sfs::path samples;
    sfs::path drums;
    sfs::path userData;
    /// The root as each input finds it: "home", "outside" with "keep.txt", the bases with their
    /// links, and what a target keeps besides (KeepFile).
    FixtureTree fixture;

    Site() : fixture(ScratchFolderOf("fuzz_content").string(), {}) {
        root = ScratchFolderOf("fuzz_content");
        sfs::remove_all(root);
        sfs::create_directories(root / "home");
        setenv("VELTRANE_ROOT", (root / "home").string().c_str(), 1);
        outside = root / "outside";
        samples = root / "samples";
        drums = root / "drums";
        userData = sfs::path(ToNative(GetSystemFolder(kSystemFolderUserData)));
        GlobalGuiSettings().SetSampleRoot(FromNative(samples.string()));
        const std::string keep = (outside / "keep.txt").string();
        fixture.Add({"outside", FixtureEntry::kFolder, {}});
        fixture.Add({"outside/keep.txt", FixtureEntry::kFile, "precious"});
        fixture.Add({"home", FixtureEntry::kFolder, {}});
        for (const sfs::path& base : {samples, drums, userData}) {
            std::string folder;
            for (const sfs::path& name : base.lexically_relative(root)) {
                folder += (folder.empty() ? "" : "/") + name.string();
                fixture.Add({folder, FixtureEntry::kFolder, {}});  // "home" again: Add keeps the first
            }
            fixture.Add({folder + "/link", FixtureEntry::kLink, outside.string()});
            fixture.Add({folder + "/filelink", FixtureEntry::kLink, keep});
        }
    }
    ~Site() {
        std::error_code ignored;
        sfs::remove_all(root, ignored);
    }

    /// Empties the bases and the user's data folder, and puts the links back (and the files kept).
    void Reset(ManagerModel& model) const {
        if (!fixture.Restore()) std::abort();  // else the input would start where the one before left off
        model.rhythmoraFactoryPath = FromNative(drums.string());
        model.sampleRootSource = [] { return GlobalGuiSettings().SampleRoot(); };  // as the window's model
    }

    /// Keeps the file below the root with the bytes it has now for every input to find (made
    /// again at once, as Reset makes it).
    void KeepFile(const sfs::path& file) {
        std::ifstream in(file, std::ios::binary);
        fixture.Add({file.lexically_relative(root).string(), FixtureEntry::kFile,
                     std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
        if (!RemoveTree(file.string()) || !fixture.Restore()) std::abort();
    }

    /// "outside" holds its one file, unchanged (the links inside the bases may go: they are
    /// inside).
    bool OutsideUntouched() const {
        int count = 0;
        for (const auto& entry : sfs::directory_iterator(outside)) {
            if (entry.path().filename() != "keep.txt" || !entry.is_regular_file() || entry.is_symlink()) return false;
            ++count;
        }
        std::ifstream in(outside / "keep.txt");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return count == 1 && text == "precious";
    }
};

/// The process's site, reset for one input, with the model's drum folder in it.
inline Site& ResetSite(ManagerModel& model) {
    static Site site;
    site.Reset(model);
    return site;
}

/// One path piece per byte: the pieces that matter first, then plain Latin-1 characters.
inline void AppendPiece(std::u16string& path, uint8_t b) {
    static const char16_t* const kPieces[] = {
        u".", u"..", u"/", u"\\", u"link", u"filelink", u"keep.txt", u"C:", u"a", u"b", u"\U0010FE2E", u"\U0010FE2F",
    };
    constexpr uint8_t kCount = sizeof kPieces / sizeof kPieces[0];
    if (b < kCount) path += kPieces[b];
    else if (b == kCount) path += char16_t(0xD800);
    else if (b == kCount + 1) path += char16_t(0);
    else path += char16_t(b);
}

/// Reads the input as picks.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Empty() const { return at_ >= size_; }
    /// A path of up to 15 pieces.
    YString Path() {
        std::u16string path;
        for (int n = Byte() % 16; n > 0 && !Empty(); --n) AppendPiece(path, Byte());
        return YString::FromUtf16(path);
    }
    /// A product identifier: a usual one or a path.
    YString ProductId() {
        static const char* const kIds[] = {"Tonalith", "YXXX", "Synth", "tonalith"};
        const uint8_t pick = Byte();
        return pick < 200 ? YString(kIds[pick % 4]) : Path();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace fuzzcontent
