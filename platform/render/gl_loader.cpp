#include "platform/render/gl_loader.hpp"

#include <GL/glew.h>

#include "platform/render/render_error.hpp"

namespace Platform {

GlInfo LoadGlFunctions() {
    // Core profiles hide the extension string GLEW probes by default.
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // Without an X display (EGL contexts) GLEW loads every GL entry point and then fails only on
    // the GLX extensions, which we do not use.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        throw RenderError(std::string("cannot load OpenGL functions: ") +
                          reinterpret_cast<const char*>(glewGetErrorString(status)));
    }
    while (glGetError() != GL_NO_ERROR) {
        // glewInit's probing leaves GL_INVALID_ENUM behind on core profiles.
    }
    const GlInfo info = CurrentGlInfo();
    if (info.major < 3 || (info.major == 3 && info.minor < 3) || glGenVertexArrays == nullptr ||
        glVertexAttribDivisor == nullptr || glDrawArraysInstanced == nullptr) {
        throw RenderError("OpenGL 3.3 core is required, the context offers \"" + info.version + "\" (" +
                          info.renderer + ")");
    }
    return info;
}

}  // namespace Platform
