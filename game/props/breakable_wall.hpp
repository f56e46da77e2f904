#pragma once
// A wall the horde can smash, shown by a pre-fractured model.
//
// Contract:
// - First frame: the intact wall's own `renderer` is hidden (the component if it sits on the
//   wall's object, else the renderer's object), so the fractured model alone draws the wall; the
//   wall subscribes to the model's exploded notification, which switches `collider` off and
//   plays `destroyedParticles`.
// - `Die` breaks the wall, in this order: every registered damage point's object is
//   deactivated; the particles play; the model explodes at the wall's position with
//   `explosionForce` (the notification above runs inside, the first time); `collider` and
//   `renderer` are disabled; every damage decal's object is deactivated. Calling it again
//   repeats the switching off; the model explodes only once.
// - When the model explodes by itself (a body struck it), only the notification runs: the
//   damage points and decals stay.
// - Every reference may be absent; a step that needs an absent one is skipped.
// - Nothing in the game calls `Die` or `EnableSceneObject` itself: they are entry points for
//   scene content (see LevelClearedActions).

#include <vector>

#include "platform/core/event.hpp"
#include "platform/fracture/fractured_model.hpp"
#include "platform/physics/collider.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/component.hpp"

namespace Game {

class BreakableWall : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::ParticleEffect> destroyedParticles;
    Platform::Ref<Platform::FracturedModel> fracturedObject;
    float explosionForce = 20.0f;
    Platform::Ref<Platform::Collider> collider;
    Platform::Ref<Platform::MeshRenderer> renderer;
    // Damage decals on the wall.
    std::vector<Platform::Ref<Platform::MeshRenderer>> damageRenderers;
    // The registered damage points (they register themselves on their first frame).
    std::vector<Platform::Ref<Platform::GameObject>> damagePoints;

    // Appends `damagePoint` (no duplicate check).
    void RegisterDamagePoint(Platform::GameObject& damagePoint);
    void Die();
    // Activates the intact renderer's object, if there is a renderer.
    void EnableSceneObject();

    void Start() override;
    void OnDestroy() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void HandleExploded();

    Platform::Ref<Platform::FracturedModel> _subscribed;
    Platform::EventToken _explodedToken;
};

}  // namespace Game
