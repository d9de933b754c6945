#pragma once
// OpenGL 3.3 core entry points. Linux's libGL exports every core function, so they are
// declared and linked directly rather than fetched through a loader.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
