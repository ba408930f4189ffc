/*
 * Checks that font lookups made by four threads at once give the same answers as the same lookups
 * made later by a single thread. Answer turns each entry of kRequests into one string, whether the
 * lookup succeeds or throws, so results compare as plain text. The test copies its fonts below
 * kGRoot, runs and joins the threads, and only then asks again alone. Each thread writes to its
 * own slot of the result vectors, so the test needs no lock of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_library.h"
#include "graphics/font/system_fonts.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace {

const fs::path kGRoot = veltrane::test::UseOwnTestRoot("font-threads");

struct Request {
    const char* name;
    bool bold, italic, acceptOtherStyles;
};
const Request kRequests[] = {
    {"DejaVu Sans Book", false, false, false},
    {"DejaVu Sans", true, false, false},
    {"Roboto", true, false, true},
    {"Roboto", false, true, false},
    {"Missing", false, false, true},
};

std::string Answer(const Request& r) {
    try {
        YFontDescriptor d;
        YSystemFontCache::GetSystemFontDescriptor(FromNative(r.name), r.bold, r.italic, r.acceptOtherStyles, d);
        return ToNative(d.path) + "|" + ToNative(d.faceName) + std::to_string(d.bold) + std::to_string(d.italic);
    } catch (const YException& e) {
        // A failed lookup becomes an answer to compare like the others. It also keeps the
        // exception inside the thread function, since one that escaped would end the process.
        return ToNative(e.Message());
    }
}

}  // namespace

// Threads that ask for fonts from a cold start (the first lookups scan and write the cache) and
// bind fonts to faces all get the answers one thread alone gets.
TEST(SystemFontsThreads, LookupsFromSeveralThreads) {
    const fs::path fonts = kGRoot / "usr/share/fonts";
    fs::create_directories(fonts);
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        fs::copy_file(fs::path("/usr/share/fonts/truetype/dejavu") / file, fonts / file,
                      fs::copy_options::overwrite_existing);
    for (const char* file : {"Roboto-Regular.ttf", "Roboto-Italic.ttf"})
        fs::copy_file(fs::path("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF") / file, fonts / file,
                      fs::copy_options::overwrite_existing);
    // Held from before the threads start until after they are joined, so it spans the life of
    // every YFont they create.
    AcquireFontLibrary();
    {
        constexpr int kThreads = 4;
        std::vector<std::vector<std::string>> answers(kThreads);
        std::vector<int> faces(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 20; ++round) {
                    for (const Request& r : kRequests) answers[t].push_back(Answer(r));
                    YFont font;
                    YFontRequest request;
                    request.name = FromNative("Roboto");
                    request.bold = 1;
                    request.acceptOtherStyles = 1;
                    request.height = 10 + t;
                    font.Set(request);
                    // Adds one for each round that got a face, so a full run ends at 20.
                    faces[t] += font.Face() != nullptr;
                }
            });
        }
        for (std::thread& thread : threads) thread.join();

        // Once the cache holds every key, a lone thread's answers stand for all rounds.
        std::vector<std::string> alone;
        for (const Request& r : kRequests) alone.push_back(Answer(r));
        EXPECT_EQ(alone[4], "Font Missing was not found in the system.");
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(faces[t], 20);
            ASSERT_EQ(answers[t].size(), 20 * std::size(kRequests));
            // Starts at 5, the first answer of the second round, because the first round may run
            // while the cache is still being filled. Answer 7, for example, is the third request
            // of its round and is compared with alone[2].
            for (size_t i = std::size(kRequests); i < answers[t].size(); ++i)
                EXPECT_EQ(answers[t][i], alone[i % std::size(kRequests)]) << "thread " << t << " answer " << i;
        }
    }
    ReleaseFontLibrary();
}
