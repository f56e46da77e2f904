#pragma once
// Detaches its object from its parent on its first frame (before its first update), keeping its
// world placement. Unlike `Orphan`, the object stays under its parent through creation, so
// everything woken with it still sees the authored hierarchy.

#include "platform/scene/component.hpp"

namespace Game {

class Unparent : public Platform::Component {
public:
    void Start() override;
};

}  // namespace Game
