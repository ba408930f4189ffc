#include "platform/module_services.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>
#include <xmmintrin.h>

namespace veltrane::platform {
namespace {

std::atomic<int> g_networkStartResult{0};
std::atomic<void (*)(const std::string&)> g_warningHandler{nullptr};

constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;

}  // namespace

int StartNetworkLibrary() { return g_networkStartResult.load(); }
void StopNetworkLibrary() {}
void SetNetworkLibraryStartResult(int result) { g_networkStartResult.store(result); }

int StartComponentLibrary() { return 0; }
void StopComponentLibrary() {}

std::string ModuleFilePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

void ShowWarningBox(const std::string& text) {
    if (auto handler = g_warningHandler.load()) {
        handler(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void SetWarningBoxHandler(void (*handler)(const std::string& text)) { g_warningHandler.store(handler); }

void SetDenormalsAreZeroAndFlushToZero() {
    _mm_setcsr(_mm_getcsr() | kDenormalsAreZero);
    _mm_setcsr(_mm_getcsr() | kFlushToZero);
}

void ClearDenormalsAreZeroAndFlushToZero() { _mm_setcsr(_mm_getcsr() & ~(kDenormalsAreZero | kFlushToZero)); }

bool DenormalsAreZeroAndFlushToZero() {
    const unsigned mode = _mm_getcsr();
    return (mode & kDenormalsAreZero) && (mode & kFlushToZero);
}

std::string ServerAddressOverride() {
    const char* value = std::getenv("VELTRANE_SERVER");
    return value != nullptr ? std::string(value) : std::string();
}

std::string ServerCaFileOverride() {
    const char* value = std::getenv("VELTRANE_CA_FILE");
    return value != nullptr ? std::string(value) : std::string();
}

bool HeadlessRunRequested() {
    const char* value = std::getenv("VELTRANE_HEADLESS");
    return value != nullptr && std::string(value) == "1";
}

}  // namespace veltrane::platform
