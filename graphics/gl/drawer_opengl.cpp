// The OpenGL drawer's context, frame, clip, blend modes, SetPixel, read-back and release.
#include "graphics/gl/drawer_opengl.h"

#include <cmath>
#include <iterator>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/gl/gl_api.h"
#include "graphics/gl/opengl_shared.h"
#include "graphics/gl/opengl_texture.h"
#include "platform/display/gl_context.h"

namespace veltrane::inline graphics {

namespace gl = veltrane::platform::display;

namespace {

/// Throws the context failure: the message, then the EGL error's name.
[[noreturn]] void Fail(const char* message, int32_t error) {
    YString text(message);
    text.Append(YString::FromLatin1(gl::GlErrorName(error)));
    throw YException(text, YException::kGeneral);
}

/// A side of the framebuffer's texture when textures must be powers of two: 1 and 2 stay, then
/// at least 64.
int32_t FramebufferSide(int32_t side) {
    if (side < 3) return side;
    int32_t p = 4;
    while (p < side && p < (1 << 30)) p <<= 1;
    // Side 100 gives 128; side 5 reaches 8 and is raised to 64.
    return std::max(p, 64);
}

}  // namespace

// OpenGL adds the source times the first factor to the destination times the second. Modulate thus
// multiplies the destination by the source colour, Invert with a white source gives one minus the
// destination, and Subtract dims the destination by the source colour. Modes without a case of
// their own, AlphaBlend among them, use the source's alpha.
void SetGLBlendMode(BlendMode mode) {
    switch (mode) {
        case BlendMode::Modulate: glBlendFunc(GL_ZERO, GL_SRC_COLOR); break;
        case BlendMode::Copy: glBlendFunc(GL_ONE, GL_ZERO); break;
        case BlendMode::Invert: glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO); break;
        case BlendMode::Add: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case BlendMode::Subtract: glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR); break;
        default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

YDrawerOpenGL::YDrawerOpenGL() = default;

YDrawerOpenGL::~YDrawerOpenGL() { ReleaseContext(); }

// Builds the new surface and context in locals and hands them over only at the end, so a failure
// leaves the drawer's previous pair in place and puts the message in errorText_. Shared steps that
// succeeded stay recorded in SharedOpenGL, so the next call does not repeat them.
bool YDrawerOpenGL::CreateContext(const gl::NativeSurface& window) {
    errorText_ = YString();
    void* windowContext = nullptr;
    void* surface = nullptr;
    try {
        OpenGLSharedState& shared = SharedOpenGL();
        // The first window's platform decides the display (surfaceless for the headless server,
        // X11 for real windows); every later window's context joins that display's global one.
        if (!shared.displayOpen) {
            if (int32_t e = gl::GlOpenDisplay(&window)) Fail("Error opening OpenGL library. ", e);
            shared.displayOpen = true;
        }
        if (shared.globalContext == nullptr) {
            if (shared.config == nullptr) {
                if (int32_t e = gl::GlChooseConfig(shared.config, &window)) {
                    Fail("Error retrieving OpenGL pixel format. ", e);
                }
            }
            if (shared.globalSurface == nullptr) {
                if (int32_t e = gl::GlCreatePbuffer(shared.config, 1, 1, shared.globalSurface)) {
                    Fail("Error creating global device context. ", e);
                }
            }
            void* global = nullptr;
            if (int32_t e = gl::GlCreateContext(shared.config, nullptr, global)) {
                Fail("Error creating global OpenGL context. ", e);
            }
            // glGetString needs a current context, so the global one is made current on its 1 x 1
            // pbuffer.
            int32_t e = gl::GlMakeCurrent(shared.globalSurface, global);
            if (e == 0) {
                const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
                shared.renderer = renderer != nullptr ? renderer : "";
            }
            // Released before the error is examined, so that neither outcome leaves the global
            // context current on this thread.
            gl::GlReleaseCurrent();
            if (e != 0) {
                gl::GlDestroyContext(global);
                Fail("Error initializing global device context. ", e);
            }
            // Stored only after it has been current once; until then a later call finds null and
            // tries again.
            shared.globalContext = global;
            SetGlobalOpenGLAlive(true);
        }
        if (int32_t e = gl::GlWindowSurface(window, shared.config, surface)) {
            Fail("Error initializing OpenGL pixel format. ", e);
        }
        // Sharing with the global context gives all windows one set of texture names, which the
        // release queue depends on.
        if (int32_t e = gl::GlCreateContext(shared.config, shared.globalContext, windowContext)) {
            Fail(e == 0x3009 /* EGL_BAD_MATCH */ || e == 0x3006 /* EGL_BAD_CONTEXT */
                     ? "Error joining OpenGL context to global. "
                     : "Error creating OpenGL context. ",
                 e);
        }
        // The context goes current on the surface once, which proves the two belong together.
        int32_t e = gl::GlMakeCurrent(surface, windowContext);
        // A window's swap never waits for the screen: every window paints on the GUI thread.
        if (e == 0) gl::GlSetSwapInterval(0);
        gl::GlReleaseCurrent();
        if (e != 0) Fail("Error initializing OpenGL pixel format. ", e);
        ReleaseContext();  // a context this drawer had before
        // ReleaseContext sets both fields to null, so the new pair can be stored only after it.
        surface_ = surface;
        context_ = windowContext;
        return true;
    } catch (const YException& failure) {
        // Nothing half-made stays with the drawer: the window must not count as attached.
        gl::GlDestroyContext(windowContext);
        gl::GlReleaseWindowSurface(surface);
        errorText_ = failure.Message();
        return false;
    }
}

// Reads the context's limits, loads the OpenGL entry points and, where possible, sets up a
// framebuffer object that keeps the picture between frames. Without a usable context only the
// owner and the settings are stored.
void YDrawerOpenGL::AttachToWindow(YOpenGLWindowOwner* owner, const OpenGLSettings& settings) {
    owner_ = owner;
    settings_ = settings;
    if (context_ == nullptr || gl::GlMakeCurrent(surface_, context_) != 0) return;
    // Deleting textures needs a current context, so queued names are freed at moments like this
    // one.
    DrainTextureReleaseQueue();
    OpenGLSharedState& shared = SharedOpenGL();
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    shared.maxTextureSize = limit;
    // With this flag off, PrepareFramebuffer rounds the sides of its texture up to powers of two.
    if (limit <= 2048) shared.nonPowerOfTwoTextures = false;
    // Debian's GLEW is built for GLX: under EGL without an X display it answers "no GLX display"
    // after it has loaded the entry points, which is success here.
    const GLenum init = glewInit();
    if (init != GLEW_OK && init != GLEW_ERROR_NO_GLX_DISPLAY) {
        shared.nonPowerOfTwoTextures = true;
        if (owner_) owner_->SetWholeWindowRepaint(true);
    } else {
        // Assumed until a framebuffer proves complete: after a swap the window's back buffer need
        // not hold the previous frame, so a partial repaint could not build on it.
        if (owner_) owner_->SetWholeWindowRepaint(true);
        // The entry point is tested along with the version flags, because calling a null pointer
        // would crash.
        const bool extension = (GLEW_ARB_framebuffer_object || GLEW_VERSION_3_0) && glGenFramebuffers != nullptr;
        // The test for framebuffer_ == 0 lets a second attach keep the object it already has.
        if (limit > 4096 && extension && settings_.enable != 2 && framebuffer_ == 0) {
            // Errors left by earlier calls are read away first, so the check after
            // glGenFramebuffers speaks for that call alone.
            while (glGetError() != GL_NO_ERROR) {
            }
            GLuint names[1] = {0};
            glGenFramebuffers(1, names);
            if (glGetError() == GL_NO_ERROR && names[0] != 0) {
                framebuffer_ = names[0];
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
                glGenTextures(1, names);
                if (glGetError() != GL_NO_ERROR || names[0] == 0) {
                    DeleteFramebuffer();
                } else {
                    framebufferTexture_ = names[0];
                    glBindTexture(GL_TEXTURE_2D, framebufferTexture_);
                    const int32_t r = PrepareFramebuffer();
                    if (owner_) owner_->SetWholeWindowRepaint(r == 0);
                }
            }
        }
        // The framebuffer is still bound from the setup; outside a frame the window's own buffer
        // is the target.
        if (framebuffer_ != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    gl::GlReleaseCurrent();
}

// The drawer's context must be current. Once the fields are zero, frames are drawn straight to the
// window surface, and clearing the size makes a later framebuffer allocate its texture afresh.
void YDrawerOpenGL::DeleteFramebuffer() {
    if (framebuffer_ != 0 || framebufferTexture_ != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
        if (framebufferTexture_ != 0) glDeleteTextures(1, &framebufferTexture_);
    }
    framebuffer_ = 0;
    framebufferTexture_ = 0;
    framebufferSize_ = {};
}

// Returns 0 when there is no framebuffer, 1 when it is unchanged and still holds the last picture,
// and 2 when its texture was allocated anew and the picture is gone. After 1 and 2 it is left
// bound for drawing.
int32_t YDrawerOpenGL::PrepareFramebuffer() {
    if (framebuffer_ == 0) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Before the first frame there is no size yet: one pixel keeps the framebuffer complete.
    YPixelSize wanted{std::max(logical_.width, 1), std::max(logical_.height, 1)};
    if (!SharedOpenGL().nonPowerOfTwoTextures) wanted = {FramebufferSide(wanted.width), FramebufferSide(wanted.height)};
    // Has to come before glTexImage2D, which would discard the picture even at the same size.
    if (wanted == framebufferSize_) return 1;
    framebufferSize_ = wanted;
    glBindTexture(GL_TEXTURE_2D, framebufferTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, wanted.width, wanted.height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebufferTexture_, 0);
    const GLenum buffers[1] = {GL_COLOR_ATTACHMENT0};
    glDrawBuffers(1, buffers);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return 2;
    DeleteFramebuffer();  // abandoned for good
    return 0;
}

// Makes the context current and sets the whole fixed-function state for a frame; the context stays
// current until EndPaint releases it.
void YDrawerOpenGL::BeginPaint(YPixelSize size, double scaleX, double scaleY) {
    if (context_ == nullptr || gl::GlMakeCurrent(surface_, context_) != 0) return;
    DrainTextureReleaseQueue();
    ClearBatch();
    draws_ = 0;
    // Both remembered values are set to "unknown", so the first use in the frame issues its GL
    // call whatever state the context was left in.
    glBlendMode_ = -1;
    glTexture_ = kUnknownTexture;
    // An upload in mid-frame has to draw the held quads first, and this registration makes sure of
    // it.
    SetTextureUploadListener(&YDrawerOpenGL::BeforeTextureUpload, this);
    logical_ = size;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    // Written as a negated "less than" so that a NaN scale also counts as scaled.
    scaled_ = !(std::fabs(scaleX - 1.0) < 1e-10) || !(std::fabs(scaleY - 1.0) < 1e-10);
    // Rounded to the nearest pixel: 101 logical pixels at scale 1.25 give 126.
    device_ = {static_cast<int32_t>(std::lround(size.width * scaleX)),
               static_cast<int32_t>(std::lround(size.height * scaleY))};
    const int32_t r = PrepareFramebuffer();
    // Only an unchanged framebuffer still shows the last frame; a new one or none needs every
    // pixel painted again.
    if (owner_) owner_->SetWholeWindowRepaint(r != 1);
    clip_ = {0, 0, size.width - 1, size.height - 1};
    clipChanged_ = true;
    ApplyClip();
    // With a framebuffer the painters work at logical size and EndPaint does the scaling. Without
    // one the viewport has device size, and the logical projection below stretches the drawing to
    // it.
    const YPixelSize target = framebuffer_ != 0 ? logical_ : device_;
    glViewport(0, 0, target.width, target.height);
    glScissor(0, 0, target.width, target.height);
    // A framebuffer is not cleared, because a partial repaint builds on what it holds.
    if (framebuffer_ == 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped, so y runs downwards from the top left corner.
    glOrtho(0, size.width, size.height, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moves whole coordinates to pixel centres; SetPixel and other shapes can then name a pixel by
    // its integer position.
    glTranslatef(0.5f, 0.5f, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Only Flush switches the colour array on, and it switches it off again.
    glDisableClientState(GL_COLOR_ARRAY);
    clipChanged_ = false;
}

// Draws the held quads, copies the framebuffer to the window if there is one, lays the overlay
// over it, and presents the frame. The context is released at the end, so nothing may be drawn
// until the next BeginPaint.
void YDrawerOpenGL::EndPaint() {
    if (context_ == nullptr) return;
    // Has to run while the framebuffer is still bound, or the last quads would go to the window
    // instead.
    Flush();
    if (framebuffer_ != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The projection is still in logical units, so the larger or smaller device viewport
        // scales the copy.
        glViewport(0, 0, device_.width, device_.height);
        clip_ = {0, 0, device_.width - 1, device_.height - 1};
        clipChanged_ = true;
        ApplyClip();
        glMatrixMode(GL_MODELVIEW);
        // Drops the half-pixel shift, so the edges of the quad meet the edges of the window.
        glLoadIdentity();
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glColor4ub(255, 255, 255, 255);
        glBindTexture(GL_TEXTURE_2D, framebufferTexture_);
        const GLint filter = scaled_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // The texture can be larger than the frame: width 800 in a texture of 1024 gives u =
        // 0.78125.
        const auto u = static_cast<float>(static_cast<double>(logical_.width) / framebufferSize_.width);
        const auto v = static_cast<float>(static_cast<double>(logical_.height) / framebufferSize_.height);
        Begin(GL_QUADS);
        // Texture rows count from the bottom, so the frame's top edge lies at v and its bottom
        // edge at 0.
        glTexCoord2f(0, v);
        glVertex2i(0, 0);
        glTexCoord2f(u, v);
        glVertex2i(logical_.width, 0);
        glTexCoord2f(u, 0);
        glVertex2i(logical_.width, logical_.height);
        glTexCoord2f(0, 0);
        glVertex2i(0, logical_.height);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        // The copy called OpenGL directly, so the remembered texture and blend mode are brought
        // back in line with it.
        glTexture_ = 0;
        glBlendMode_ = -1;
    } else {
        // The overlay covers the whole window, not the painters' last clip.
        clip_ = {0, 0, logical_.width - 1, logical_.height - 1};
        clipChanged_ = true;
    }
    // The overlay covers a window with an open modal child, and an inactive one if plugin keyboard
    // input is set or the window is not excluded from the keyboard.
    if (owner_ != nullptr && ((!owner_->IsActive() && (settings_.pluginKeyboardInput || !owner_->IsKeyboardExcluded())) ||
                              owner_->HasOpenModalChild())) {
        // The framebuffer copy switched both of these off.
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        uint32_t colour = 0;
        if (YOpenGLWindowStyle* style = owner_->WindowStyle())
            style->GetScaledInstance(*owner_).GetWindowOverlayColor(colour);
        // A colour with zero alpha would change nothing, so the draw is saved.
        if ((colour >> 24) != 0) {
            YPixelRect whole{0, 0, device_.width - 1, device_.height - 1};
            FillRectangle(whole, colour, BlendMode::AlphaBlend);
            Flush();
        }
    }
    lastFrameDraws_ = draws_;
    // Taken off before the context is released: an upload outside a frame must not flush through
    // this drawer.
    SetTextureUploadListener(nullptr, nullptr);
    glFlush();
    gl::GlSwapBuffers(surface_);
    gl::GlReleaseCurrent();
}

// Drawing code calls this before it queues or draws anything, as the held quads carry no clip of
// their own.
void YDrawerOpenGL::ApplyClip() {
    if (!clipChanged_) return;
    Flush();  // the held quads keep the clip they were drawn in
    clipChanged_ = false;
    int32_t l = clip_.left, t = clip_.top, r = clip_.right, b = clip_.bottom;
    // The scissor counts pixels of the bound target. A framebuffer has logical size, so only
    // direct drawing to a scaled window converts the edges.
    if (framebuffer_ == 0 && scaled_) {
        l = static_cast<int32_t>(std::lround(l * scaleX_));
        r = static_cast<int32_t>(std::lround(r * scaleX_));
        t = static_cast<int32_t>(std::lround(t * scaleY_));
        b = static_cast<int32_t>(std::lround(b * scaleY_));
    }
    const int32_t h = framebuffer_ != 0 ? logical_.height : device_.height;
    // OpenGL measures the scissor from the bottom: rows 10 to 19 in a height of 600 start at 600 -
    // 1 - 19 = 580 and are 10 high.
    glScissor(l, h - 1 - b, r - l + 1, b - t + 1);
}

// Only notes the change. The flush and the GL call wait for the next ApplyClip, so clips that are
// set and replaced without any drawing cost nothing.
void YDrawerOpenGL::SetClipRect(const YPixelRect& rect) {
    if (rect == clip_) return;
    clip_ = rect;
    clipChanged_ = true;
}

void YDrawerOpenGL::SetPixel(const YPixelPoint& point, uint32_t colour) {
    ExceptionGuard("YDrawerOpenGL::SetPixel", [&] {
        ApplyClip();
        // The pixel's own square: a smoothed GL point of size 1 covers no whole pixel (Mesa paints
        // it onto two pixels, or onto none).
        const float x = static_cast<float>(point.x), y = static_cast<float>(point.y);
        // With the half-pixel shift of BeginPaint, x - 0.5 to x + 0.5 lands exactly on the borders
        // of pixel x.
        const float corners[8] = {x - 0.5f, y - 0.5f, x + 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, x - 0.5f, y + 0.5f};
        QueueQuad(0, nullptr, 0, BlendMode::AlphaBlend, corners, nullptr, {colour, colour, colour, colour});
    });
}

bool YDrawerOpenGL::GetScreenShot(YBitmap& target) {
    bool read = false;
    ExceptionGuard("YDrawerOpenGL::GetScreenShot", [&] {
        if (HeldQuadCount() > 0) Flush();  // inside a frame: the context is current
        // The target takes device size before the context is tried, so it may already be resized
        // when the call returns false.
        target.SetSize({device_.width, device_.height});
        if (target.Pixels() == nullptr) return;
        if (context_ == nullptr || gl::GlMakeCurrent(surface_, context_) != 0) return;
        DrainTextureReleaseQueue();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The frame last presented: the framebuffer object's texture holds it at the logical
        // size; else the window's front buffer (a pbuffer has only the one).
        if (framebuffer_ != 0 && !scaled_) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
        } else {
            if (framebuffer_ != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
            GLboolean doubleBuffered = GL_FALSE;
            glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
            if (doubleBuffered) glReadBuffer(GL_FRONT);
        }
        glReadPixels(0, 0, device_.width, device_.height, GL_BGRA, GL_UNSIGNED_BYTE, target.Pixels());
        if (framebuffer_ != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::GlReleaseCurrent();
        // The alpha read back does not describe the picture, so the image is made opaque.
        target.SetAlpha(255);
        // glReadPixels delivers the bottom row first.
        target.FlipVertical();
        // Set as the last step, so each early return above reports false.
        read = true;
    });
    return read;
}

// Texture names are shared between contexts but framebuffer objects are not. The atlas can
// therefore wait in the release queue, while the framebuffer has to be deleted here, in its own
// context and before that is destroyed. Held quads are dropped undrawn.
void YDrawerOpenGL::ReleaseContext() {
    ClearBatch();
    QueueTextureRelease(atlasTexture_);  // shared: whichever context drains next deletes it
    atlasTexture_ = 0;
    atlasPlaces_.clear();
    SetTextureUploadListener(nullptr, nullptr);
    device_ = {};
    stripCount_ = 0;
    if (context_ != nullptr && (framebuffer_ != 0 || framebufferTexture_ != 0)) {
        // If the context cannot be made current, the names are simply forgotten below.
        if (gl::GlMakeCurrent(surface_, context_) == 0) DeleteFramebuffer();
    }
    framebuffer_ = 0;
    framebufferTexture_ = 0;
    framebufferSize_ = {};
    // EGL puts off destroying a context that is still current, so it is released first.
    gl::GlReleaseCurrent();
    if (context_ != nullptr) gl::GlDestroyContext(context_);
    gl::GlReleaseWindowSurface(surface_);  // a real window's surface; the server keeps its own
    // A second call, such as the one from the destructor, then finds no context to destroy.
    context_ = nullptr;
    surface_ = nullptr;
}

// Icons, fonts, colours and metrics come from the delegate; the functions below pass through here
// and throw when none is set.
YDrawer& YDrawerOpenGL::Forward() const {
    if (!Delegate()) throw YException("The drawer has no style.", YException::kNotInitialized);
    return *Delegate();
}

YAlphaMask& YDrawerOpenGL::GetStdIcon(int32_t index) { return Forward().GetStdIcon(index); }
YBitmap& YDrawerOpenGL::GetStdBitmap(int32_t index) { return Forward().GetStdBitmap(index); }
YFont& YDrawerOpenGL::GetStdFont(int32_t index) { return Forward().GetStdFont(index); }
uint32_t YDrawerOpenGL::GetStdColor(int32_t index) { return Forward().GetStdColor(index); }
uint32_t YDrawerOpenGL::AdjustColor(uint32_t colour) { return Forward().AdjustColor(colour); }
int32_t YDrawerOpenGL::GetStdMetric(int32_t index) { return Forward().GetStdMetric(index); }
int32_t YDrawerOpenGL::ScaleX(int32_t length) { return Forward().ScaleX(length); }
int32_t YDrawerOpenGL::ScaleY(int32_t length) { return Forward().ScaleY(length); }
uint8_t YDrawerOpenGL::GetStateFlags() { return Forward().GetStateFlags(); }
void YDrawerOpenGL::SetStateFlags(uint8_t flags) { Forward().SetStateFlags(flags); }

// ---- Held-back quads ----

void YDrawerOpenGL::ClearBatch() {
    // Clearing a vector keeps its memory, so later batches reuse it without allocating.
    batchVertices_.clear();
    batchTexCoords_.clear();
    batchColours_.clear();
}

// Held quads may still refer to the texture about to change, so they are drawn with its present
// content first. The pointer is the drawer that BeginPaint registered.
void YDrawerOpenGL::BeforeTextureUpload(void* drawer) {
    auto* self = static_cast<YDrawerOpenGL*>(drawer);
    self->Flush();
    self->glTexture_ = kUnknownTexture;  // the upload binds its own texture, then none
}

// Skips the GL call when the mode is already set. Code that calls glBlendFunc itself has to reset
// glBlendMode_ to -1, or the next call here may be skipped wrongly.
void YDrawerOpenGL::UseBlendMode(BlendMode mode) {
    if (glBlendMode_ == static_cast<int32_t>(mode)) return;
    SetGLBlendMode(mode);
    glBlendMode_ = static_cast<int32_t>(mode);
}

void YDrawerOpenGL::UseTexture(uint32_t name) {
    if (glTexture_ == name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexture_ = name;
}

// Counts the draw for lastFrameDraws_; the caller ends the primitive with glEnd.
void YDrawerOpenGL::Begin(uint32_t primitive) {
    ++draws_;
    glBegin(primitive);
}

void YDrawerOpenGL::DrawArrays(uint32_t primitive, int32_t first, int32_t count) {
    ++draws_;
    glDrawArrays(primitive, first, count);
}

// Prepares for a shape drawn directly. The held quads go out first, so that the shape lands on top
// of what was painted before it.
void YDrawerOpenGL::BeginImmediate() {
    Flush();
    ApplyClip();
    UseTexture(0);
    glBlendMode_ = -1;  // the shape sets its own
}

// Gathers successive quads that share texture, filter and blend mode into one draw call. Any
// difference flushes first, which keeps the painting order. For a non-zero name, uv must point to
// eight floats; otherwise it is not read.
void YDrawerOpenGL::QueueQuad(uint32_t name, const YOpenGLTexture* texture, int32_t filter, BlendMode mode,
                              const float (&xy)[8], const float* uv, const uint32_t (&colours)[4]) {
    const bool textured = name != 0;
    // Every quad adds colours, textured or not, so this vector tells whether anything is held.
    if (!batchColours_.empty() &&
        (textured != batchTextured_ || name != batchTexture_ || filter != batchFilter_ || mode != batchMode_)) {
        Flush();
    }
    if (batchColours_.empty()) {
        batchTextured_ = textured;
        batchTexture_ = name;
        batchFilter_ = filter;
        batchMode_ = mode;
        if (textured && texture != nullptr) {
            // The filter belongs to the texture object: set now, no quad of another filter is held.
            UseTexture(name);
            texture->SetFilter(filter);
        }
    }
    batchVertices_.insert(batchVertices_.end(), std::begin(xy), std::end(xy));
    if (textured) batchTexCoords_.insert(batchTexCoords_.end(), uv, uv + 8);
    // Reorders 0xAARRGGBB into the byte order OpenGL reads: 0x80FF0000 becomes FF, 00, 00, 80.
    // Each corner has its own colour.
    for (const uint32_t c : colours) {
        batchColours_.push_back(static_cast<uint8_t>(c >> 16));
        batchColours_.push_back(static_cast<uint8_t>(c >> 8));
        batchColours_.push_back(static_cast<uint8_t>(c));
        batchColours_.push_back(static_cast<uint8_t>(c >> 24));
    }
}

// Draws the held quads in one call. State is set only here, so queued quads cost no GL calls until
// something forces them out.
void YDrawerOpenGL::Flush() {
    if (batchColours_.empty()) return;
    UseBlendMode(batchMode_);
    UseTexture(batchTexture_);
    // OpenGL reads the vectors through these pointers during the draw, so they must not be cleared
    // or grown before it.
    glVertexPointer(2, GL_FLOAT, 0, batchVertices_.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, batchColours_.data());
    if (batchTextured_) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, batchTexCoords_.data());
    }
    // Four colour bytes make one corner: three quads hold 48 bytes and give 12 vertices.
    DrawArrays(GL_QUADS, 0, static_cast<int32_t>(batchColours_.size() / 4));
    if (batchTextured_) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // With the array left on, immediate shapes would ignore the colour they set.
    glDisableClientState(GL_COLOR_ARRAY);
    ClearBatch();
}

}  // namespace veltrane::inline graphics
