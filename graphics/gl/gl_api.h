#pragma once
// The OpenGL functions, through GLEW (which must come before any other OpenGL header). Included
// only by the sources of graphics/gl, so no public header pulls OpenGL in.
#include <GL/glew.h>
#include <GL/glu.h>
