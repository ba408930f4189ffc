#pragma once
// The OpenGL functions, through GLEW (which must come before any other OpenGL header). Included
// only by the sources of graphics/gl, so no public header pulls OpenGL in.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdint>

namespace veltrane::inline graphics {

/// glColor4ub of a colour 0xAARRGGBB.
inline void SetGLColour(uint32_t colour) {
    glColor4ub(static_cast<GLubyte>(colour >> 16), static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour),
               static_cast<GLubyte>(colour >> 24));
}

}  // namespace veltrane::inline graphics
