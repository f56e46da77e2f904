#pragma once
// Scene content that reacts to the level being cleared: when the level controller raises
// `LevelCleared`, after `delay` seconds, every wall of `wallsToBreak` breaks (`Die`), the objects
// of `objectsToShow` are activated and those of `objectsToHide` deactivated. Levels use it to
// open shortcuts once enough enemies have fallen. Without a level controller it does nothing.
//
//   {"type": "LevelClearedActions", "wallsToBreak": [{"path": "Shortcut", "component": "BreakableWall"}]}

#include <vector>

#include "game/props/breakable_wall.hpp"
#include "platform/core/event.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class LevelController;

class LevelClearedActions : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    std::vector<Platform::Ref<BreakableWall>> wallsToBreak;
    std::vector<Platform::Ref<Platform::GameObject>> objectsToShow;
    std::vector<Platform::Ref<Platform::GameObject>> objectsToHide;
    float delay = 0.0f;

    // Whether the actions ran.
    bool HasRun() const { return _ran; }

    void Start() override;
    void OnDestroy() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    Platform::Sequence Run();
    void Act();

    Platform::Ref<LevelController> _level;
    Platform::EventToken _token;
    bool _ran = false;
};

}  // namespace Game
