#include "core/framework_statics.h"

#include "core/events/event_queue.h"
#include "core/file_type_filter.h"
#include "core/containers/scratch_pool.h"

namespace veltrane::inline core {

namespace {

struct PredefinedList : FileTypeFilterList {
    PredefinedList(const char* description, const char* extensions) { Add(YString(description), YString(extensions)); }
};

// Members are built in declaration order and destroyed in reverse.
struct FrameworkStatics {
    YStringMap<YRegisteredModule*> moduleRegistry;
    YEventQueue globalQueue;
    PredefinedList audio{"Audio files", "wav;rf64;yaf;aif;aiff;mp3;flac"};
    PredefinedList image{"Image files", "png;jpg;jpeg;tga;yimg"};
    PredefinedList text{"Text files", "txt;rtf;doc;pdf"};
    PredefinedList neuralAmp{"NeuralAmp files", "nam"};
};

FrameworkStatics& Statics() {
    static FrameworkStatics statics;
    return statics;
}

// Function statics are destroyed in the reverse order of their completion, so the pools,
// completed after the others, go first at exit.
[[maybe_unused]] const bool kStarted = (StartFrameworkStatics(), true);

}  // namespace

YStringMap<YRegisteredModule*>& ModuleRegistry() { return Statics().moduleRegistry; }
YEventQueue& GlobalEventQueue() { return Statics().globalQueue; }
const FileTypeFilterList& AudioFileTypes() { return Statics().audio; }
const FileTypeFilterList& ImageFileTypes() { return Statics().image; }
const FileTypeFilterList& TextFileTypes() { return Statics().text; }
const FileTypeFilterList& NeuralAmpFileTypes() { return Statics().neuralAmp; }

void StartFrameworkStatics() {
    Statics();
    ScratchPool::Initialize();
}

}  // namespace veltrane::inline core
