#include "platform/render/gl_loader.hpp"

#include <GL/glew.h>

namespace Platform {

namespace {

std::string GlString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

// The page links WebGL2's entry points directly and its window asks for WebGL2 only, so there
// is nothing to load: a context that exists is OpenGL ES 3.0, all the renderer needs.
GlInfo LoadGlFunctions() {
    GlInfo info;
    info.version = GlString(GL_VERSION);
    info.renderer = GlString(GL_RENDERER);
    info.vendor = GlString(GL_VENDOR);
    glGetIntegerv(GL_MAJOR_VERSION, &info.major);
    glGetIntegerv(GL_MINOR_VERSION, &info.minor);
    return info;
}

}  // namespace Platform
