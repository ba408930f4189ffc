/*
 * Starts FreeType when the use counter leaves zero and ends it, along with what the font code has
 * cached, when the counter returns there. In between, faces are opened and closed on the one
 * library handle under a mutex. The counter itself has no lock.
 */
#include "graphics/font/font_library.h"

#include <mutex>

#include "graphics/font/font_face.h"
#include "graphics/font/freetype_access.h"
#include "graphics/font/system_fonts.h"
#include "xml/module/module.h"

namespace veltrane::inline graphics {

namespace {

FT_Library g_library = nullptr;
int g_useCount = 0;

// FreeType's library keeps a list of its faces: creating and closing them must not overlap.
std::mutex& FaceListMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void AcquireFontLibrary() {
    if (g_useCount++ == 0) {
        std::lock_guard<std::mutex> lock(FaceListMutex());
        // After a failed start the counter stays raised and the handle null, so FreeType answers
        // NewMemoryFace with an error.
        if (FT_Init_FreeType(&g_library) != 0) g_library = nullptr;
    }
}

void ReleaseFontLibrary() {
    if (g_useCount <= 0 || --g_useCount != 0) return;
    SystemFontList& list = SystemFontList::Instance();
    list.fonts.clear();
    list.fonts.shrink_to_fit();
    list.scanned = false;
    ForgetFontLookups();
    DeleteAllFontFaces();
    ForgetSharedFontFileMappings();
    // Taken only after the faces are deleted: DoneFace locks this same non-recursive mutex, so
    // holding it earlier would deadlock.
    std::lock_guard<std::mutex> lock(FaceListMutex());
    if (g_library) FT_Done_FreeType(g_library);
    g_library = nullptr;
}

namespace font_detail {

FT_Error NewMemoryFace(const uint8_t* bytes, int64_t size, FT_Face* face) {
    std::lock_guard<std::mutex> lock(FaceListMutex());
    *face = nullptr;
    return FT_New_Memory_Face(g_library, bytes, static_cast<FT_Long>(size), 0, face);
}

void DoneFace(FT_Face face) noexcept {
    if (!face) return;
    std::lock_guard<std::mutex> lock(FaceListMutex());
    FT_Done_Face(face);
}

}  // namespace font_detail

void InstallFontLibraryHooks() { SetFontLibraryHooks(FontLibraryHooks{&AcquireFontLibrary, &ReleaseFontLibrary}); }

}  // namespace veltrane::inline graphics
