#include "xml/text/text_writer.h"

#include "core/base/exception.h"

namespace veltrane::inline xml {

YTextWriter::~YTextWriter() {
    // On the way out of a failed save: keep what was written so far, add no second error.
    ExceptionGuard("YTextWriter::~YTextWriter", [this] { sink_.Flush(); });
}

}  // namespace veltrane::inline xml
