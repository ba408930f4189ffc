// The app tests delete what the manager deletes in the shared folders of the test root (the
// company's all-users data, the font caches) and leave behind what the program keeps in the
// user's folders (the windows' state files, the plug-in folders). So every test process has a
// root of its own: "app-<pid>" below $VELTRANE_ROOT, or below the system temp folder when that is
// not set (never the user's home), set before anything resolves the folder table and removed at
// exit. Within one process (the binary run by hand) every test starts without the window state
// files an earlier test stored, as a fresh window expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

const fs::path& OwnRoot() {
    static const fs::path root = veltrane::test::UseOwnTestRoot("app");
    return root;
}

class FreshWindowStates : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // A folder resolved before the root was set would lie outside it: the state would leak.
        const std::string root = OwnRoot().string() + "/";
        const std::string folder = ToNative(GetSystemFolder(kSystemFolderUserData));
        if (folder.compare(0, root.size(), root) != 0) {
            ADD_FAILURE() << "the user's data folder " << folder << " lies outside the test process's root " << root;
            return;
        }
        std::error_code failed;
        std::vector<fs::path> states;
        for (fs::recursive_directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
            if (it->path().extension() == ".winstate") states.push_back(it->path());
        for (const fs::path& state : states) fs::remove(state, failed);
    }
};

[[maybe_unused]] const bool kOwnRoot = [] {
    OwnRoot();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWindowStates);
    return true;
}();

}  // namespace
