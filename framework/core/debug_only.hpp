#pragma once
// Marks debug-only content: when its object is created it writes one informational line
// straight to the platform log (not filtered by the developer log), so that debug content left
// in a build shows up:
//   "[Debug Only] object '<name>' is present and enabled in this build."

#include <string>

#include "platform/scene/component.hpp"

namespace Fennowcraft {

class DebugOnly : public Platform::Component {
public:
    void Awake() override;

    static std::string Message(const std::string& objectName);
};

}  // namespace Fennowcraft
