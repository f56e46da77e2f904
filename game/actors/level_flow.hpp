#pragma once
// What the player needs of the scene's level controller: losing the level when the player dies.
// The level controller implements it; the player finds it in the scene when it dies.

namespace Game {

class ILevelFlow {
public:
    virtual void LoseLevel() = 0;

protected:
    ~ILevelFlow() = default;
};

}  // namespace Game
