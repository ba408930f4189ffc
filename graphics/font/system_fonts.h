#pragma once
// The fonts installed on the machine: the process-wide list of font files found in the font
// folders, the all-fonts cache "SystemFonts11all.cache" that spares opening every file at each
// start, and the lookup cache "SystemFonts11.cache" that maps a request key to a font file.
// Lookups (and the scan one starts, or EnsureSystemFonts) run one at a time under one lock, so
// any thread may ask for a font; ReScanSystemFonts and the list itself have no lock.

#include <memory>
#include <vector>

#include "core/base/ystring.h"
#include "graphics/font/font_descriptor.h"

namespace veltrane::inline graphics {

/// One entry per font file (face 0 only), sorted after a scan by face name (case and accents
/// ignored), then non-italic before italic, then non-bold before bold, keeping the scan order of
/// equal entries. Emptied by the last ReleaseFontLibrary.
struct SystemFontList {
    std::vector<std::unique_ptr<YFontDescriptor>> fonts;
    bool scanned = false;

    static SystemFontList& Instance();
};

/// The stable sort described at SystemFontList.
void SortSystemFonts(SystemFontList& list);

/// The folders a scan lists, in order: the framework's own "Fonts" data folder, then the system's
/// and the user's font folders that exist.
std::vector<YString> FontFolderList();

class YSystemFontCache {
public:
    /// Fills `out` with the path, face name and styles of the font to use for the request. A key
    /// found in the lookup cache answers at once (face name and styles as asked) when its file
    /// lies in a font folder and is still a regular file; otherwise the system font list is searched and the
    /// answer recorded. Throws YException (code 0): "Font {0} was not found in the system." or,
    /// when the family lacks the styles and acceptOtherStyles is false, "Font {0} was not found
    /// in the system with correct styles.".
    /// The lookup cache file is looked at on every call (once per YFontLookupBatch), read again
    /// when its identity moved and parsed again only when its bytes changed; the font folders are listed again only when a cached path lies in none listed so far.
    static void GetSystemFontDescriptor(const YString& name, bool bold, bool italic, bool acceptOtherStyles,
                                        YFontDescriptor& out);
    /// The lookup-cache key: the name's ASCII letters and digits, then 'B' or '0', 'I' or '0'.
    static YString LookupKey(const YString& name, bool bold, bool italic);
};

/// Drops what the lookups remembered (the lookup cache's last bytes, the font folders listed);
/// the last ReleaseFontLibrary calls it.
void ForgetFontLookups();

}  // namespace veltrane::inline graphics
