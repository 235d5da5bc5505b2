#pragma once
// The OpenGL functions the renderer calls: OpenGL 3.3 core through epoxy on the desktop, OpenGL
// ES 3.0 (WebGL 2) in the browser. The shaders are written once for both (see glsl_header).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace tg {

// The first lines of every shader of this context: the language version, and on GLES the
// default precision GLES fragment shaders must declare.
inline const char* glsl_header() {
#ifdef __EMSCRIPTEN__
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
    return "#version 330 core\n";
#endif
}

}  // namespace tg
