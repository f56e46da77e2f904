#include "game/props/ground_reach.hpp"

#include <gtest/gtest.h>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics.hpp"
#include "tests/support/test_world.hpp"

namespace {

using Platform::Vector3;

constexpr int WALL_LAYER = 12;
constexpr int OTHER_LAYER = 11;

// A wall along z whose near face is at x = 1, and a post of another layer nearer still.
class GroundReachTest : public ::testing::Test {
protected:
    GroundReachTest() {
        Platform::GameObject& wall = _world.Create("Wall", {1.5f, 0.0f, 0.0f});
        wall.SetLayer(WALL_LAYER);
        wall.AddComponent<Platform::BoxCollider>().SetCenter({0.0f, 1.5f, 0.0f});
        wall.GetComponent<Platform::BoxCollider>()->SetSize({1.0f, 3.0f, 10.0f});
        Platform::GameObject& post = _world.Create("Post", {-0.5f, 0.0f, 0.0f});
        post.SetLayer(OTHER_LAYER);
        post.AddComponent<Platform::BoxCollider>().SetSize({0.2f, 2.0f, 0.2f});
        Platform::Physics::SyncTransforms();
    }
    Platform::Testing::TestWorld _world;
};

TEST_F(GroundReachTest, TheNearestWallOfTheMaskBoundsTheRadius) {
    struct Case {
        Vector3 point;
        float wanted;
        int mask;
        float reach;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.5f, 1 << WALL_LAYER, 0.5f},                         // room to spare
        {{0.0f, 0.0f, 0.0f}, 2.5f, 1 << WALL_LAYER, 1.0f},                         // stops at the wall's face
        {{0.0f, 0.0f, 0.0f}, 2.5f, 0, 2.5f},                                       // no walls to mind
        {{-3.0f, 0.0f, 0.0f}, 2.5f, 1 << WALL_LAYER, 2.5f},                        // the wall is out of reach
        {{0.0f, 0.0f, 0.0f}, 2.5f, (1 << WALL_LAYER) | (1 << OTHER_LAYER), 0.4f},  // the post is nearer
        {{0.0f, 0.0f, 0.0f}, 0.0f, 1 << WALL_LAYER, 0.0f},
        {{0.0f, 0.0f, 0.0f}, -1.0f, 1 << WALL_LAYER, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Game::GroundReach(c.point, c.wanted, c.mask), c.reach, 1e-3f)
            << "at x " << c.point.x << ", wanted " << c.wanted << ", mask " << c.mask;
    }
}

}  // namespace
