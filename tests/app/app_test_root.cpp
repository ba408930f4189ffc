// The app tests delete what the manager deletes in the shared folders of the test root (the
// company's all-users data, the font caches), so they keep a corner of the root to themselves:
// "app" below $VELTRANE_ROOT, set before anything resolves the folder table.
#include <cstdlib>
#include <string>

namespace {

[[maybe_unused]] const bool kOwnRoot = [] {
    const char* root = std::getenv("VELTRANE_ROOT");
    if (root == nullptr || *root == 0) return false;
    return setenv("VELTRANE_ROOT", (std::string(root) + "/app").c_str(), 1) == 0;
}();

}  // namespace
