// Extraction of generated containers into a real folder. The input spells a list of "dir" and
// "file" entries whose paths are built from pieces that once led out of a destination (steps,
// both separators, drive letters, NUL, lone surrogates, the raw-byte escapes of '.', '/' and '\',
// links inside the destination to a folder beside it). Whatever the entries say, extraction
// either succeeds or throws YException, and nothing outside the destination is made or changed.
//
// Input: the first byte chooses how the destination is spelled; then per entry a kind byte (odd:
// file), a start byte, a size byte, a length byte and that many path pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"
#include "fuzz/scratch_folder.h"
#include "xml/archive/archive.h"
#include "core/progress_port.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;

const char kData[] = "0123456789abcdefDATA";
constexpr int64_t kDataSize = sizeof kData - 1;

// A folder of its own for this process: "dest" (holding links to the folder beside it) and
// "outside" with one file, which must stay exactly as it is.
struct Site {
    sfs::path root;
    sfs::path destination;
    sfs::path outside;

    Site() {
        root = ScratchFolderOf("fuzz_extract");
        destination = root / "dest";
        outside = root / "outside";
        sfs::remove_all(root);
        sfs::create_directories(outside);
        std::ofstream(outside / "keep.txt") << "precious";
    }
    ~Site() {
        std::error_code ignored;
        sfs::remove_all(root, ignored);
    }

    void ResetDestination() {
        sfs::remove_all(destination);
        sfs::remove_all(root / "new");
        sfs::create_directories(destination);
        sfs::create_directory_symlink(outside, destination / "link");
        sfs::create_symlink(outside / "keep.txt", destination / "filelink");
    }

    // Only "dest", "outside" with its one file, and the empty "new" that a destination spelled
    // "new/../dest" makes on its way.
    bool OutsideUntouched() const {
        for (const auto& entry : sfs::directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (name == "dest") continue;
            if (name == "new" && entry.is_directory() && !entry.is_symlink() && sfs::is_empty(entry.path())) continue;
            if (name != "outside") return false;
        }
        int count = 0;
        for (const auto& entry : sfs::directory_iterator(outside)) {
            if (entry.path().filename() != "keep.txt" || !entry.is_regular_file() || entry.is_symlink()) return false;
            ++count;
        }
        std::ifstream in(outside / "keep.txt");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return count == 1 && text == "precious";
    }
};

// One path piece per byte: the pieces that matter first, then plain Latin-1 characters.
void AppendPiece(std::u16string& path, uint8_t b) {
    static const char16_t* const kPieces[] = {
        u".",  u"..",         u"/",          u"\\",         u"link",       u"filelink",
        u"C:", u"\U0010FE2E", u"\U0010FE2F", u"\U0010FE5C", u"\U0010FEAE", u"\U0010FE00",
    };
    constexpr uint8_t kCount = sizeof kPieces / sizeof kPieces[0];
    if (b < kCount) {
        path += kPieces[b];
    } else if (b == kCount) {
        path += char16_t(0xD800);  // lone high surrogate
    } else if (b == kCount + 1) {
        path += char16_t(0xDC00);  // lone low surrogate
    } else if (b == kCount + 2) {
        path += char16_t(0);
    } else {
        path += char16_t(b);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Site site;
    if (size < 1) return 0;
    static const YHashedName kPath = YHashedName::FromLiteral("path");
    static const YHashedName kStart = YHashedName::FromLiteral("filestart");
    static const YHashedName kSize = YHashedName::FromLiteral("filesize");

    YXmlNode root("Package");
    size_t i = 1;
    for (int entries = 0; entries < 16 && i + 4 <= size; ++entries) {
        const bool file = (data[i] & 1) != 0;
        const int64_t start = data[i + 1] % (kDataSize + 2);
        const int64_t length = data[i + 2] % (kDataSize + 2);
        size_t pieces = data[i + 3] % 24;
        i += 4;
        std::u16string path;
        for (; pieces > 0 && i < size; --pieces) AppendPiece(path, data[i++]);
        YXmlNode* entry = root.AddChild(file ? "file" : "dir");
        YVariant value;
        value.SetText(YString::FromUtf16(path));
        entry->SetAttribute(kPath, value);
        if (file) {
            value.SetInt64(start);
            entry->SetAttribute(kStart, value);
            value.SetInt64(length);
            entry->SetAttribute(kSize, value);
        }
    }

    site.ResetDestination();
    const sfs::path spelled = (data[0] & 1) ? site.root / "new" / ".." / "dest" : site.destination;
    try {
        YMemoryStream container;
        container.Write(kData, kDataSize);
        YArchive::WriteDefinition(root, container, 0);
        YArchive archive;
        archive.LoadDefinition(container);
        ProgressReporter reporter;
        YXmlNode log("Log");
        archive.Extract(FromNative(spelled.string()), reporter, nullptr, &log, false);
    } catch (const YException&) {
    }
    if (!site.OutsideUntouched()) __builtin_trap();
    return 0;
}
