#pragma once
// Loads the GL entry points for the context current on this thread and checks that it offers
// OpenGL 3.3 core. Call once after making a context current (the window does), before creating
// a Renderer. Throws RenderError naming what is missing.

#include <string>

namespace Platform {

struct GlInfo {
    std::string version;
    std::string renderer;
    std::string vendor;
    int major = 0;
    int minor = 0;
};

GlInfo LoadGlFunctions();
// What the context current on this thread reports of itself (its entry points loaded).
GlInfo CurrentGlInfo();

}  // namespace Platform
