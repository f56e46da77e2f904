#pragma once
// The error the renderer and the window raise when the graphics system cannot do what was
// asked: no GL context or too old a GL, a shader that does not compile, an unwritable image file.

#include <stdexcept>
#include <string>

namespace Platform {

class RenderError : public std::runtime_error {
public:
    explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Platform
