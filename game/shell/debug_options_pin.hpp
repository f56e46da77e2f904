#pragma once
// Names debug options to pin on screen, for a debug panel that reads it: a scene component with
// data only. Nothing in the game reads it.

#include <string>
#include <vector>

#include "platform/scene/component.hpp"

namespace Game {

class DebugOptionsPin : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    // Names of the options to pin (see DebugOptions::Options()).
    std::vector<std::string> optionsToPin;
    // Seconds a panel waits before pinning. Fixed: not a stored field, data files cannot set it.
    float delayTime = 1.0f;

    void VisitFields(Platform::FieldVisitor& visitor) override;
};

}  // namespace Game
