/*
 * Checks the camera rig through its public results: the focus it follows and the Camera it builds
 * for a given aspect ratio. SnapTo places the focus at once and Update eases it toward a target;
 * CameraFor then turns focus and settings into a position, direction and field of view. The
 * optional ground area shifts the point the view looks at, which ViewFocusFor reports, and leaves
 * the focus alone. Projection checks go both ways, from world to screen and from screen back to
 * the plane y = 0.
 */
#include "platform/render/camera_rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

namespace Platform {
namespace {

constexpr Vector2 PORTRAIT{540.0f, 960.0f};

// The tangent of half the vertical angle times the aspect is the tangent of half the horizontal
// one: 90 degrees tall at aspect 0.5625 gives 2 * atan(0.5625), about 58.7 degrees wide.
float HorizontalFov(const Camera& camera) {
    return 2.0f * std::atan(std::tan(camera.verticalFovDegrees * 0.5f * Math::DEG_TO_RAD) * camera.aspect) *
           Math::RAD_TO_DEG;
}

TEST(CameraRig, LooksAtItsFocusFromTheSetAngleAndDistance) {
    // At 90 degrees the camera looks straight down, parallel to world up, where a cross product
    // with up would vanish; the NaN check below covers that case.
    for (const float pitch : {30.0f, 55.0f, 90.0f}) {
        for (const float yaw : {0.0f, 45.0f, -120.0f}) {
            CameraRigSettings settings;
            settings.pitchDegrees = pitch;
            settings.yawDegrees = yaw;
            settings.distance = 12.0f;
            CameraRig rig(settings);
            const Vector3 target(3.0f, 0.0f, -7.0f);
            rig.SnapTo(target);
            const Camera camera = rig.CameraFor(PORTRAIT.x / PORTRAIT.y);
            EXPECT_NEAR(glm::distance(camera.position, target), 12.0f, 1e-4f);
            // For a unit direction, -y is the sine of the angle below the horizon.
            const float below = std::asin(-camera.forward.y) * Math::RAD_TO_DEG;
            EXPECT_NEAR(below, pitch, 1e-3f) << "pitch " << pitch;
            EXPECT_NEAR(glm::length(camera.forward), 1.0f, 1e-5f);
            const auto centre = camera.WorldToScreen(target, PORTRAIT);
            ASSERT_TRUE(centre.has_value());
            EXPECT_NEAR(centre->x, PORTRAIT.x * 0.5f, 0.05f) << "pitch " << pitch << " yaw " << yaw;
            EXPECT_NEAR(centre->y, PORTRAIT.y * 0.5f, 0.05f) << "pitch " << pitch << " yaw " << yaw;
            EXPECT_FALSE(std::isnan(camera.Right().x) || std::isnan(camera.Up().y));
        }
    }
}

TEST(CameraRig, ScreenShowsTheLeftHandedWorldUnmirrored) {
    CameraRig rig;  // yaw 0: looking along +z, tilted down
    rig.SnapTo(Vector3(0.0f));
    const Camera camera = rig.CameraFor(PORTRAIT.x / PORTRAIT.y);
    const Vector2 centre = *camera.WorldToScreen(Vector3(0.0f), PORTRAIT);
    const Vector2 right = *camera.WorldToScreen(Vector3(1.0f, 0.0f, 0.0f), PORTRAIT);
    const Vector2 ahead = *camera.WorldToScreen(Vector3(0.0f, 0.0f, 1.0f), PORTRAIT);
    const Vector2 above = *camera.WorldToScreen(Vector3(0.0f, 1.0f, 0.0f), PORTRAIT);
    EXPECT_GT(right.x, centre.x + 5.0f);
    EXPECT_NEAR(right.y, centre.y, 1.0f);
    EXPECT_GT(ahead.y, centre.y + 5.0f);  // screen y grows upward
    EXPECT_GT(above.y, centre.y + 5.0f);
    // One unit behind the camera, where dividing by depth could otherwise still give a screen
    // position.
    EXPECT_FALSE(camera.WorldToScreen(camera.position - camera.forward, PORTRAIT).has_value());
}

TEST(CameraRig, ScreenPointsMapBackToTheGround) {
    CameraRig rig;
    rig.SnapTo(Vector3(4.0f, 0.0f, 2.0f));
    const Camera camera = rig.CameraFor(PORTRAIT.x / PORTRAIT.y);
    for (const Vector3 ground : {Vector3(4, 0, 2), Vector3(6, 0, 5), Vector3(1, 0, -1)}) {
        const auto screen = camera.WorldToScreen(ground, PORTRAIT);
        ASSERT_TRUE(screen.has_value());
        const auto back = camera.ScreenPointToGround(*screen, PORTRAIT);
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(glm::distance(*back, ground), 0.0f, 1e-3f);
    }
    // A ray toward the sky never meets the ground.
    Camera level = camera;
    // Looking level, a pixel near the top edge sends its ray upward from above the ground.
    level.forward = Math::FORWARD;
    EXPECT_FALSE(level.ScreenPointToGround(Vector2(270, 959), PORTRAIT).has_value());
}

TEST(CameraRig, SmoothingIsExponentialConvergesAndNeverOvershoots) {
    CameraRigSettings settings;
    settings.followSharpness = 6.0f;
    CameraRig rig(settings);
    rig.SnapTo(Vector3(0.0f));
    const Vector3 target(10.0f, 0.0f, 0.0f);
    rig.Update(target, 0.1f);
    // The remaining gap shrinks by exp(-sharpness * dt): exp(-0.6) is about 0.549, so the focus
    // has covered about 4.51 of 10.
    EXPECT_NEAR(rig.focus().x, 10.0f * (1.0f - std::exp(-0.6f)), 1e-4f);
    float previousGap = 10.0f;
    for (int frame = 0; frame < 180; ++frame) {
        rig.Update(target, 1.0f / 60.0f);
        const float gap = target.x - rig.focus().x;
        EXPECT_GE(gap, 0.0f);
        EXPECT_LE(gap, previousGap);
        previousGap = gap;
    }
    EXPECT_LT(previousGap, 1e-3f);
}

TEST(CameraRig, SmoothingDoesNotDependOnTheFrameRate) {
    CameraRig fast;
    CameraRig slow;
    const Vector3 target(-3.0f, 0.0f, 8.0f);
    // Both rigs run for one second. Decay factors multiply, so 60 small steps and 15 larger ones
    // leave the same gap.
    for (int i = 0; i < 60; ++i) fast.Update(target, 1.0f / 60.0f);
    for (int i = 0; i < 15; ++i) slow.Update(target, 1.0f / 15.0f);
    EXPECT_NEAR(glm::distance(fast.focus(), slow.focus()), 0.0f, 1e-4f);
}

TEST(CameraRig, RigidFollowAndBadTimesteps) {
    CameraRigSettings settings;
    // Zero sharpness means no smoothing: the exponential formula alone would give 1 - exp(0) = 0
    // and never move.
    settings.followSharpness = 0.0f;
    CameraRig rigid(settings);
    rigid.Update(Vector3(5, 0, 5), 0.016f);
    EXPECT_EQ(rigid.focus(), Vector3(5, 0, 5));

    CameraRig smooth;
    // A negative step put into the formula would push the focus away from the target, so it must
    // leave the focus where it is.
    smooth.Update(Vector3(5, 0, 5), -1.0f);
    EXPECT_EQ(smooth.focus(), Vector3(0.0f));
    smooth.Update(Vector3(5, 0, 5), 1e6f);
    EXPECT_NEAR(glm::distance(smooth.focus(), Vector3(5, 0, 5)), 0.0f, 1e-4f);
}

TEST(CameraRig, NarrowScreensWidenTheViewAndWideScreensKeepIt) {
    CameraRigSettings settings;
    settings.verticalFovDegrees = 38.0f;
    settings.minHorizontalFovDegrees = 30.0f;
    settings.maxVerticalFovDegrees = 75.0f;
    CameraRig rig(settings);

    // 38 degrees at 16:9 is about 63 wide, above the minimum of 30, so the vertical angle stays.
    const Camera wide = rig.CameraFor(16.0f / 9.0f);
    EXPECT_FLOAT_EQ(wide.verticalFovDegrees, 38.0f);
    EXPECT_FLOAT_EQ(wide.aspect, 16.0f / 9.0f);

    // At 0.5625 the same 38 would be about 22 wide; reaching 30 takes a vertical angle of about
    // 51.
    const Camera portrait = rig.CameraFor(540.0f / 960.0f);
    EXPECT_GT(portrait.verticalFovDegrees, 38.0f);
    EXPECT_NEAR(HorizontalFov(portrait), 30.0f, 1e-3f);

    // Here 30 wide would need about 159 tall, so the 75 degree cap wins over the minimum width.
    const Camera sliver = rig.CameraFor(0.05f);
    EXPECT_FLOAT_EQ(sliver.verticalFovDegrees, 75.0f);

    // A degenerate size (minimised window) still gives a usable camera.
    const Camera none = rig.CameraFor(0.0f);
    EXPECT_GT(none.aspect, 0.0f);
    EXPECT_FALSE(std::isnan(none.Projection()[0][0]));
}

TEST(CameraRig, OutOfRangeSettingsAreClamped) {
    CameraRigSettings settings;
    settings.pitchDegrees = 140.0f;
    settings.distance = -4.0f;
    settings.nearPlane = 0.0f;
    settings.farPlane = -1.0f;
    const CameraRig rig(settings);
    EXPECT_FLOAT_EQ(rig.settings().pitchDegrees, 90.0f);
    EXPECT_GT(rig.settings().distance, 0.0f);
    EXPECT_GT(rig.settings().nearPlane, 0.0f);
    EXPECT_GT(rig.settings().farPlane, rig.settings().nearPlane);
}

// The ground a camera sees: its screen corners cast onto y = 0, as an x/z rectangle.
GroundArea Seen(const Camera& camera) {
    // Starts inside out so the first corner sets both ends; the rectangle's y holds world z.
    GroundArea seen{Vector2(1e9f), Vector2(-1e9f)};
    for (const Vector2 corner :
         {Vector2(0.0f), Vector2(PORTRAIT.x, 0.0f), Vector2(0.0f, PORTRAIT.y), PORTRAIT}) {
        const std::optional<Vector3> p = camera.ScreenPointToGround(corner, PORTRAIT);
        // A corner that sees sky has no ground point, so the result is made huge and the bounds
        // checks on it fail.
        if (!p) return {Vector2(-1e9f), Vector2(1e9f)};
        seen.min = glm::min(seen.min, Vector2(p->x, p->z));
        seen.max = glm::max(seen.max, Vector2(p->x, p->z));
    }
    return seen;
}

TEST(CameraRig, BoundsKeepTheViewOnTheGroundWhereverTheFocusGoes) {
    CameraRigSettings settings;  // the levels' rig: pitch 56, distance 21, portrait
    settings.pitchDegrees = 56.0f;
    settings.distance = 21.0f;
    const GroundArea level{{-19.0f, -12.0f}, {19.0f, 66.0f}};
    settings.ground = GroundArea{level.max, level.min};  // corners in either order
    CameraRig rig(settings);
    const float aspect = PORTRAIT.x / PORTRAIT.y;
    for (const Vector3 target : {Vector3(0, 0, 0), Vector3(15, 0, 60), Vector3(-16, 0, -11),
                                 Vector3(40, 0, 90), Vector3(-3, 0, 30)}) {
        rig.SnapTo(target);
        const GroundArea seen = Seen(rig.CameraFor(aspect));
        EXPECT_GE(seen.min.x, level.min.x - 1e-3f) << target.x << ", " << target.z;
        EXPECT_LE(seen.max.x, level.max.x + 1e-3f) << target.x << ", " << target.z;
        EXPECT_GE(seen.min.y, level.min.y - 1e-3f) << target.x << ", " << target.z;
        EXPECT_LE(seen.max.y, level.max.y + 1e-3f) << target.x << ", " << target.z;
        EXPECT_EQ(rig.focus(), target) << "only the view is held back";
    }
    // Well inside, the view centres on the focus as before.
    rig.SnapTo({-3.0f, 0.0f, 30.0f});
    EXPECT_EQ(rig.ViewFocusFor(aspect), rig.focus());
    // Held back, the view slides only as far as it must: it touches the edge it was held at.
    rig.SnapTo({0.0f, 0.0f, 64.0f});
    // z = 64 is 2 short of the edge at 66, and the view reaches further ahead than that; sliding
    // too far back would leave a gap here.
    EXPECT_NEAR(Seen(rig.CameraFor(aspect)).max.y, level.max.y, 1e-2f);

    // An area narrower than the view: centred on it. No area: unbounded.
    settings.ground = GroundArea{{-2.0f, -1.0f}, {4.0f, 1.0f}};
    rig.SetSettings(settings);
    const GroundArea narrow = Seen(rig.CameraFor(aspect));
    // x from -2 to 4 has its middle at 1, z from -1 to 1 at 0.
    EXPECT_NEAR((narrow.min.x + narrow.max.x) * 0.5f, 1.0f, 1e-3f);
    EXPECT_NEAR((narrow.min.y + narrow.max.y) * 0.5f, 0.0f, 1e-3f);
    settings.ground.reset();
    rig.SetSettings(settings);
    EXPECT_EQ(rig.ViewFocusFor(aspect), rig.focus());
}

TEST(CameraRig, AViewThatShowsTheHorizonIsNotHeldBack) {
    CameraRigSettings settings;
    settings.pitchDegrees = 10.0f;
    settings.ground = GroundArea{{-5.0f, -5.0f}, {5.0f, 5.0f}};
    CameraRig rig(settings);
    // The focus is far outside the area of 5 each way, yet a view whose ground has no far edge
    // cannot be fitted into it, so it stays put.
    rig.SnapTo({30.0f, 0.0f, 30.0f});
    EXPECT_EQ(rig.ViewFocusFor(PORTRAIT.x / PORTRAIT.y), rig.focus());
}

}  // namespace
}  // namespace Platform
