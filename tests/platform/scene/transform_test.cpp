// Transforms: local and world placement through a hierarchy, re-parenting, and change stamps.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/scene/objects.hpp"
#include "platform/scene/templates.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public ::testing::Test {
protected:
    TestWorld world;
    Transform& parent = world.Create("parent").transform();
    Transform& child = world.Create("child").transform();
};

TEST_F(TransformTest, ChildrenFollowTheirParent) {
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 0, 1});

    ExpectNear(child.position(), {12, 0, 0});  // local forward is world right, scaled by 2
    ExpectNear(child.forward(), Math::Right);
    ExpectNear(child.lossyScale(), {2, 2, 2});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});
    ExpectNear(parent.TransformDirection(Math::Forward), Math::Right);
    ExpectNear(parent.TransformVector(Math::Forward), {2, 0, 0});

    parent.Translate({0, 0, 1});  // along its own forward
    ExpectNear(parent.position(), {11, 0, 0});
    ExpectNear(child.position(), {13, 0, 0});
    child.SetPosition({0, 0, 0});
    ExpectNear(child.localPosition(), {0, 0, -5.5f});  // 11 units back along the parent's forward, halved
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    parent.SetPosition({5, 0, 0});
    parent.SetEulerAngles({0, 180, 0});
    child.SetPosition({6, 1, 0});
    child.SetParent(&parent);  // keeps world placement
    ExpectNear(child.position(), {6, 1, 0});
    ExpectNear(child.localPosition(), {-1, 1, 0});

    child.SetParent(nullptr, false);  // keeps local values
    ExpectNear(child.position(), {-1, 1, 0});
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(parent.childCount(), 0u);

    child.SetParent(&parent);
    EXPECT_THROW(parent.SetParent(&child), std::invalid_argument);
    EXPECT_THROW(child.SetParent(&child), std::invalid_argument);
    GameObject& templateRoot = Templates::Create("T");
    EXPECT_THROW(child.SetParent(&templateRoot.transform()), std::invalid_argument);
    EXPECT_EQ(parent.Find("child"), &child);
    EXPECT_EQ(parent.Find("nope"), nullptr);
}

TEST_F(TransformTest, LookAtAndEulerAngles) {
    parent.SetPosition({1, 0, 1});
    parent.LookAt({1, 0, -5});
    ExpectNear(parent.forward(), Math::Back);
    ExpectNear(parent.eulerAngles(), {0, 180, 0}, 1e-3f);
    parent.LookAt({1, 0, 1});  // its own position: unchanged
    ExpectNear(parent.forward(), Math::Back);
    parent.SetLocalEulerAngles({-10, 0, 0});
    ExpectNear(parent.localEulerAngles(), {350, 0, 0}, 1e-3f);
    parent.Rotate({0, 90, 0}, Space::World);
    ExpectNear(parent.right(), Math::Back, 1e-3f);
}

TEST_F(TransformTest, ChangeStampsSeeMovesThroughParents) {
    child.SetParent(&parent);
    const auto before = child.changeStamp();
    (void)child.position();  // a reader synchronises
    parent.SetPosition({1, 2, 3});
    EXPECT_NE(child.changeStamp(), before);
    const auto synced = child.changeStamp();
    (void)child.position();
    EXPECT_EQ(child.changeStamp(), synced);  // reading changes nothing
    child.SetLocalScale({2, 2, 2});
    EXPECT_NE(child.changeStamp(), synced);
}

// A root answers reads of its world placement from its local values, without recomputing (or
// cleaning) its cache: every change must still get a new stamp, and its children and its matrix
// must still follow every move.
TEST_F(TransformTest, RootsReadTheirOwnValuesAndStampEveryChange) {
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 1, 0});
    parent.SetPosition({1, 0, 0});
    ExpectNear(parent.position(), {1, 0, 0});
    std::uint64_t stamp = parent.changeStamp();
    ExpectNear(child.position(), {1, 1, 0});  // a reader of the child synchronises
    const std::uint64_t childStamp = child.changeStamp();
    // Moves and turns with only root reads between them.
    parent.SetPosition({2, 0, 0});
    EXPECT_NE(parent.changeStamp(), stamp);
    stamp = parent.changeStamp();
    ExpectNear(parent.position(), {2, 0, 0});
    parent.SetRotation(Math::Euler({0, 90, 0}));
    EXPECT_NE(parent.changeStamp(), stamp);
    stamp = parent.changeStamp();
    ExpectNear(parent.forward(), Math::Right, 1e-5f);
    parent.SetLocalScale({2, 2, 2});
    EXPECT_NE(parent.changeStamp(), stamp);
    ExpectNear(parent.lossyScale(), {2, 2, 2});
    // The child, not read since, has a new stamp and sees the latest of all of it.
    EXPECT_NE(child.changeStamp(), childStamp);
    ExpectNear(child.position(), {2, 2, 0});
    ExpectNear(Vector3(parent.localToWorldMatrix()[3]), {2, 0, 0});
    ExpectNear(parent.TransformPoint({0, 0, 1}), {4, 0, 0}, 1e-5f);
}

// Moving a parent again before its children were read skips re-marking them; whatever was or
// was not read in between, every level must see every move, and a child read since the last
// move must get a new change stamp.
TEST_F(TransformTest, RepeatedMovesReachEveryLevelWhateverWasReadBetween) {
    Transform& leaf = world.Create("leaf").transform();
    Transform& sibling = world.Create("sibling").transform();
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 1, 0});
    leaf.SetParent(&child, false);
    leaf.SetLocalPosition({0, 0, 1});
    sibling.SetParent(&parent, false);
    sibling.SetLocalPosition({1, 0, 0});

    // Which transforms are read after each move of the parent, by pattern.
    const std::vector<std::vector<Transform*>> patterns = {
        {}, {&leaf}, {&child}, {&sibling}, {&parent}, {&leaf, &sibling}, {&child, &leaf},
    };
    float x = 0.0f;
    for (std::size_t round = 0; round < 3 * patterns.size(); ++round) {
        SCOPED_TRACE(round);
        x += 1.0f;
        parent.SetPosition({x, 0, 0});
        for (Transform* read : patterns[round % patterns.size()]) (void)read->position();
        if (round % 2 == 0) {  // odd rounds leave what the pattern did not read dirty
            ExpectNear(leaf.position(), {x, 1, 1});
            ExpectNear(sibling.position(), {x + 1, 0, 0});
            ExpectNear(child.position(), {x, 1, 0});
        }
    }
    // A child read since the last move sees the next one in its stamp.
    (void)leaf.position();
    const std::uint64_t stamp = leaf.changeStamp();
    parent.SetPosition({-5, 0, 0});
    EXPECT_NE(leaf.changeStamp(), stamp);
    ExpectNear(leaf.position(), {-5, 1, 1});
}

}  // namespace
