#pragma once
// Font lookups made together: while a YFontLookupBatch lives on a thread, the font lookups of that
// thread take each file's identity once. A font request looks at three files (the lookup cache,
// the font file it names, which the trust check and the shared mapping both ask about); a style
// asks for eight fonts in a row, mostly from one file, so its read looks at three files once each
// instead of at one file after the other thirty-two times. A file written inside the batch is
// forgotten by it (ForgetFontFileIdentity) and looked at again. Outside a batch every look is new.

#include <string>

#include "platform/file_system.h"

namespace veltrane::inline graphics {

/// Marks the font lookups of the current thread during its life as one batch. Batches nest: the
/// outermost one keeps the identities. Not copyable.
class YFontLookupBatch {
public:
    YFontLookupBatch();
    ~YFontLookupBatch();
    YFontLookupBatch(const YFontLookupBatch&) = delete;
    YFontLookupBatch& operator=(const YFontLookupBatch&) = delete;
};

/// The identity of the regular file at the native path (platform::QueryFileIdentity; false when
/// there is none), taken once per batch on this thread, at every call outside one.
bool FontFileIdentity(const std::string& native, veltrane::platform::FileIdentity& identity);

/// The batch of this thread, if any, looks at the file again at the next FontFileIdentity.
void ForgetFontFileIdentity(const std::string& native);

}  // namespace veltrane::inline graphics
