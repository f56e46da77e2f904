#include "platform/render/gl_loader.hpp"

namespace Platform {

// The page links WebGL2's entry points directly and its window asks for WebGL2 only, so there
// is nothing to load: a context that exists is OpenGL ES 3.0, all the renderer needs.
GlInfo LoadGlFunctions() { return CurrentGlInfo(); }

}  // namespace Platform
