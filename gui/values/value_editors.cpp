/*
 * Holds the one borrowed editor opener, in an atomic pointer that any thread can read or replace
 * whole.
 */
#include "gui/values/value_editors.h"

#include <atomic>

namespace veltrane::inline gui {

namespace {
std::atomic<ValueEditorOpener*> g_opener{nullptr};
}

void SetValueEditorOpener(ValueEditorOpener* opener) { g_opener.store(opener); }
ValueEditorOpener* GetValueEditorOpener() { return g_opener.load(); }

}  // namespace veltrane::inline gui
