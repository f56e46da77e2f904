#pragma once
// Leaves coloured splats on the floor under a moving actor for a while (zombies carry one and
// re-arm it with every bite).
//
// Contract:
// - `ResetTimer` starts a painting period of a random length drawn from `activeTimer`. A painter
//   never paints before its first period.
// - While the period's remaining time is at least 0, every draw from `intervals` seconds the
//   painter casts a ray 5 units straight down from its object against `floor` (started a hair
//   above it, so that an actor standing on the floor's top face finds it); where it meets a
//   `PaintSurface` on the hit collider's own object, it paints one brush picked at random. The
//   colour fades from `startColor` (fresh period) to `endColor` (period running out), measured
//   against `activeTimer`'s max; the splat is turned by the object's local heading (Euler y)
//   and scaled by a draw from `randomScale`; a splat that would reach into a collider of
//   `walls` is made smaller until it does not (it would otherwise show under the wall, on its
//   far side). No `walls`, no such check.
// - The brushes are shared: their colour, angle and scale are set just before each paint.
//   Empty or missing brushes never paint.
// - A steady frame allocates nothing (one reused ray-hit entry).

#include <array>
#include <vector>

#include "framework/numbers/min_max.hpp"
#include "platform/core/math.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/physics/physics.hpp"
#include "platform/presentation/paint_brush.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Game {

class Painter : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    std::vector<Platform::Ref<Platform::PaintBrush>> brush;
    Platform::LayerMask floor;
    Platform::LayerMask walls;
    Fennowcraft::MinMaxFloat intervals;
    Fennowcraft::MinMaxFloat randomScale{0.05f, 0.15f};
    Fennowcraft::MinMaxFloat activeTimer{5.0f, 8.0f};
    Platform::Color startColor{1.0f, 0.0f, 0.0f, 1.0f};
    Platform::Color endColor{1.0f, 0.0f, 0.0f, 1.0f};

    void ResetTimer();

    // Seconds until the next splat may be dropped, and left in the painting period.
    float Timer() const { return _timer; }
    float ActiveTimeRemaining() const { return _activeTimer; }

    void Update() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void PaintBelow();

    float _timer = 0.0f;
    float _activeTimer = 0.0f;
    std::array<Platform::RaycastHit, 1> _hitAlloc{};
};

}  // namespace Game
