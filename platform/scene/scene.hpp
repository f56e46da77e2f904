#pragma once
// A loaded scene as game code sees it.

#include <string>

namespace Platform {

struct Scene {
    // Position in the build list, or -1 for a scene loaded by file name only.
    int buildIndex = -1;
    std::string name;
    // Distinguishes loads: every load (also of the same scene again) gets a new handle.
    int handle = 0;

    bool IsValid() const { return handle != 0; }
    friend bool operator==(const Scene&, const Scene&) = default;
};

}  // namespace Platform
