#pragma once
// YDrawerOpenGL: the drawer of a window painted through OpenGL 1.1 (immediate mode, vertex arrays
// and textures) on an EGL context that shares its textures with the process's global context, so
// one texture per image serves every window (graphics/gl/opengl_texture.h). The window system
// makes the context (CreateContext), attaches it (AttachToWindow), brackets every paint with
// BeginPaint and EndPaint and reads frames back with GetScreenShot. Coordinates are logical
// pixels; an integer coordinate addresses a pixel centre. With a framebuffer object each frame is
// drawn into its texture, kept between frames, and reaches the window as one quad; without one
// the window is cleared to opaque black at every frame. Blend modes map to OpenGL blending
// (SetGLBlendMode): only AlphaBlend, Copy, Modulate, Invert, Add and Subtract exist here.
// Drawing slots run inside the guard "YDrawerOpenGL::<operation>". The painting thread only;
// the context is current only inside a frame.
// Quads are held back: consecutive blits, alpha masks, filled rectangles, gradients and pixels of
// equal state (texture and its filter, or none; blend mode; clip) gather in one vertex array with
// a colour per vertex and reach OpenGL as one draw when the state changes, when any other shape
// is drawn, when a texture is uploaded, at a read-back and at EndPaint. Blend mode and texture
// are set only when they differ from what OpenGL has. Glyphs come from one atlas texture per
// drawer, so texts of one colour and mode draw together.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/drawer/drawer.h"
#include "graphics/gl/opengl_window.h"
#include "platform/display/window_server.h"

namespace veltrane::inline graphics {

class YOpenGLTexture;

/// The glBlendFunc of a mode: Modulate, Copy, Invert, Add and Subtract their own, every other
/// value (None and values above 26 too) alpha blending. Needs a current context.
void SetGLBlendMode(BlendMode mode);

class YDrawerOpenGL : public YDrawer {
public:
    /// No OpenGL call.
    YDrawerOpenGL();
    /// Releases the context.
    ~YDrawerOpenGL() override;

    // ---- Context and frame ----
    /// Attaches the drawer to a window's surface, making the process's display and global
    /// context on first use. False with ErrorText set ("Error creating OpenGL context. " and the
    /// EGL error's name, and so on); the drawer is then left without a context.
    bool CreateContext(const veltrane::platform::display::NativeSurface& window);
    const YString& ErrorText() const { return errorText_; }
    bool HasContext() const { return context_ != nullptr; }
    /// The OpenGL half of attaching a window: owner and settings kept; the texture limits read;
    /// the framebuffer object made when the size limit is above 4096, the driver has them and
    /// "Enable" is not 2. Leaves no context current.
    void AttachToWindow(YOpenGLWindowOwner* owner, const OpenGLSettings& settings);
    /// Detaches from the window; the framebuffer object and its texture are deleted. Harmless
    /// without a context.
    void ReleaseContext();
    /// Starts a frame of the logical size at the scale; every drawing call comes between this
    /// and EndPaint, on the same thread.
    void BeginPaint(YPixelSize size, double scaleX, double scaleY);
    /// The framebuffer's texture to the window, the overlay of an inactive window, the swap.
    void EndPaint();
    /// 0 without a framebuffer object (or when it just failed for good), 1 when its texture
    /// kept its size, 2 when the texture was made anew. Needs a current context.
    int32_t PrepareFramebuffer();
    /// The frame last presented, rows from the top, alpha 255, at the device size. Runs in the
    /// guard "YDrawerOpenGL::GetScreenShot"; false when it failed.
    bool GetScreenShot(YBitmap& target);
    /// Passes a changed clip to glScissor (drawing the held-back quads first).
    void ApplyClip();
    /// Draws the held-back quads (one draw); nothing when none are held. Needs a current context.
    void Flush();
    /// Draws of the frame so far (held-back quads count once they are drawn) and of the frame the
    /// last EndPaint ended: every glDrawArrays and glBegin, the framebuffer's quad included.
    int32_t DrawCount() const { return draws_; }
    int32_t LastFrameDrawCount() const { return lastFrameDraws_; }
    /// Quads held back now.
    int32_t HeldQuadCount() const { return static_cast<int32_t>(batchColours_.size() / 16); }

    YOpenGLWindowOwner* Owner() const { return owner_; }
    uint32_t Framebuffer() const { return framebuffer_; }
    uint32_t FramebufferTexture() const { return framebufferTexture_; }
    YPixelSize FramebufferTextureSize() const { return framebufferSize_; }
    YPixelSize LogicalSize() const { return logical_; }
    bool IsScaled() const { return scaled_; }

    // ---- The drawer ----
    int32_t GetWidth() override { return device_.width; }
    int32_t GetHeight() override { return device_.height; }
    // Forwarded to the delegate drawer; without one they throw YException ("The drawer has no
    // style.").
    YAlphaMask& GetStdIcon(int32_t index) override;
    YBitmap& GetStdBitmap(int32_t index) override;
    YFont& GetStdFont(int32_t index) override;
    uint32_t GetStdColor(int32_t index) override;
    uint32_t AdjustColor(uint32_t colour) override;
    int32_t GetStdMetric(int32_t index) override;
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    uint8_t GetStateFlags() override;
    void SetStateFlags(uint8_t flags) override;

    YPixelRect GetClipRect() override { return clip_; }
    /// Not held within the window; the same rectangle again changes nothing.
    void SetClipRect(const YPixelRect& rect) override;

    // Blits (drawer_opengl_blits.cpp): one textured primitive each, stretched, tiled and turned
    // by texture coordinates and the texture's wrap mode.
    void PatBlt(const YPixelRect& rect, const YBitmap& pattern, const YPixelRect& patternRect, uint8_t alpha,
                BlendMode mode) override;
    /// A negative source point moves the destination's corner instead; nothing is drawn when no
    /// source remains.
    void BitBlt(const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint, uint8_t alpha,
                BlendMode mode) override;
    void AlphaMask(const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint, uint32_t colour,
                   BlendMode mode) override;
    void StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    void StretchBlt(const YRectF& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    void StretchBltH(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void StretchBltV(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void RotatedBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, float angle,
                    uint8_t alpha, BlendMode mode) override;
    void StretchBltArc(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, double startAngle,
                       double endAngle, uint8_t alpha, BlendMode mode) override;

    // Text, lines, rectangles and polygons (drawer_opengl_shapes.cpp); round rectangles and
    // circles (drawer_opengl_round.cpp); thick polylines and graphs (drawer_opengl_polylines.cpp).
    // A line strip (LineTo, LineToF with a point) stays open until LineToF() ends it, and no other
    // drawing may come in between. Pen widths below 1 draw as 1.
    void AlignedTextOut(YFont& font, const YPixelRect& rect, const YString& text, uint8_t flags, uint32_t colour,
                        BlendMode mode) override;
    void LineTo(YPixelPoint point, const LinePaint& paint) override;
    void Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) override;
    void LineToF(YPointF point, const LinePaint& paint) override;
    void LineToF(YPointF from, YPointF to, const LinePaint& paint) override;
    void LineToF() override;
    void Rectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) override;
    void FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) override;
    void FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode mode) override;
    void RoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillRoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) override;
    void Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillTriangle(const YPixelPoint& a, const YPixelPoint& b, const YPixelPoint& c, uint32_t colour,
                      BlendMode mode) override;
    void PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void PolyLineF(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode mode,
                     const YPixelPoint& offset) override;
    void FillPolygon(const SmallArray16& points, uint32_t colour, BlendMode mode, const YPixelPoint& offset) override;
    void PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours, BlendMode mode,
                              const YPixelPoint& offset) override;
    void PaintHorizontalIntervalGraph(SmallArray16& upper, const SmallArray16& lower, uint32_t colour, BlendMode mode,
                                      const YPixelPoint& offset) override;
    /// Blends the colour into the pixel (unlike the software drawer, which stores it).
    void SetPixel(const YPixelPoint& point, uint32_t colour) override;

    /// Points of the open line strip.
    int32_t StripPointCount() const { return stripCount_; }
    /// The filled-corner and disc masks of radius 1 to 64, made on first use (empty before).
    const YAlphaMask& CornerMask(int32_t radius) const { return cornerMasks_[radius - 1]; }
    const YAlphaMask& CircleMask(int32_t radius) const { return circleMasks_[radius - 1]; }
    /// The scratch arrays as the last shape left them: vertex pairs, R, G, B, A per vertex, and
    /// the normals of the last polyline (pairs of doubles).
    const std::vector<float>& Vertices() const { return vertices_; }
    const std::vector<uint8_t>& VertexColours() const { return colours_; }
    const std::vector<double>& Normals() const { return normals_; }
    /// The quarter circles of arcs and circles have at most this many points each.
    static constexpr int32_t kMaxArcPoints = 4096;

private:
    YDrawer& Forward() const;
    /// The texture rectangle `texture` (image pixels) of the descriptor over the destination.
    void PaintGLTexture(const YPixelRect& rect, const YPixelRect& texture, const YOpenGLTexture* descriptor,
                        BlendMode mode);
    void PaintGLTexture(const YRectF& rect, const YPixelRect& texture, const YOpenGLTexture* descriptor, BlendMode mode);
    /// One textured quad at the corners given (already widened by half a pixel).
    void PaintTexturedQuad(const YRectF& quad, const YPixelRect& texture, const YOpenGLTexture& descriptor, BlendMode mode,
                           bool magnifiedBoth, bool oneToOne);
    /// The source's repeating texture with the texel rectangle over the destination (PatBlt and
    /// the one-axis stretches).
    void RepeatedBlt(const YPixelRect& rect, const YPixelRect& texels, const YBitmap& source, const YPixelRect& sourceRect,
                     uint8_t alpha, BlendMode mode);
    /// A point of the open line strip, opening it with the paint's colour, mode and width.
    template <class Emit>
    void StripPoint(const LinePaint& paint, Emit&& vertex);
    /// One segment in the paint.
    template <class Emit>
    void Segment(const LinePaint& paint, Emit&& vertices);
    /// Appends a vertex to vertices_.
    void PushVertex(double x, double y) {
        vertices_.push_back(static_cast<float>(x));
        vertices_.push_back(static_cast<float>(y));
    }
    void DeleteFramebuffer();
    void ClearBatch();
    /// Holds back one quad: corners (x, y) in drawing order, texture coordinates (ignored for a
    /// plain quad, texture name 0) and a colour 0xAARRGGBB per corner. A different texture,
    /// filter or mode draws what is held first. The filter is set on `texture` when given.
    void QueueQuad(uint32_t name, const YOpenGLTexture* texture, int32_t filter, BlendMode mode, const float (&xy)[8],
                   const float* uv, const uint32_t (&colours)[4]);
    /// Before a shape drawn on its own: the held quads drawn, the clip applied, no texture bound,
    /// the blend mode left to the shape (forgotten here).
    void BeginImmediate();
    /// glBegin and glDrawArrays, counted.
    void Begin(uint32_t primitive);
    void DrawArrays(uint32_t primitive, int32_t first, int32_t count);
    /// Sets the blend mode / binds the texture when OpenGL has another.
    void UseBlendMode(BlendMode mode);
    void UseTexture(uint32_t name);
    /// A glyph's mask through the drawer's glyph atlas (one texture for all text, so a text is one
    /// draw); false when the mask does not fit it (the caller draws the mask on its own).
    bool GlyphFromAtlas(const YPixelRect& rect, const YAlphaMask& mask, uint32_t colour, BlendMode mode);
    /// Called before any texture upload while this drawer paints.
    static void BeforeTextureUpload(void* drawer);
    /// The quarter-circle table for `count` points of radius `radius` into the arc arrays:
    /// plain, A = r sin, B = r cos; offset form, A = r - r cos, B = r - r sin.
    void MakeQuarterArc(double radius, int32_t count, bool offsetForm);
    /// One unit normal per point (bisectors at the joints), times `length`, into normals_.
    void ComputePolylineNormals(const SmallArray16& points, double length);
    /// The n points of a strip of `points` plus the offset into vertices_ (as floats).
    void VerticesOf(const SmallArray16& points, const YPixelPoint& offset);
    /// A strip of 2n vertices in `array` coloured per vertex from colours_.
    void DrawColouredStrip(const std::vector<float>& array, int32_t count);

    // Window and context.
    void* surface_ = nullptr;  // the window's EGL surface: the headless server's, or made for a real window
    void* context_ = nullptr;
    YPixelSize device_;
    YPixelSize logical_;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    bool scaled_ = false;
    YOpenGLWindowOwner* owner_ = nullptr;
    OpenGLSettings settings_;
    YPixelRect clip_{0, 0, -1, -1};
    bool clipChanged_ = false;
    int32_t stripCount_ = 0;
    uint32_t framebuffer_ = 0;
    uint32_t framebufferTexture_ = 0;
    YPixelSize framebufferSize_;
    YString errorText_;
    // Scratch that persists between calls and only grows.
    std::vector<double> arcA_;
    std::vector<double> arcB_;
    std::vector<double> normals_;
    std::vector<float> vertices_;
    std::vector<float> vertices2_;
    std::vector<uint8_t> colours_;
    // The held-back quads: 8 floats of corners, 8 of texture coordinates (textured only) and 16
    // colour bytes each, and the state they share.
    std::vector<float> batchVertices_;
    std::vector<float> batchTexCoords_;
    std::vector<uint8_t> batchColours_;
    bool batchTextured_ = false;
    uint32_t batchTexture_ = 0;
    int32_t batchFilter_ = 0;
    BlendMode batchMode_ = BlendMode::AlphaBlend;
    // What OpenGL has: -1 / kUnknownTexture when not known (a shape set its own, an upload bound).
    static constexpr uint32_t kUnknownTexture = 0xFFFFFFFFu;
    int32_t glBlendMode_ = -1;
    uint32_t glTexture_ = kUnknownTexture;
    uint32_t quadColour_ = 0xFFFFFFFFu;  // the colour the next blit's quad takes
    // The glyph atlas: an alpha texture of kAtlasSide squared, filled in shelves; a glyph's place
    // is kept by its mask's texture descriptor with the upload serial it was copied at.
    static constexpr int32_t kAtlasSide = 512;
    struct AtlasPlace {
        uint64_t serial;
        int32_t x, y;
    };
    uint32_t atlasTexture_ = 0;
    int32_t atlasX_ = 0, atlasY_ = 0, atlasShelf_ = 0;
    std::unordered_map<const void*, AtlasPlace> atlasPlaces_;
    int32_t draws_ = 0;
    int32_t lastFrameDraws_ = 0;
    std::array<YAlphaMask, 64> cornerMasks_;
    std::array<YAlphaMask, 64> circleMasks_;
};

}  // namespace veltrane::inline graphics
