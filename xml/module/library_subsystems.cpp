#include "xml/module/library_subsystems.h"

#include <atomic>

#include "core/framework_statics.h"
#include "core/teardown_guard.h"
#include "io/net/http_client.h"
#include "xml/module/built_in_texts.h"
#include "xml/module/module.h"
#include "xml/module/registry_key.h"

namespace veltrane::inline xml {

// The pack linked into the program (xml/module/embedded_pack.cpp).
extern "C" const uint8_t veltrane_embedded_pack[];
extern "C" const uint8_t veltrane_embedded_pack_end[];

namespace {

struct Registration {
    const uint8_t* packBytes = veltrane_embedded_pack;
    int32_t packSize = -1;  // -1: the linked pack's size, known only at run time
    const uint8_t* auxiliaryBytes = nullptr;
    int32_t auxiliarySize = 0;
    const TextRow* textRows = kBuiltInTextRows;
};
Registration g_registration;

std::atomic<bool> g_started{false};

constexpr int64_t kMaxTextRows = 2147483647;

}  // namespace

const uint8_t* LinkedResourcePack() { return veltrane_embedded_pack; }
int32_t LinkedResourcePackSize() { return static_cast<int32_t>(veltrane_embedded_pack_end - veltrane_embedded_pack); }

void RegisterEmbeddedPack(const uint8_t* bytes, int32_t size) {
    g_registration.packBytes = bytes;
    g_registration.packSize = size;
}

void RegisterAuxiliaryBlock(const uint8_t* bytes, int32_t size) {
    g_registration.auxiliaryBytes = bytes;
    g_registration.auxiliarySize = size;
}

void RegisterTextRows(const TextRow* rows) { g_registration.textRows = rows; }

bool LibraryStarted() { return g_started.load(); }

LibrarySubsystems& LibrarySubsystems::Instance() {
    // The module registry is built first so that it is destroyed after this object, whose
    // shutdown deletes the modules still in it.
    ModuleRegistry();
    static LibrarySubsystems instance;
    return instance;
}

LibrarySubsystems::LibrarySubsystems() = default;

LibrarySubsystems::~LibrarySubsystems() { Shutdown(); }

void LoadEmbeddedResources() {
    if (g_started.load()) return;
    LibrarySubsystems& library = LibrarySubsystems::Instance();
    const Registration& r = g_registration;
    const int32_t packSize = r.packSize < 0 ? LinkedResourcePackSize() : r.packSize;
    if (r.packBytes && packSize > 0) {
        YMemoryStream pack;
        pack.Attach(const_cast<uint8_t*>(r.packBytes), packSize);
        library.resources.LoadFromMemory(pack);
    }
    if (r.auxiliaryBytes && r.auxiliarySize > 0)
        library.auxiliaryStream.Attach(const_cast<uint8_t*>(r.auxiliaryBytes), r.auxiliarySize);
    if (r.textRows) {
        for (int64_t i = 0; i < kMaxTextRows && r.textRows[i].name; ++i)
            library.textTable.Insert(YString(r.textRows[i].name), YString(r.textRows[i].text ? r.textRows[i].text : ""));
    }
    library.schedulers[0].SetWorkerPriority(4);
    library.schedulers[1].SetWorkerPriority(5);
    library.schedulers[2].SetWorkerPriority(4);
    try {
        YHttpClient::StartLibrary();
    } catch (const YException&) {
        // Its result is not examined: downloads report their own failure later.
    }
    InstallUninstallRegistryReader();
    SetGlobalLockActive(true);
    g_started.store(true);
}

void LibrarySubsystems::Shutdown() {
    const bool wasStarted = g_started.exchange(false);
    SetGlobalLockActive(false);
    // It runs from the destructor at exit too: every step is guarded, so one that fails is
    // reported and the rest still release what they hold.
    constexpr const char* kContext = "LibrarySubsystems::Shutdown";
    for (YTaskScheduler& scheduler : schedulers) {
        TeardownGuard(kContext, [&scheduler] {
            if (scheduler.WorkerCount() > 0) scheduler.StopWorkers();
        });
    }
    typeRegistry.reset();
    TeardownGuard(kContext, [this] { resources.Close(); });
    TeardownGuard(kContext, [this] { auxiliaryStream.Clear(); });
    TeardownGuard(kContext, [this] { textTable.Clear(); });
    if (wasStarted) TeardownGuard(kContext, [] { YHttpClient::EndLibrary(); });
    TeardownGuard(kContext, [] { ClearModuleRegistry(); });
}

YString LibrarySubsystems::GetText(const YString& name) const { return ExpandText(name, 0); }

YString LibrarySubsystems::ExpandText(const YString& name, int32_t depth) const {
    // A reference chain this deep is a cycle (or near enough): it stands for nothing.
    if (depth > kMaxTextDepth) return YString();
    const YString* stored = textTable.FindValue(name);
    if (!stored) return YString();
    YString result(*stored);
    const YString open("{{{");
    const YString close("}}}");
    int32_t position = 0;
    for (;;) {
        const int32_t start = result.FindNoCase(open, position);
        if (start < 0) break;
        const int32_t end = result.FindNoCase(close, start + 3);
        if (end < 0) break;
        const YString inner = result.Substring(start + 3, end - start - 3);
        result.ReplaceRange(start, end + 3 - start, ExpandText(inner, depth + 1));
        position = start;
    }
    return result;
}

}  // namespace veltrane::inline xml
