#include "game/props/painter.hpp"

#include "game/props/ground_reach.hpp"
#include "platform/core/random.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/collider.hpp"
#include "platform/presentation/paint_surface.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Painter, "Painter")

namespace Game {

using namespace Platform;

namespace {
constexpr float RAY_LENGTH = 5.0f;
// An actor stands exactly on the floor's top face, and a ray starting on a surface does not
// report it: the ray starts this little above the object and reaches as much further, so it
// covers the same 5 units below the object.
constexpr float RAY_LIFT = 0.05f;
}  // namespace

void Painter::ResetTimer() {
    _activeTimer = activeTimer.GetRandom();
    SetUpdateIdle(false);
}

// Outside a period, with no interval left to wait, a frame changes nothing that matters: both
// times only fall (the game's time never runs backwards), so the painter stays silent until the
// next `ResetTimer`, which finds the interval over just as it would have. It sleeps till then:
// most of a horde is not biting, and a painter per zombie would otherwise run every frame.
void Painter::Update() {
    const float dt = Time::deltaTime();
    _activeTimer -= dt;
    if (_activeTimer < 0.0f || _timer > 0.0f) {
        _timer -= dt;
        if (_activeTimer < 0.0f && _timer <= 0.0f) SetUpdateIdle(true);
        return;
    }
    _timer = intervals.GetRandom();
    PaintBelow();
}

void Painter::PaintBelow() {
    const Vector3 origin = transform().position() + Math::UP * RAY_LIFT;
    const int hits = Physics::RaycastNonAlloc(origin, Math::DOWN, _hitAlloc, RAY_LENGTH + RAY_LIFT, floor);
    if (hits == 0 || _hitAlloc[0].collider == nullptr) return;
    PaintSurface* surface = _hitAlloc[0].collider->gameObject().GetComponent<PaintSurface>();
    if (surface == nullptr || brush.empty()) return;

    const int index = Random::Range(0, static_cast<int>(brush.size()));
    PaintBrush* chosen = brush[static_cast<std::size_t>(index)].Get();
    if (chosen == nullptr) return;

    // A period without length (activeTimer's max 0 or less) paints in the end colour.
    const float longest = activeTimer.max;
    const float t = longest > 0.0f ? Math::Clamp01(_activeTimer / longest) : 0.0f;
    chosen->color = Math::Lerp(endColor, startColor, t);
    chosen->angle = transform().localEulerAngles().y;
    chosen->scale = randomScale.GetRandom();
    const float radius = chosen->Diameter() * 0.5f;
    const float reach = GroundReach(_hitAlloc[0].point, radius, walls);
    if (reach < radius) {
        if (reach <= 0.0f) return;
        chosen->scale *= reach / radius;
    }
    surface->Paint(*chosen, _hitAlloc[0].point, _hitAlloc[0].normal);
}

void Painter::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("brush", brush);
    visitor.Field("floor", floor);
    visitor.Field("walls", walls);
    visitor.Field("intervals", intervals);
    visitor.Field("randomScale", randomScale);
    visitor.Field("activeTimer", activeTimer);
    visitor.Field("startColor", startColor);
    visitor.Field("endColor", endColor);
}

}  // namespace Game
