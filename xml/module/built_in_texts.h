#pragma once
// The program's built-in named texts: the rows the library start puts into the text table unless
// another table is registered (RegisterTextRows).

#include "xml/module/library_subsystems.h"

namespace veltrane::inline xml {

/// The built-in rows, ending with a row whose name is null (constant data, any thread).
extern const TextRow kBuiltInTextRows[];

}  // namespace veltrane::inline xml
