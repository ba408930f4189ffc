#pragma once
// The process-wide objects of the core. One start-up routine builds them before the program's
// entry, in this order, and they are torn down in the reverse order at exit:
//   1. the module registry (empty),
//   2. the global pending-event queue (empty),
//   3. the four predefined file-type lists (audio, image, text, neural-amp models),
//   4. the scratch-buffer pools (ScratchPool).
// Each accessor also builds the objects on first use, so code that runs during static
// initialisation finds them ready. The objects are shared later under their own rules.

#include "core/containers/string_map.h"

namespace veltrane::inline core {

class FileTypeFilterList;
class YEventQueue;

/// What the module registry holds. The module object of a higher layer derives from it, so the
/// registry is kept here without knowing that type; only the module code enters entries, so it
/// may cast them back to its own type.
class YRegisteredModule {
public:
    virtual ~YRegisteredModule() = default;
};

/// Modules by name; the module code enters, finds and deletes them (it owns them).
YStringMap<YRegisteredModule*>& ModuleRegistry();

/// The queue the GUI's frame tick runs (any thread may post to it).
YEventQueue& GlobalEventQueue();

/// "Audio files": wav;rf64;yaf;aif;aiff;mp3;flac. Read-only after start-up, any thread.
const FileTypeFilterList& AudioFileTypes();
/// "Image files": png;jpg;jpeg;tga;yimg.
const FileTypeFilterList& ImageFileTypes();
/// "Text files": txt;rtf;doc;pdf.
const FileTypeFilterList& TextFileTypes();
/// "NeuralAmp files": nam.
const FileTypeFilterList& NeuralAmpFileTypes();

/// Builds every object above in its order; runs once before the entry, later calls return.
void StartFrameworkStatics();

}  // namespace veltrane::inline core
