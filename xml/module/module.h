#pragma once
// YModule: the framework's module object and the base of a program's application object.
// Constructing the first module starts the framework for the whole process (network library,
// library start with the embedded resource pack, floating-point mode, component and font
// libraries); its destructor releases what it started, except the library subsystem object,
// which LibrarySubsystems::Shutdown ends. Modules live in the process-wide module registry.
//
// Construction, Initialize, Run and destruction run on the main thread. The data-path
// operations may run on any thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/array.h"
#include "core/framework_statics.h"
#include "core/events/event.h"
#include "core/base/ystring.h"
#include "io/streams/console_stream.h"

namespace veltrane::inline xml {

class YModule : public YEventReceiver, public YRegisteredModule {
public:
    /// Starts the framework. Throws YException ("WinSock could not be initialized.", code 512)
    /// when the network library cannot start; nothing further is started then.
    YModule();
    /// Never throws; faults are swallowed by guards.
    ~YModule() override;

    /// Replaces the registry name.
    virtual void SetName(const YString& name);
    /// Resolves the module path and name and, only when the resource library holds no pack,
    /// loads the "yrf" file beside the program when there is one. Never throws; a failure ends
    /// it quietly. Safe to call twice.
    virtual void Initialize();
    /// The program's work; returns the process exit code. The base does nothing and returns 0.
    virtual int32_t Run();

    const YString& RegistryName() const { return registryName_; }
    const YString& ModulePath() const { return modulePath_; }
    const YString& ModuleName() const { return moduleName_; }
    /// A name set before Initialize is kept by it.
    void SetModuleName(const YString& name) { moduleName_ = name; }
    int64_t MainThreadId() const { return mainThreadId_; }
    YArray<YString>& Arguments() { return arguments_; }
    YConsoleStream& Console() { return console_; }
    const YString& DocumentName() const { return documentName_; }

    /// The program file Initialize resolves; empty (the default) means the running program's own
    /// file. The entry (and tests) may set it before Initialize.
    static void SetProgramFile(const YString& path);

    // ---- data paths (xml/module/data_paths.cpp). Never throw: creation and copy errors are swallowed.

    /// The user's company folder + name; created unless it is missing and fallBackToGlobal is
    /// set, in which case the all-users path is returned instead.
    static YString GetDataPath_User(const YString& name, bool fallBackToGlobal);
    /// The all-users company folder + name, created.
    static YString GetDataPath_Global(const YString& name);
    /// A file in the user's company folder; with copyFromGlobal a missing file (or folder tree)
    /// is first copied from the all-users one.
    static YString GetDataPath_File_User(const YString& fileName, bool copyFromGlobal);
    static YString GetDataPath_File_Global(const YString& fileName);
    /// The same inside this module's own folder (named after the module name).
    YString GetModuleDataPath_File_User(const YString& fileName, bool copyFromGlobal) const;
    YString GetModuleDataPath_File_Global(const YString& fileName) const;

private:
    YString registryName_;
    YString modulePath_;
    YString moduleName_;
    int64_t mainThreadId_ = 0;
    YArray<YString> arguments_;
    YConsoleStream console_;
    YString documentName_;
};

/// The font library's reference-counted start and release; subsystem 4 installs them. Until
/// then both do nothing.
struct FontLibraryHooks {
    void (*acquire)() = nullptr;
    void (*release)() = nullptr;
};
void SetFontLibraryHooks(const FontLibraryHooks& hooks);
FontLibraryHooks GetFontLibraryHooks();

// ---- the module registry (names compared ignoring case and accents). It owns its modules.

/// The module registered under the name, or null. Takes the module-registry lock.
YModule* FindModule(const YString& name);
/// Registers a module under the name; the registry owns it from now on.
void RegisterModule(const YString& name, std::unique_ptr<YModule> module);
int32_t ModuleCount();
/// Deletes every registered module and frees the table. Main thread, other threads ended.
void ClearModuleRegistry();

/// The registered module of that name, or a new one: made by create, named, registered and
/// initialised, all under the module-registry lock. The constructor's YException propagates.
YModule& GetOrCreateModule(const YString& name, const std::function<std::unique_ptr<YModule>()>& create);

/// The program entry: gets or creates the module, appends the arguments, initialises it again
/// and runs it; then clears the registry and shuts the library down. A YException from the
/// module's start or its run is shown with ShowSystemMessageBox and gives the exit code -1;
/// nothing escapes.
int32_t RunModuleProgram(const YString& name, const std::function<std::unique_ptr<YModule>()>& create,
                         const YArray<YString>& arguments);

/// Shows the text in a warning box without owner (standard error on Linux). While it is open
/// MessageBoxShowing() is true and the window system's frame tick does nothing.
void ShowSystemMessageBox(const YString& text);
bool MessageBoxShowing();

}  // namespace veltrane::inline xml
