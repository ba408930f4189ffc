/*
 * Makes throwaway folders, one per TempDir object or one per process, and deletes them at the end.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

using namespace veltrane;

namespace veltrane::test {

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path UseOwnTestRoot(const std::string& prefix) {
    // Being static, the path is reachable from the exit handler, which can't capture. It is
    // constructed before atexit is called, so the handler runs before it is destroyed.
    static std::filesystem::path own;
    if (!own.empty()) return own;
    const char* given = std::getenv("VELTRANE_ROOT");
    const std::filesystem::path base = given && *given ? std::filesystem::path(given)
                                                       : std::filesystem::temp_directory_path();
    own = base / (prefix + "-" + std::to_string(getpid()));
    // What an earlier process of the same number left behind (it did not reach its exit) goes.
    std::error_code stale;
    std::filesystem::remove_all(own, stale);
    std::filesystem::create_directories(own);
    setenv("VELTRANE_ROOT", own.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(own, ignored);
    });
    return own;
}

}  // namespace veltrane::test
