/*
 * Checks when a painter drops splats on the floor below it, and the size, angle, colour and shape
 * they get. The fixture builds a small world whose frames are advanced by hand, and its Run method
 * turns a stretch of frames into the list of frame numbers that left a splat. A test sets the
 * painter's public fields, calls ResetTimer to open a painting period, runs frames and reads the
 * kept splats back from the surface. Without that reset the painter stays quiet.
 */
#include "game/props/painter.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/presentation/paint_surface.hpp"
#include "tests/support/test_world.hpp"

namespace {

using Game::Painter;
using Platform::Color;
using Platform::PaintBrush;
using Platform::PaintSurface;
using Platform::Vector3;

constexpr int GROUND_LAYER = 9;

// A paintable floor with its top at height 0, and a painter standing on it at the origin with
// fixed timings: a splat every 0.5 s (plus the frame that drops it) for 2 s after a reset.
// Frames last 1/8 s so that every time is exact.
class PainterTest : public ::testing::Test {
protected:
    // The floor box is 1 high and centred at -0.5, which puts its top at 0. Both ends of the
    // interval, period and scale ranges are equal, so a random draw has one possible outcome:
    // brush size 10 at scale 0.1 gives a diameter of 1.
    PainterTest() {
        _floor.SetLayer(GROUND_LAYER);
        _floor.AddComponent<Platform::BoxCollider>().SetSize({20.0f, 1.0f, 20.0f});
        Platform::Physics::SyncTransforms();
        _painter.floor = 1 << GROUND_LAYER;
        _painter.intervals = {0.5f, 0.5f};
        _painter.activeTimer = {2.0f, 2.0f};
        _painter.randomScale = {0.1f, 0.1f};
        _painter.startColor = Color::Red();
        _painter.endColor = Color::Blue();
        _brush.size = 10.0f;
        _painter.brush = {Platform::Ref<PaintBrush>(_brush)};
    }

    // Steps `frames` frames, noting those in which a splat arrived on `watched` (the floor's).
    std::vector<int> Run(int frames, const PaintSurface* watched = nullptr) {
        if (watched == nullptr) watched = &_surface;
        std::vector<int> painted;
        for (int frame = 1; frame <= frames; ++frame) {
            const std::size_t before = watched->SplatCount();
            _world.Step();
            if (watched->SplatCount() > before) painted.push_back(frame);
        }
        return painted;
    }

    // Declared first because the members below are created in it, in this order: the floor must
    // exist before its surface.
    Platform::Testing::TestWorld _world{{.frameDuration = 0.125}};
    Platform::GameObject& _floor = _world.Create("Floor", {0.0f, -0.5f, 0.0f});
    PaintSurface& _surface = _floor.AddComponent<PaintSurface>();
    PaintBrush& _brush = _world.CreateWith<PaintBrush>("Brush");
    Painter& _painter = _world.CreateWith<Painter>("Painter");
};

// Splats fall on frames 1, 6 and 11 after the reset, so runs of one, five and five frames add one
// splat apiece while the period is still open.
TEST_F(PainterTest, ASplatBesideAWallIsMadeSmallerSoThatItStopsAtTheWall) {
    constexpr int WALL_LAYER = 12;
    Platform::GameObject& wall = _world.Create("Wall", {0.8f, 0.0f, 0.0f});
    wall.SetLayer(WALL_LAYER);
    wall.AddComponent<Platform::BoxCollider>().SetCenter({0.0f, 1.5f, 0.0f});
    wall.GetComponent<Platform::BoxCollider>()->SetSize({0.6f, 3.0f, 4.0f});  // near face at x = 0.5
    Platform::Physics::SyncTransforms();
    _painter.ResetTimer();
    Run(1);
    ASSERT_EQ(_surface.KeptCount(), 1u);
    EXPECT_FLOAT_EQ(_surface.KeptSplat(0).diameter, 1.0f) << "no walls to mind: the brush's own size";

    _painter.walls = 1 << WALL_LAYER;
    Run(5);
    ASSERT_EQ(_surface.KeptCount(), 2u);
    EXPECT_NEAR(_surface.KeptSplat(1).diameter, 1.0f, 1e-3f) << "a splat of radius 0.5 just fits";
    // Size 30 at scale 0.1 would be 3 across, but the wall's face is 0.5 away, so the diameter is
    // cut to 2 * 0.5 = 1.
    _brush.size = 30.0f;  // radius 1.5: would show on the wall's far side
    Run(5);
    ASSERT_EQ(_surface.KeptCount(), 3u);
    EXPECT_NEAR(_surface.KeptSplat(2).diameter, 1.0f, 1e-3f);
}

TEST_F(PainterTest, PaintsNothingBeforeItsFirstPeriod) {
    EXPECT_TRUE(Run(40).empty());
    EXPECT_EQ(_surface.SplatCount(), 0u);
}

TEST_F(PainterTest, PaintsOncePerIntervalWhileThePeriodLastsFadingFromStartToEndColour) {
    _painter.ResetTimer();
    EXPECT_FLOAT_EQ(_painter.ActiveTimeRemaining(), 2.0f);
    EXPECT_EQ(Run(40), (std::vector<int>{1, 6, 11, 16}));  // the period's time is 0 at frame 16

    ASSERT_EQ(_surface.KeptCount(), 4u);
    // The period's clock runs down before the splat is coloured: frame 1 leaves 2 - 0.125 = 1.875
    // s, frame 6 leaves 1.25 s and frame 16 leaves none. Red is that remainder over 2 and blue the
    // rest, so the first splat is not quite pure red and the last is pure blue.
    const float fades[] = {1.875f / 2.0f, 1.25f / 2.0f, 0.625f / 2.0f, 0.0f};
    for (std::size_t i = 0; i < 4; ++i) {
        const Platform::PaintSplat& splat = _surface.KeptSplat(i);
        EXPECT_FLOAT_EQ(splat.color.r, fades[i]) << "splat " << i;
        EXPECT_FLOAT_EQ(splat.color.b, 1.0f - fades[i]) << "splat " << i;
        EXPECT_NEAR(splat.position.y, 0.0f, 1e-4f);
        EXPECT_NEAR(splat.normal.y, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(splat.diameter, 1.0f);  // size 10 at scale 0.1
    }
    EXPECT_EQ(_brush.color, _surface.LastSplat()->color);  // the shared brush keeps its last values
    EXPECT_TRUE(_painter.updateIdle()) << "period and interval over: nothing to do till a bite";

    _painter.ResetTimer();  // a bite re-arms it, and the interval is long over: it paints at once
    EXPECT_FALSE(_painter.updateIdle());
    EXPECT_EQ(Run(8), (std::vector<int>{1, 6}));
}

TEST_F(PainterTest, TurnsTheSplatByItsHeadingAndScalesItByADraw) {
    _painter.transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    _painter.randomScale = {0.05f, 0.15f};
    _painter.activeTimer = {8.0f, 8.0f};
    _painter.ResetTimer();
    // 64 frames are the whole 8 s period; a splat on frame 1 and on each fifth frame after it
    // makes 13, enough samples of the draw between 10 * 0.05 and 10 * 0.15.
    Run(64);
    ASSERT_GE(_surface.KeptCount(), 10u);
    for (std::size_t i = 0; i < _surface.KeptCount(); ++i) {
        EXPECT_NEAR(_surface.KeptSplat(i).angle, 90.0f, 1e-3f);
        EXPECT_GE(_surface.KeptSplat(i).diameter, 0.5f - 1e-5f);
        EXPECT_LE(_surface.KeptSplat(i).diameter, 1.5f + 1e-5f);
    }
}

// Each row of the table spoils one condition and leaves the others good, so a stray splat points
// at the check that let it through.
struct MissCase {
    const char* name;
    float height;         // of the painter above the floor's top
    bool surfaceOnFloor;  // the floor carries the PaintSurface (else a child without a collider does)
    bool floorInMask;
    int brushes;  // 0: empty list, -1: one missing brush
};

void PrintTo(const MissCase& c, std::ostream* os) { *os << c.name; }

class PainterMisses : public PainterTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(PainterMisses, PaintNothing) {
    const MissCase& c = GetParam();
    _painter.transform().SetPosition({0.0f, c.height, 0.0f});
    PaintSurface* watched = &_surface;
    if (!c.surfaceOnFloor) {
        // After the step below, the fixture's surface reference is dead, so counting moves to the
        // child's surface. The ray still hits the floor's collider, but a surface on a child must
        // not count as the floor's.
        Platform::Destroy(_surface);
        Platform::GameObject& decal = _world.Create("Decal");
        decal.transform().SetParent(&_floor.transform(), false);
        watched = &decal.AddComponent<PaintSurface>();
    }
    if (!c.floorInMask) _painter.floor = 1 << 0;
    if (c.brushes == 0) _painter.brush.clear();
    if (c.brushes < 0) _painter.brush = {Platform::Ref<PaintBrush>()};
    _world.Step();  // removals take effect
    _painter.ResetTimer();
    // 24 frames are 3 s, longer than the 2 s period.
    Run(24, watched);
    EXPECT_EQ(watched->SplatCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, PainterMisses,
                         ::testing::Values(MissCase{"floor more than 5 units below", 5.5f, true, true, 1},
                                           MissCase{"no paintable surface", 0.0f, false, true, 1},
                                           MissCase{"floor not in the mask", 0.0f, true, false, 1},
                                           MissCase{"no brushes", 0.0f, true, true, 0},
                                           MissCase{"a missing brush", 0.0f, true, true, -1}));

TEST_F(PainterTest, WithOneBrushAlwaysUsesIt) {
    _painter.transform().SetPosition({0.0f, 4.0f, 0.0f});  // within the ray's 5 units
    PaintBrush& other = _world.CreateWith<PaintBrush>("Other");
    other.shape = Platform::BrushShape::Drip;
    _painter.ResetTimer();
    Run(16);
    ASSERT_EQ(_surface.KeptCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(_surface.KeptSplat(i).shape, Platform::BrushShape::Round);

    _painter.brush.push_back(Platform::Ref<PaintBrush>(other));
    // 30 s outlasts the 200 frames (25 s), which add about 40 splats. The bounds below are loose
    // because the brush is drawn at random; four of the round splats come from the first half.
    _painter.activeTimer = {30.0f, 30.0f};
    _painter.ResetTimer();
    Run(200);
    int drips = 0;
    for (std::size_t i = 0; i < _surface.KeptCount(); ++i)
        drips += _surface.KeptSplat(i).shape == Platform::BrushShape::Drip;
    EXPECT_GT(drips, 5);
    EXPECT_LT(static_cast<std::size_t>(drips), _surface.KeptCount() - 5);
}

}  // namespace
