// What a context says of itself, read the same way on the desktop and in the browser.
#include <GL/glew.h>

#include "platform/render/gl_loader.hpp"

namespace Platform {

namespace {

std::string GlString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

GlInfo CurrentGlInfo() {
    GlInfo info;
    info.version = GlString(GL_VERSION);
    info.renderer = GlString(GL_RENDERER);
    info.vendor = GlString(GL_VENDOR);
    glGetIntegerv(GL_MAJOR_VERSION, &info.major);
    glGetIntegerv(GL_MINOR_VERSION, &info.minor);
    return info;
}

}  // namespace Platform
