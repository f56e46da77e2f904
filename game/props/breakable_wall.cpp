/*
 * Swaps an intact wall for its fractured model and switches the parts off when it breaks. Breaking
 * arrives by two routes: Die, which does the full clean-up and sets off the model, or the model's
 * own event, which reaches HandleExploded alone. Start subscribes to that event and OnDestroy must
 * undo it.
 */
#include "game/props/breakable_wall.hpp"

#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::BreakableWall, "BreakableWall")

namespace Game {

using namespace Platform;

void BreakableWall::RegisterDamagePoint(GameObject& damagePoint) { damagePoints.emplace_back(damagePoint); }

void BreakableWall::Start() {
    if (MeshRenderer* intact = renderer.Get()) {
        // On the wall's own object just the component goes off, since deactivating the object
        // would take the wall and its other components with it.
        if (&intact->gameObject() == &gameObject()) {
            intact->SetEnabled(false);
        } else {
            intact->gameObject().SetActive(false);
        }
    }
    if (FracturedModel* model = fracturedObject.Get()) {
        // Remembers the model actually subscribed to, so OnDestroy removes the handler from that
        // one even if `fracturedObject` has changed since.
        _subscribed = Ref<FracturedModel>(model);
        _explodedToken = model->Exploded.Add([this] { HandleExploded(); });
    }
}

void BreakableWall::OnDestroy() {
    // The handler captures a raw `this`, so it must be gone before the wall is.
    if (FracturedModel* model = _subscribed.Get()) model->Exploded.Remove(_explodedToken);
    _subscribed.Reset();
    _explodedToken = {};
}

void BreakableWall::HandleExploded() {
    if (Collider* solid = collider.Get()) solid->SetEnabled(false);
    if (ParticleEffect* particles = destroyedParticles.Get()) particles->Play();
}

void BreakableWall::Die() {
    for (const Ref<GameObject>& point : damagePoints) {
        if (GameObject* object = point.Get()) object->SetActive(false);
    }
    if (ParticleEffect* particles = destroyedParticles.Get()) particles->Play();
    if (FracturedModel* model = fracturedObject.Get()) model->Explode(transform().position(), explosionForce);
    // HandleExploded has normally done this during Explode; the repeat covers a wall with no
    // model.
    if (Collider* solid = collider.Get()) solid->SetEnabled(false);
    if (MeshRenderer* intact = renderer.Get()) intact->SetEnabled(false);
    for (const Ref<MeshRenderer>& decal : damageRenderers) {
        if (MeshRenderer* look = decal.Get()) look->gameObject().SetActive(false);
    }
}

void BreakableWall::EnableSceneObject() {
    // Changes the object's active state and not the component's enabled flag, which is separate.
    if (MeshRenderer* intact = renderer.Get()) intact->gameObject().SetActive(true);
}

void BreakableWall::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("destroyedParticles", destroyedParticles);
    visitor.Field("fracturedObject", fracturedObject);
    visitor.Field("explosionForce", explosionForce);
    visitor.Field("collider", collider);
    visitor.Field("renderer", renderer);
    visitor.Field("damageRenderers", damageRenderers);
    visitor.Field("damagePoints", damagePoints);
}

}  // namespace Game
