// The browser build's stand-in for GLEW: WebGL2 is OpenGL ES 3.0, whose entry points the page
// links directly. The renderer's sources stay those of the desktop; this header maps the few
// desktop calls ES lacks, and turns the desktop's GLSL 3.30 shaders into GLSL ES 3.00 (the same
// language for everything they use, once default precisions are given).
#pragma once

#include <GLES3/gl3.h>

#include <cstring>
#include <string>

inline void zhWebDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
#define glDrawBuffer zhWebDrawBuffer

inline void zhWebShaderSource(GLuint shader, GLsizei count, const GLchar* const* text, const GLint* length) {
    static constexpr char DESKTOP[] = "#version 330 core\n";
    static constexpr char ES[] =
        "#version 300 es\n"
        "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
        "precision highp sampler2DShadow;\n";
    if (count == 1 && length == nullptr && std::strncmp(text[0], DESKTOP, sizeof DESKTOP - 1) == 0) {
        const std::string es = ES + std::string(text[0] + sizeof DESKTOP - 1);
        const GLchar* converted = es.c_str();
        glShaderSource(shader, 1, &converted, nullptr);
        return;
    }
    glShaderSource(shader, count, text, length);
}
#define glShaderSource zhWebShaderSource
