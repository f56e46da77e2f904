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
    TestWorld _world;
    Transform& _parent = _world.Create("parent").transform();
    Transform& _child = _world.Create("child").transform();
};

TEST_F(TransformTest, ChildrenFollowTheirParent) {
    _parent.SetPosition({10, 0, 0});
    _parent.SetEulerAngles({0, 90, 0});
    _parent.SetLocalScale({2, 2, 2});
    _child.SetParent(&_parent, false);
    _child.SetLocalPosition({0, 0, 1});

    ExpectNear(_child.position(), {12, 0, 0});  // local forward is world right, scaled by 2
    ExpectNear(_child.forward(), Math::RIGHT);
    ExpectNear(_child.lossyScale(), {2, 2, 2});
    ExpectNear(_parent.InverseTransformPoint(_child.position()), {0, 0, 1});
    ExpectNear(_parent.TransformDirection(Math::FORWARD), Math::RIGHT);
    ExpectNear(_parent.TransformVector(Math::FORWARD), {2, 0, 0});

    _parent.Translate({0, 0, 1});  // along its own forward
    ExpectNear(_parent.position(), {11, 0, 0});
    ExpectNear(_child.position(), {13, 0, 0});
    _child.SetPosition({0, 0, 0});
    ExpectNear(_child.localPosition(), {0, 0, -5.5f});  // 11 units back along the parent's forward, halved
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    _parent.SetPosition({5, 0, 0});
    _parent.SetEulerAngles({0, 180, 0});
    _child.SetPosition({6, 1, 0});
    _child.SetParent(&_parent);  // keeps world placement
    ExpectNear(_child.position(), {6, 1, 0});
    ExpectNear(_child.localPosition(), {-1, 1, 0});

    _child.SetParent(nullptr, false);  // keeps local values
    ExpectNear(_child.position(), {-1, 1, 0});
    EXPECT_EQ(_child.parent(), nullptr);
    EXPECT_EQ(_parent.childCount(), 0u);

    _child.SetParent(&_parent);
    EXPECT_THROW(_parent.SetParent(&_child), std::invalid_argument);
    EXPECT_THROW(_child.SetParent(&_child), std::invalid_argument);
    GameObject& templateRoot = Templates::Create("T");
    EXPECT_THROW(_child.SetParent(&templateRoot.transform()), std::invalid_argument);
    EXPECT_EQ(_parent.Find("child"), &_child);
    EXPECT_EQ(_parent.Find("nope"), nullptr);
}

TEST_F(TransformTest, LookAtAndEulerAngles) {
    _parent.SetPosition({1, 0, 1});
    _parent.LookAt({1, 0, -5});
    ExpectNear(_parent.forward(), Math::BACK);
    ExpectNear(_parent.eulerAngles(), {0, 180, 0}, 1e-3f);
    _parent.LookAt({1, 0, 1});  // its own position: unchanged
    ExpectNear(_parent.forward(), Math::BACK);
    _parent.SetLocalEulerAngles({-10, 0, 0});
    ExpectNear(_parent.localEulerAngles(), {350, 0, 0}, 1e-3f);
    _parent.Rotate({0, 90, 0}, Space::World);
    ExpectNear(_parent.right(), Math::BACK, 1e-3f);
}

TEST_F(TransformTest, ChangeStampsSeeMovesThroughParents) {
    _child.SetParent(&_parent);
    const auto before = _child.changeStamp();
    (void)_child.position();  // a reader synchronises
    _parent.SetPosition({1, 2, 3});
    EXPECT_NE(_child.changeStamp(), before);
    const auto synced = _child.changeStamp();
    (void)_child.position();
    EXPECT_EQ(_child.changeStamp(), synced);  // reading changes nothing
    _child.SetLocalScale({2, 2, 2});
    EXPECT_NE(_child.changeStamp(), synced);
}

// A root answers reads of its world placement from its local values, without recomputing (or
// cleaning) its cache: every change must still get a new stamp, and its children and its matrix
// must still follow every move.
TEST_F(TransformTest, RootsReadTheirOwnValuesAndStampEveryChange) {
    _child.SetParent(&_parent, false);
    _child.SetLocalPosition({0, 1, 0});
    _parent.SetPosition({1, 0, 0});
    ExpectNear(_parent.position(), {1, 0, 0});
    std::uint64_t stamp = _parent.changeStamp();
    ExpectNear(_child.position(), {1, 1, 0});  // a reader of the child synchronises
    const std::uint64_t childStamp = _child.changeStamp();
    // Moves and turns with only root reads between them.
    _parent.SetPosition({2, 0, 0});
    EXPECT_NE(_parent.changeStamp(), stamp);
    stamp = _parent.changeStamp();
    ExpectNear(_parent.position(), {2, 0, 0});
    _parent.SetRotation(Math::Euler({0, 90, 0}));
    EXPECT_NE(_parent.changeStamp(), stamp);
    stamp = _parent.changeStamp();
    ExpectNear(_parent.forward(), Math::RIGHT, 1e-5f);
    _parent.SetLocalScale({2, 2, 2});
    EXPECT_NE(_parent.changeStamp(), stamp);
    ExpectNear(_parent.lossyScale(), {2, 2, 2});
    // The child, not read since, has a new stamp and sees the latest of all of it.
    EXPECT_NE(_child.changeStamp(), childStamp);
    ExpectNear(_child.position(), {2, 2, 0});
    ExpectNear(Vector3(_parent.localToWorldMatrix()[3]), {2, 0, 0});
    ExpectNear(_parent.TransformPoint({0, 0, 1}), {4, 0, 0}, 1e-5f);
}

// Moving a parent again before its children were read skips re-marking them; whatever was or
// was not read in between, every level must see every move, and a child read since the last
// move must get a new change stamp.
TEST_F(TransformTest, RepeatedMovesReachEveryLevelWhateverWasReadBetween) {
    Transform& leaf = _world.Create("leaf").transform();
    Transform& sibling = _world.Create("sibling").transform();
    _child.SetParent(&_parent, false);
    _child.SetLocalPosition({0, 1, 0});
    leaf.SetParent(&_child, false);
    leaf.SetLocalPosition({0, 0, 1});
    sibling.SetParent(&_parent, false);
    sibling.SetLocalPosition({1, 0, 0});

    // Which transforms are read after each move of the parent, by pattern.
    const std::vector<std::vector<Transform*>> patterns = {
        {}, {&leaf}, {&_child}, {&sibling}, {&_parent}, {&leaf, &sibling}, {&_child, &leaf},
    };
    float x = 0.0f;
    for (std::size_t round = 0; round < 3 * patterns.size(); ++round) {
        SCOPED_TRACE(round);
        x += 1.0f;
        _parent.SetPosition({x, 0, 0});
        for (Transform* read : patterns[round % patterns.size()]) (void)read->position();
        if (round % 2 == 0) {  // odd rounds leave what the pattern did not read dirty
            ExpectNear(leaf.position(), {x, 1, 1});
            ExpectNear(sibling.position(), {x + 1, 0, 0});
            ExpectNear(_child.position(), {x, 1, 0});
        }
    }
    // A child read since the last move sees the next one in its stamp.
    (void)leaf.position();
    const std::uint64_t stamp = leaf.changeStamp();
    _parent.SetPosition({-5, 0, 0});
    EXPECT_NE(leaf.changeStamp(), stamp);
    ExpectNear(leaf.position(), {-5, 1, 1});
}

}  // namespace
