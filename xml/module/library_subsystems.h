#pragma once
// The framework's process-wide shared state: the module-registry, GUI, style, font-face and
// texture-queue locks, the three task schedulers, the resource library that carries the embedded
// resource pack, the auxiliary block and the text table. The global lock, the codecs and the XML
// and byte-buffer pools live with their own code and are only switched or used from here.
//
// Life: constructed on first use → started by the first module (LoadEmbeddedResources; from then
// on the global lock is in force) → shut down by the program entry → shut down again (finding
// nothing left) and destroyed at exit. Start and shutdown run on the main thread while no other
// framework thread runs.

#include <cstdint>
#include <memory>

#include "core/base/lock.h"
#include "core/containers/string_map.h"
#include "core/threads/task_scheduler.h"
#include "io/streams/memory_stream.h"
#include "xml/resources/resource_library.h"

namespace veltrane::inline xml {

/// An object that an area above this one keeps in the library for the whole run (the GUI
/// definitions' type registry): the library owns it and deletes it at shutdown without knowing
/// its class.
class LibraryService {
public:
    virtual ~LibraryService() = default;
};

class LibrarySubsystems {
public:
    /// The one object; built on the first call (after the framework statics it relies on).
    static LibrarySubsystems& Instance();

    LibrarySubsystems();
    /// Shutdown, then the members in reverse order.
    ~LibrarySubsystems();
    LibrarySubsystems(const LibrarySubsystems&) = delete;
    LibrarySubsystems& operator=(const LibrarySubsystems&) = delete;

    /// Global lock off, workers stopped, the type registry deleted, resource library closed,
    /// auxiliary stream and text table emptied, the HTTP library's global state ended, every
    /// module still registered deleted. Harmless to repeat; never throws: a step that fails is
    /// reported through the error hook and the later steps still run.
    void Shutdown();

    /// The named text with its "{{{name}}}" references expanded, or the empty text. References
    /// nest at most kMaxTextDepth deep; deeper ones (a cycle) are replaced by nothing. Never
    /// fails. Reads the table without a lock: it is written only at the start.
    YString GetText(const YString& name) const;
    static constexpr int32_t kMaxTextDepth = 16;

    YCriticalSection moduleRegistryLock;
    YTaskScheduler schedulers[3];
    YCriticalSection fontFaceLock;
    YCriticalSection guiLock;
    YCriticalSection styleLock;
    YCriticalSection textureQueueLock;
    YResourceLibrary resources;  // the embedded pack, or the module's "yrf" file
    YMemoryStream auxiliaryStream;
    YStringMap<YString> textTable;
    /// The GUI definitions' type registry once the GUI has built it (EnsureTypeRegistry).
    std::unique_ptr<LibraryService> typeRegistry;

private:
    YString ExpandText(const YString& name, int32_t depth) const;
};

/// One row of built-in texts; a table of them ends with a row whose name is null.
struct TextRow {
    const char* name;
    const char* text;
};

/// Registration of what the program links in; read by LoadEmbeddedResources. The pack is set to
/// the linked-in resource pack and the text rows to the built-in ones (built_in_texts.h) before
/// any code runs; the auxiliary block is empty unless registered.
void RegisterEmbeddedPack(const uint8_t* bytes, int32_t size);
void RegisterAuxiliaryBlock(const uint8_t* bytes, int32_t size);
void RegisterTextRows(const TextRow* rows);
/// The linked-in resource pack (whatever is registered now may differ).
const uint8_t* LinkedResourcePack();
int32_t LinkedResourcePackSize();

/// The library start, effective once until a shutdown: attaches the resource library to the
/// registered pack without copying, attaches the auxiliary block, fills the text table, sets the
/// worker priorities (above normal, highest, above normal), starts the HTTP library's global
/// state, installs the uninstall-registry reader and switches the global lock on. A damaged
/// pack throws YException (nothing is on then).
void LoadEmbeddedResources();
/// True from the end of the start to the start of the shutdown.
bool LibraryStarted();

}  // namespace veltrane::inline xml
