#pragma once
// The process-wide objects of the core. One start-up routine builds them before the program's
// entry, in this order, and they are torn down in the reverse order at exit:
//   1. the global pending-event queue,
//   2. the scratch-buffer pools (ScratchPool).
// Each accessor also builds its object on first use, so code that runs during static
// initialisation finds it ready. The objects are shared later under their own rules.

class YEventQueue;

/// The queue the GUI's frame tick runs (any thread may post to it).
YEventQueue& GlobalEventQueue();

/// Builds every object above in its order; runs once before the entry, later calls return.
void StartFrameworkStatics();
