/*
 * Starts the framework when a module is constructed, keeps modules in a registry that owns them,
 * and drives a program from entry to exit code. RunModuleProgram obtains its module through
 * GetOrCreateModule, which constructs, names, registers and initialises it under the registry
 * lock; it then adds the arguments, initialises again and calls Run. Whether or not that succeeds,
 * the registry is cleared before the library subsystems shut down. The program file, the font
 * hooks and the message-box flag are shared by the whole process.
 */
#include "xml/module/module.h"

#include <atomic>

#include "core/base/exception.h"
#include "core/framework_statics.h"
#include "core/instruction_set.h"
#include "core/base/lock.h"
#include "core/path.h"
#include "core/teardown_guard.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "platform/module_services.h"
#include "platform/thread_control.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::inline xml {

namespace services = veltrane::platform;

namespace {

std::atomic<uint8_t> g_messageBoxShowing{0};
FontLibraryHooks g_fontHooks;
// Every entry of the registry was entered by this file as a YModule.
YModule* AsModule(YRegisteredModule* entry) { return static_cast<YModule*>(entry); }

// A function-local static is built on first use, so SetProgramFile also works when called during
// another file's static initialisation.
YString& ProgramFile() {
    static YString file;
    return file;
}

}  // namespace

void SetFontLibraryHooks(const FontLibraryHooks& hooks) { g_fontHooks = hooks; }
FontLibraryHooks GetFontLibraryHooks() { return g_fontHooks; }

void YModule::SetProgramFile(const YString& path) { ProgramFile() = path; }

YModule::YModule() {
    // Selects the processor-specific kernels; repeating it is harmless.
    GetInstructionSetLevel();
    // This comes first so that a failure leaves nothing to undo: a constructor that throws never
    // gets its destructor run.
    if (services::StartNetworkLibrary() != 0)
        throw YException(YString(), YString("WinSock could not be initialized."), YException::kSystemLibrary);
    documentName_ = YString("Doc");
    // Does work only while the library is not started; for a second module it returns at once.
    LoadEmbeddedResources();
    mainThreadId_ = services::CurrentKernelThreadId();
    services::SetDenormalsAreZeroAndFlushToZero();
    // Unlike the network start above, a failure in here does not stop the module from being
    // constructed.
    ExceptionGuard("InitYLibrarySubSystems", [] {
        services::StartComponentLibrary();
        if (g_fontHooks.acquire) g_fontHooks.acquire();
    });
}

YModule::~YModule() {
    // Each step on its own, so that a failing one is reported and the others still release.
    TeardownGuard("YModule::~YModule", [] { services::StopNetworkLibrary(); });
    // The font library is released before the component library, the reverse of the order in which
    // the constructor started them.
    TeardownGuard("YModule::~YModule", [] {
        if (g_fontHooks.release) g_fontHooks.release();
    });
    TeardownGuard("YModule::~YModule", [] { services::StopComponentLibrary(); });
}

void YModule::SetName(const YString& name) { registryName_ = name; }

void YModule::Initialize() {
    ExceptionGuard("YModule::Initialize", [this] {
        const YString file = ProgramFile().IsEmpty() ? FromNative(services::ModuleFilePath()) : ProgramFile();
        modulePath_ = YFile::NormalizePath(file);
        // For a program file /opt/app/Demo.bin the name becomes Demo, and the resource file looked
        // for below is /opt/app/Demo.yrf. A name that is already set is kept, which also makes a
        // repeated call harmless.
        if (moduleName_.IsEmpty()) moduleName_ = GetFileNameWithoutExtension(modulePath_);
        YResourceLibrary& resources = LibrarySubsystems::Instance().resources;
        // Any child or attribute means a pack is already loaded, embedded or from an earlier call,
        // and the file beside the program is then ignored.
        if (resources.FirstChild() || resources.Attributes().Count() > 0) return;
        const YString resourcePath = ChangeFileExtension(modulePath_, YString("yrf"));
        if (YFile::Exists(resourcePath)) resources.LoadFile(resourcePath);
    });
}

int32_t YModule::Run() { return 0; }

// ---- registry

YModule* FindModule(const YString& name) {
    ScopedLock lock(LibrarySubsystems::Instance().moduleRegistryLock);
    return AsModule(ModuleRegistry().Find(name));
}

void RegisterModule(const YString& name, std::unique_ptr<YModule> module) {
    ScopedLock lock(LibrarySubsystems::Instance().moduleRegistryLock);
    ModuleRegistry().Insert(name, module.release());
}

// Takes no lock itself; GetOrCreateModule calls it with the registry lock already held.
int32_t ModuleCount() { return ModuleRegistry().EntryCount(); }

void ClearModuleRegistry() {
    YStringMap<YRegisteredModule*>& registry = ModuleRegistry();
    registry.ForEach([](const YString&, YRegisteredModule*& module) {
        delete module;
        // The entry stays in the table until Clear, so it is nulled rather than left pointing at a
        // deleted module.
        module = nullptr;
    });
    registry.Clear();
}

YModule& GetOrCreateModule(const YString& name, const std::function<std::unique_ptr<YModule>()>& create) {
    ScopedLock lock(LibrarySubsystems::Instance().moduleRegistryLock);
    // A module found here is returned as it is: create is not called and Initialize does not run
    // again.
    if (YModule* found = AsModule(ModuleRegistry().Find(name))) return *found;
    if (ModuleCount() == 0) GetInstructionSetLevel();
    std::unique_ptr<YModule> module = create();
    module->SetName(name);
    // Taken before release() empties the unique_ptr on the next line.
    YModule& result = *module;
    ModuleRegistry().Insert(name, module.release());
    // Runs after the insertion, so the registry already owns the module if an overriding
    // Initialize throws.
    result.Initialize();
    return result;
}

int32_t RunModuleProgram(const YString& name, const std::function<std::unique_ptr<YModule>()>& create,
                         const YArray<YString>& arguments) {
    int32_t exitCode = -1;
    try {
        YModule& module = GetOrCreateModule(name, create);
        for (const YString& argument : arguments) module.Arguments().Append_String(argument);
        // The Initialize inside GetOrCreateModule ran before the arguments were appended; this
        // second call is the first in which an override can see them.
        module.Initialize();
        exitCode = module.Run();
    } catch (const YException& error) {
        // A failed start (the network library) is reported like a failed run, never left to
        // escape the entry.
        ShowSystemMessageBox(error.Message());
        exitCode = -1;
    }
    // Modules go first, while the resources and text table still exist for their destructors.
    // Shutdown clears the registry again and finds it empty.
    ClearModuleRegistry();
    LibrarySubsystems::Instance().Shutdown();
    return exitCode;
}

// ---- message box

void ShowSystemMessageBox(const YString& text) {
    g_messageBoxShowing.store(1);
    services::ShowWarningBox(ToNative(text));
    g_messageBoxShowing.store(0);
}

bool MessageBoxShowing() { return g_messageBoxShowing.load() != 0; }

}  // namespace veltrane::inline xml
