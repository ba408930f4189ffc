/*
 * Keeps the process-wide OpenGL bookkeeping and takes it down in order. Descriptors enter the live
 * list when made and leave it when deleted, handing their texture names to a release queue, since
 * deletion may happen where no context is current. A later drain deletes the names in a current
 * context. One lock guards the lists and the alive flag, while the shared state and the upload
 * listener have none and stay with the painting thread.
 */
#include "graphics/gl/opengl_shared.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/base/lock.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/gl/gl_api.h"
#include "graphics/gl/opengl_texture.h"
#include "graphics/image/image_reference.h"
#include "platform/display/gl_context.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::inline graphics {

namespace gl = veltrane::platform::display;

namespace {

/// The lists under the texture-queue lock. Never destroyed: images may die late in the exit.
struct TextureLists {
    bool globalAlive = false;
    std::vector<uint32_t> releaseQueue;
    std::vector<YOpenGLTexture*> live;
    std::vector<ImageReference*> references;
};

TextureLists& Lists() {
    static TextureLists* lists = new TextureLists;
    return *lists;
}

YCriticalSection& ListLock() { return LibrarySubsystems::Instance().textureQueueLock; }

}  // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
    std::string lower(renderer);
    // The lambda takes unsigned char because std::tolower is undefined for negative values. Lower
    // case makes the search indifferent to spelling, so "SWRast" matches "swrast".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

OpenGLSharedState& SharedOpenGL() {
    static OpenGLSharedState state;
    return state;
}

bool GlobalOpenGLAlive() {
    ScopedLock hold(ListLock());
    return Lists().globalAlive;
}

void SetGlobalOpenGLAlive(bool alive) {
    ScopedLock hold(ListLock());
    Lists().globalAlive = alive;
}

void QueueTextureRelease(uint32_t name) {
    if (name == 0) return;
    ScopedLock hold(ListLock());
    // The flag is tested under the same lock that clears it, so no name can slip in after shutdown
    // has marked the context gone.
    if (Lists().globalAlive) Lists().releaseQueue.push_back(name);
}

namespace {
void (*g_uploadListener)(void*) = nullptr;
void* g_uploadDrawer = nullptr;
}  // namespace

// The two values are a pair: the listener gets back the drawer it was registered with.
void SetTextureUploadListener(void (*listener)(void*), void* drawer) {
    g_uploadListener = listener;
    g_uploadDrawer = drawer;
}

void NotifyTextureUpload() {
    if (g_uploadListener != nullptr) g_uploadListener(g_uploadDrawer);
}

void DrainTextureReleaseQueue() {
    ScopedLock hold(ListLock());
    std::vector<uint32_t>& queue = Lists().releaseQueue;
    if (queue.empty()) return;
    // Done under the lock, so a name queued by another thread waits for the next drain instead of
    // being cleared undeleted.
    glDeleteTextures(static_cast<GLsizei>(queue.size()), queue.data());
    queue.clear();
}

int32_t QueuedTextureCount() {
    ScopedLock hold(ListLock());
    return static_cast<int32_t>(Lists().releaseQueue.size());
}

void AddLiveTexture(YOpenGLTexture* descriptor) {
    ScopedLock hold(ListLock());
    Lists().live.push_back(descriptor);
}

void RemoveLiveTexture(YOpenGLTexture* descriptor) {
    ScopedLock hold(ListLock());
    std::vector<YOpenGLTexture*>& live = Lists().live;
    auto found = std::find(live.begin(), live.end(), descriptor);
    // A descriptor not in the list is ignored, and erasing keeps the others in creation order.
    if (found != live.end()) live.erase(found);
}

int32_t LiveTextureCount() {
    ScopedLock hold(ListLock());
    return static_cast<int32_t>(Lists().live.size());
}

void RegisterImageReference(ImageReference* reference) {
    ScopedLock hold(ListLock());
    Lists().references.push_back(reference);
}

void UnregisterImageReference(ImageReference* reference) {
    ScopedLock hold(ListLock());
    std::vector<ImageReference*>& references = Lists().references;
    // Removes every entry for the reference, so one call suffices even after a double
    // registration.
    references.erase(std::remove(references.begin(), references.end(), reference), references.end());
}

void ReleaseGlobalOpenGL() {
    std::vector<ImageReference*> references;
    {
        ScopedLock hold(ListLock());
        // Walks a copy, because deleting a descriptor takes this lock again in RemoveLiveTexture
        // and QueueTextureRelease.
        references = Lists().references;
    }
    for (ImageReference* reference : references) {
        // References not yet loaded are passed over, so shutdown does not ask them for a bitmap.
        if (reference->loaded) reference->GetBitmap().Texture().reset();
    }
    // The list is read afresh each turn, as one reset can remove several entries: an image's
    // descriptor and all its sub-textures.
    for (;;) {
        YOpenGLTexture* descriptor = nullptr;
        {
            ScopedLock hold(ListLock());
            if (Lists().live.empty()) break;
            descriptor = Lists().live.back();
        }
        YImageBase* owner = descriptor->Owner();
        if (owner != nullptr && owner->Texture() != nullptr) {
            owner->Texture().reset();  // the image's descriptor, and with it its sub-textures
        } else {
            // Not held by an image: whoever holds it deletes it; the list only forgets it.
            RemoveLiveTexture(descriptor);
        }
    }
    OpenGLSharedState& shared = SharedOpenGL();
    // Must follow the deletions above, whose names would otherwise be dropped, and precede the
    // drain, so that later ones queue nothing.
    SetGlobalOpenGLAlive(false);
    if (shared.globalContext != nullptr) {
        // Zero means success here. If the context cannot be made current, the drain is skipped,
        // but the context is still destroyed.
        if (gl::GlMakeCurrent(shared.globalSurface, shared.globalContext) == 0) {
            DrainTextureReleaseQueue();
            gl::GlReleaseCurrent();
        }
        gl::GlDestroyContext(shared.globalContext);
        shared.globalContext = nullptr;
    }
    {
        ScopedLock hold(ListLock());
        Lists().releaseQueue.clear();  // names of a context that is gone
    }
    gl::GlDestroySurface(shared.globalSurface);
    shared.globalSurface = nullptr;
    // A real display's EGL display ends with the GUI; the next start opens the display (and
    // chooses the config) for its own first window again.
    gl::GlCloseDisplay();
    shared.displayOpen = false;
    shared.config = nullptr;
}

}  // namespace veltrane::inline graphics
