/*
 * Checks how a surface records the splats a brush paints on it. Paint copies the brush's current
 * state into a splat, counts it and keeps it in a store limited by capacity, indexed from oldest
 * to newest. The total count and the kept count therefore differ once the store is full. The
 * brush's own diameter calculation is tested separately.
 */
#include "platform/presentation/paint_surface.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/presentation/paint_brush.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using Platform::BrushShape;
using Platform::Color;
using Platform::PaintBrush;
using Platform::PaintSurface;
using Platform::Vector3;

class PaintSurfaceTest : public ::testing::Test {
protected:
    // Gives each splat its own x, so that later checks can tell which ones were kept.
    void PaintAt(float x) { _surface.Paint(_brush, {x, 0.0f, 0.0f}, Platform::Math::UP); }

    Platform::Engine _engine;
    PaintSurface& _surface = Platform::GameObject::Create("Floor").AddComponent<PaintSurface>();
    PaintBrush& _brush = Platform::GameObject::Create("Brush").AddComponent<PaintBrush>();
};

TEST_F(PaintSurfaceTest, KeepsWhatTheBrushHeldAtThePaintAndNothingItHoldsLater) {
    EXPECT_EQ(_surface.LastSplat(), nullptr);
    _brush.shape = BrushShape::Drip;
    _brush.size = 4.0f;
    _brush.scale = 0.25f;
    _brush.angle = 30.0f;
    _brush.color = Color::Green();
    _surface.Paint(_brush, {1.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
    // Changing the brush after painting shows that the splat holds copies: it must stay green,
    // with diameter 4 * 0.25 = 1.
    _brush.color = Color::Blue();
    _brush.scale = 1.0f;

    ASSERT_EQ(_surface.KeptCount(), 1u);
    const Platform::PaintSplat& splat = _surface.KeptSplat(0);
    EXPECT_EQ(splat.position, (Vector3{1.0f, 0.0f, 2.0f}));
    EXPECT_EQ(splat.color, Color::Green());
    EXPECT_FLOAT_EQ(splat.diameter, 1.0f);
    EXPECT_FLOAT_EQ(splat.angle, 30.0f);
    EXPECT_EQ(splat.shape, BrushShape::Drip);
    // LastSplat points at the stored splat itself, not at a copy.
    EXPECT_EQ(_surface.LastSplat(), &splat);
    EXPECT_THROW((void)_surface.KeptSplat(1), std::out_of_range);
}

TEST_F(PaintSurfaceTest, OnceFullEachSplatReplacesTheOldestAndEveryOneIsCounted) {
    _surface.capacity = 3;
    for (int i = 0; i < 5; ++i) PaintAt(static_cast<float>(i));
    EXPECT_EQ(_surface.SplatCount(), 5u);
    ASSERT_EQ(_surface.KeptCount(), 3u);
    // Painting x = 0 to 4 with room for three leaves 2, 3 and 4, so index i holds x = i + 2.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(_surface.KeptSplat(i).position.x, static_cast<float>(i + 2));
    EXPECT_FLOAT_EQ(_surface.LastSplat()->position.x, 4.0f);

    _surface.capacity = 2;  // shrinking keeps the newest
    // After this paint only 4 and 5 remain, so the lower capacity drops more than the single
    // oldest splat.
    PaintAt(5.0f);
    ASSERT_EQ(_surface.KeptCount(), 2u);
    EXPECT_FLOAT_EQ(_surface.KeptSplat(0).position.x, 4.0f);
    EXPECT_FLOAT_EQ(_surface.KeptSplat(1).position.x, 5.0f);

    _surface.capacity = 0;  // only counted
    // Clear also resets the total, which is why one more paint gives 1 and not 7.
    _surface.Clear();
    PaintAt(6.0f);
    EXPECT_EQ(_surface.SplatCount(), 1u);
    EXPECT_EQ(_surface.KeptCount(), 0u);
    // Null although a splat was just counted: the pointer refers to kept splats only, so callers
    // have to check it.
    EXPECT_EQ(_surface.LastSplat(), nullptr);
}

TEST(PaintBrushTest, DiameterIsSizeTimesScaleAndNeverNegative) {
    Platform::Engine engine;
    PaintBrush& brush = Platform::GameObject::Create("Brush").AddComponent<PaintBrush>();
    brush.size = 8.0f;
    brush.scale = 0.1f;
    EXPECT_FLOAT_EQ(brush.Diameter(), 0.8f);
    // The product would be -8; the diameter stops at 0.
    brush.scale = -1.0f;
    EXPECT_FLOAT_EQ(brush.Diameter(), 0.0f);
}

}  // namespace
