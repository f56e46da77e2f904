#pragma once
// Detaches its object from its parent as soon as it is created, keeping its world placement: for
// pieces authored inside a template or a group that must move on their own in the level.

#include "platform/scene/component.hpp"

namespace Game {

class Orphan : public Platform::Component {
public:
    void Awake() override;
};

}  // namespace Game
