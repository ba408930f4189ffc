#pragma once
// What all OpenGL windows of the process share: the EGL config (the pixel format), the global
// context on its 1x1 pbuffer whose textures every window context shares, the texture limits the
// attach step reads, the queue of texture names waiting for deletion, the list of live texture
// descriptors and the image references that shutdown walks. The queue, the live list and the
// reference list are guarded by LibrarySubsystems::textureQueueLock (images, and with them their
// descriptors, may die on any thread); the rest belongs to the painting thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::inline graphics {

class ImageReference;
class YOpenGLTexture;

struct OpenGLSharedState {
    bool displayOpen = false;
    void* config = nullptr;         // the pixel format (EGLConfig) of the global and every window context
    void* globalSurface = nullptr;  // the global context's 1x1 pbuffer
    void* globalContext = nullptr;
    int32_t maxTextureSize = 0x7FFFFFFF;
    bool nonPowerOfTwoTextures = true;
    /// GL_RENDERER of the global context, read when it is made (empty before).
    std::string renderer;
};

/// Whether a GL_RENDERER string names a software rasteriser (llvmpipe, softpipe, swrast).
bool IsSoftwareRenderer(std::string_view renderer);

/// The one state of the process (zero at start; emptied by ReleaseGlobalOpenGL).
OpenGLSharedState& SharedOpenGL();

/// True while the global context exists; any thread.
bool GlobalOpenGLAlive();
/// Records whether the global context exists (the context code calls it).
void SetGlobalOpenGLAlive(bool alive);

/// Queues a texture name for deletion at the next drain; dropped when the global context is gone
/// or the name is 0. Any thread.
void QueueTextureRelease(uint32_t name);
/// Deletes the queued names (glDeleteTextures); needs a current context.
void DrainTextureReleaseQueue();
/// Names waiting (tests).
int32_t QueuedTextureCount();

/// The drawer painting now, told before every texture upload so that quads it holds back are
/// drawn with the texture they were given and it forgets which texture is bound. Null clears.
/// The painting thread.
void SetTextureUploadListener(void (*listener)(void*), void* drawer);
/// Tells the listener (the uploads call it).
void NotifyTextureUpload();

/// The live descriptors, in creation order. Any thread.
void AddLiveTexture(YOpenGLTexture* descriptor);
void RemoveLiveTexture(YOpenGLTexture* descriptor);
int32_t LiveTextureCount();

/// Style image references whose images ReleaseGlobalOpenGL frees of their textures. A reference
/// must be unregistered before it dies. Any thread.
void RegisterImageReference(ImageReference* reference);
void UnregisterImageReference(ImageReference* reference);

/// Process-wide shutdown at the GUI's end, on the painting thread: every descriptor is deleted,
/// the queue drained in the global context, which is then deleted with its pbuffer. Images
/// destroyed afterwards queue nothing. A later CreateContext starts again.
void ReleaseGlobalOpenGL();

}  // namespace veltrane::inline graphics
