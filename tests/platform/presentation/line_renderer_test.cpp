/*
 * Checks that a line grows when a point is set beyond its end and that reading a missing point
 * yields zero.
 */
#include "platform/presentation/line_renderer.hpp"

#include <gtest/gtest.h>

#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

TEST(LineRendererTest, SettingPastTheEndGrowsTheLineAndMissingPointsReadZero) {
    Platform::Engine engine;
    auto& line = Platform::GameObject::Create("Line").AddComponent<Platform::LineRenderer>();
    EXPECT_EQ(line.GetPosition(3), Platform::Math::ZERO);
    line.SetPosition(1, {1.0f, 2.0f, 3.0f});
    ASSERT_EQ(line.positionCount(), 2u);
    // Setting index 1 on an empty line also creates index 0, filled with the same point and not
    // with zero.
    EXPECT_EQ(line.GetPosition(0), (Platform::Vector3{1.0f, 2.0f, 3.0f}));
    line.SetPosition(0, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(line.GetPosition(0), Platform::Math::ZERO);
    EXPECT_EQ(line.GetPosition(1), (Platform::Vector3{1.0f, 2.0f, 3.0f}));
}

}  // namespace
