#pragma once

/// The OpenGL texture cache's descriptor for one image, kept and owned by the image. Only its
/// destruction matters to the image; the texture cache gives the rest.
class YOpenGLTexture {
public:
    YOpenGLTexture() = default;
    YOpenGLTexture(const YOpenGLTexture&) = delete;
    YOpenGLTexture& operator=(const YOpenGLTexture&) = delete;
    virtual ~YOpenGLTexture() = default;
};
