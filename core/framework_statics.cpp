#include "core/framework_statics.h"

#include "core/event_queue.h"
#include "core/scratch_pool.h"

namespace {

// Members are built in declaration order and destroyed in reverse.
struct FrameworkStatics {
    YEventQueue globalQueue;
};

FrameworkStatics& Statics() {
    static FrameworkStatics statics;
    return statics;
}

// Function statics are destroyed in the reverse order of their completion, so the pools,
// completed after the others, go first at exit.
[[maybe_unused]] const bool started = (StartFrameworkStatics(), true);

}  // namespace

YEventQueue& GlobalEventQueue() { return Statics().globalQueue; }

void StartFrameworkStatics() {
    Statics();
    ScratchPool::Initialize();
}
