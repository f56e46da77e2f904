// The physics components in a running engine: colliders following their objects, queries
// through `Physics`, character movers, rigid bodies and trigger notifications.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/scene/field_copy.hpp"
#include "platform/scene/field_json.hpp"
#include "platform/scene/load_error.hpp"
#include "tests/support/test_world.hpp"

namespace Platform::Testing {
namespace {

// Records every trigger contact its object gets, as "<other object's name>" (also into `sink`,
// which outlives the object, when set).
class TriggerLog final : public Component {
public:
    // Names are kept in order of arrival with repeats, so comparing the whole list also fails on a
    // second notification for the same object.
    std::vector<std::string> entered;
    std::vector<std::string>* sink = nullptr;
    void OnTriggerEnter(Collider& other) override {
        // The name is copied during the call, so the record stays readable after the other object
        // has been destroyed.
        entered.push_back(other.gameObject().name());
        if (sink != nullptr) sink->push_back(other.gameObject().name());
    }
};

// GoogleTest builds a new fixture for each test, so every test starts with its own `_world` and no
// objects from the one before. The helpers create an object at a world position and return a
// reference that the test goes on to edit.
class PhysicsComponents : public ::testing::Test {
protected:
    GameObject& Sphere(std::string name, const Vector3& position, float radius, int layer = 0) {
        GameObject& object = _world.Create(std::move(name), position);
        object.SetLayer(layer);
        object.AddComponent<SphereCollider>().SetRadius(radius);
        return object;
    }
    // `size` holds full edge lengths, not half extents: {2, 2, 2} reaches one unit to each side of
    // `position`.
    GameObject& Box(std::string name, const Vector3& position, const Vector3& size, int layer = 0) {
        GameObject& object = _world.Create(std::move(name), position);
        object.SetLayer(layer);
        object.AddComponent<BoxCollider>().SetSize(size);
        return object;
    }
    // The position is that of the feet. Raising the centre by 1 puts the lower end of the default
    // capsule (radius 0.5, height 2 in the numbers the tests expect) at the object's origin.
    CharacterController& Mover(std::string name, const Vector3& feet) {
        GameObject& object = _world.Create(std::move(name), feet);
        auto& mover = object.AddComponent<CharacterController>();
        mover.SetCenter({0, 1, 0});
        return mover;
    }
    // Keeps the order of the query's result, so the comparisons below check order as well as
    // membership.
    static std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> names;
        for (Collider* c : colliders) names.push_back(c->gameObject().name());
        return names;
    }

    TestWorld _world;
};

TEST_F(PhysicsComponents, OverlapSphereFindsShapesInsideTheRadiusOnTheMask) {
    // The nearest point is at 1.499 - 0.5 = 0.999, just within the query radius of 1. Its
    // counterpart below comes no nearer than 1.501 - 0.5 = 1.001 and is missed.
    Sphere("inside", {1.499f, 0, 0}, 0.5f);
    Sphere("outside", {-1.501f, 0, 0}, 0.5f);
    // The lower face is at 1.999 - 1 = 0.999, again just inside the radius.
    Box("box inside", {0, 1.999f, 0}, {2, 2, 2});
    // At 1.2 - 0.5 = 0.7 this one is well within reach, so only the mask can leave it out.
    Sphere("other layer", {0, 0, 1.2f}, 0.5f, LayerMask::NameToLayer("Enemy"));
    const LayerMask defaultOnly = LayerMask::GetMask("Default");
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f, defaultOnly)),
              (std::vector<std::string>{"inside", "box inside"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f)),
              (std::vector<std::string>{"inside", "box inside", "other layer"}));
    // Two colliders match but there is one slot: the return value counts the entries written, not
    // the matches found.
    Collider* buffer[1] = {};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer, defaultOnly), 1);
    EXPECT_EQ(buffer[0]->gameObject().name(), "inside");
}

TEST_F(PhysicsComponents, OverlapSphereNonAllocWritesTheFirstCollidersOfTheList) {
    // Created out of spatial order, so that creation order is what decides.
    Sphere("c", {0, 0, 0.6f}, 0.5f);
    Sphere("a", {0.6f, 0, 0}, 0.5f);
    Sphere("far", {5, 0, 0}, 0.5f);
    Sphere("b", {-0.6f, 0, 0}, 0.5f);
    const std::vector<Collider*> all = Physics::OverlapSphere({0, 0, 0}, 1.0f);
    ASSERT_EQ(Names(all), (std::vector<std::string>{"c", "a", "b"}));
    // Three spheres are in reach, so the sizes cover an empty buffer, two that are too short, an
    // exact fit and one with a slot to spare.
    for (std::size_t size = 0; size <= 4; ++size) {
        std::vector<Collider*> buffer(size, nullptr);
        const int written = Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer);
        ASSERT_EQ(written, static_cast<int>(std::min(size, all.size()))) << "buffer of " << size;
        // Cuts off the slots that were not written (one, at size 4), so that what remains can be
        // compared with the same-length start of the full list.
        buffer.resize(static_cast<std::size_t>(written));
        EXPECT_EQ(buffer, std::vector<Collider*>(all.begin(), all.begin() + written)) << "buffer of " << size;
    }
}

TEST_F(PhysicsComponents, CollidersFollowTheirObjectsAtTheNextStep) {
    GameObject& parent = _world.Create("parent", {10, 0, 0});
    GameObject& child = _world.Create("child");
    // With false the child keeps its local position, here the origin, and so lands on the parent
    // at x = 10.
    child.transform().SetParent(&parent.transform(), false);
    child.AddComponent<SphereCollider>().SetRadius(0.5f);
    // The new collider is found without a step or a sync in between.
    EXPECT_TRUE(Physics::OverlapSphere({10, 0, 0}, 0.1f).size() == 1);

    parent.transform().SetPosition({20, 0, 0});
    // The scale multiplies the radius: 0.5 * 4 = 2, so the sphere now ends at x = 22. The probe at
    // 21.9 would miss an unscaled one, which ends at 20.5.
    parent.transform().SetLocalScale({4, 4, 4});
    // A frame lasts 1/60 s by default, less than the fixed step of 0.02 s, so a single frame might
    // not contain a step.
    _world.Step(2);  // at least one fixed step
    EXPECT_TRUE(Physics::OverlapSphere({10, 0, 0}, 0.1f).empty());
    // Scaled by the parent: radius 2.
    EXPECT_EQ(Physics::OverlapSphere({21.9f, 0, 0}, 0.05f).size(), 1u);
    // Layer changes are picked up too.
    child.SetLayer(LayerMask::NameToLayer("Zombie"));
    // Brings the layer change into the world without waiting for a fixed step.
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::OverlapSphere({20, 0, 0}, 0.1f, LayerMask::GetMask("Default")).empty());
    EXPECT_EQ(Physics::OverlapSphere({20, 0, 0}, 0.1f, LayerMask::GetMask("Zombie")).size(), 1u);
}

// Fields written through a visitor (a debug edit, or a copy, which collects the fields before
// writing them) reach the world at the next sync, as the setters' changes do at once.
TEST_F(PhysicsComponents, FieldsEditedOnLiveCollidersReachTheWorld) {
    // One row per edited field. `add` and `edit` are plain function pointers, so the lambdas in
    // the table must not capture anything.
    struct Case {
        const char* name;
        void (*add)(GameObject& object);
        void (*edit)(GameObject& object);
        Vector3 probe;  // relative to the object; inside the edited shape only
    };
    // Each probe must lie outside the shape that `add` makes and inside the one `edit` leaves. For
    // "box size" the edited box reaches x = 3, past the probe at 2.5; the capsule of height 4
    // reaches 2 along x once laid down, past the probe at 1.7.
    const Case cases[] = {
        {"box size",
         [](GameObject& o) { o.AddComponent<BoxCollider>(); },
         [](GameObject& o) { SetFieldFromText(*o.GetComponent<BoxCollider>(), "size", "[6, 1, 1]"); },
         {2.5f, 0, 0}},
        {"box centre",
         [](GameObject& o) { o.AddComponent<BoxCollider>(); },
         [](GameObject& o) { SetFieldFromText(*o.GetComponent<BoxCollider>(), "center", "[0, 3, 0]"); },
         {0, 3, 0}},
        {"sphere radius",
         [](GameObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.5f); },
         [](GameObject& o) { SetFieldFromText(*o.GetComponent<SphereCollider>(), "radius", "3"); },
         {2.5f, 0, 0}},
        {"capsule direction",
         [](GameObject& o) { o.AddComponent<CapsuleCollider>().SetHeight(4.0f); },
         [](GameObject& o) { SetFieldFromText(*o.GetComponent<CapsuleCollider>(), "direction", "0"); },
         {1.7f, 0, 0}},
        {"mover radius",
         [](GameObject& o) {
             o.AddComponent<CharacterController>().SetCenter({0, 1, 0});
         },
         [](GameObject& o) { SetFieldFromText(*o.GetComponent<CharacterController>(), "radius", "2"); },
         {1.8f, 1, 0}},
        {"copied from another box",
         [](GameObject& o) { o.AddComponent<BoxCollider>(); },
         [](GameObject& o) {
             // Needs the object "far" to exist before the cases run. The source box sits 100 units
             // up, so a probe near the origin can only find the box that was copied into.
             GameObject* far = GameObject::Find("far");
             BoxCollider& wide = far->AddComponent<BoxCollider>();
             wide.SetSize({6, 1, 1});
             Detail::CopyFields(wide, *o.GetComponent<BoxCollider>(), nullptr);
         },
         {2.5f, 0, 0}},
    };
    _world.Create("far", {0, 100, 0});
    float z = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the cases 20 units apart along z, so no shape from an earlier row reaches a later
        // probe.
        z += 20.0f;
        GameObject& object = _world.Create(c.name, {0, 0, z});
        c.add(object);
        const Vector3 probe = c.probe + Vector3(0, 0, z);
        // Shows that the unedited shape does not cover the probe; without this the check after the
        // edit would prove nothing.
        EXPECT_TRUE(Physics::OverlapSphere(probe, 0.1f).empty());
        c.edit(object);
        Physics::SyncTransforms();
        EXPECT_EQ(Names(Physics::OverlapSphere(probe, 0.1f)), (std::vector<std::string>{c.name}));
    }

    // A trigger flag edited on a live collider: the box stops blocking a mover.
    GameObject& wall = _world.Create("wall", {2, 1, -20});
    // As a solid box its near face at x = 1.5 would hold the mover at 1.5 - 0.5 - 0.08 = 0.92.
    // Reaching x = 3 therefore shows that the trigger flag arrived.
    wall.AddComponent<BoxCollider>().SetSize({1, 2, 4});
    CharacterController& mover = Mover("mover", {0, 0, -20});
    SetFieldFromText(*wall.GetComponent<BoxCollider>(), "isTrigger", "true");
    Physics::SyncTransforms();
    mover.Move({3, 0, 0});
    EXPECT_NEAR(mover.transform().position().x, 3.0f, 1e-4f);
}

// A mover's object turned (or moved by hand) right after a move is still followed: with its
// centre off its feet, turning moves the capsule.
TEST_F(PhysicsComponents, MoversTurnedAfterMovingAreFollowed) {
    GameObject& holder = _world.Create("holder", {0, 0, 0});
    // Runs once for a root object and once for a child, since a child's world pose also depends on
    // its parent. The second mover stands 20 units along z, clear of the first.
    for (bool child : {false, true}) {
        SCOPED_TRACE(child ? "a child" : "a root object");
        const float z = child ? 20.0f : 0.0f;
        GameObject& object = _world.Create("mover", {0, 0, z});
        if (child) object.transform().SetParent(&holder.transform(), true);
        CharacterController& mover = object.AddComponent<CharacterController>();
        mover.SetCenter({0, 0, 2});  // two units ahead of the feet
        // Height 1 is twice the radius of 0.5, which makes the capsule a ball; the probes then
        // depend on where its centre is and not on how it is turned.
        mover.SetHeight(1.0f);
        mover.Move({1, 0, 0});
        // A quarter turn about y takes the offset (0, 0, 2) to (2, 0, 0).
        object.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
        // The centre now two units along +x of the feet at x = 1.
        Physics::SyncTransforms();
        EXPECT_EQ(Physics::OverlapSphere({3, 0, z}, 0.1f).size(), 1u);
        // The place the capsule held before the turn must be empty, or the world would still be
        // using the old rotation.
        EXPECT_TRUE(Physics::OverlapSphere({1, 0, z + 2}, 0.1f).empty());
        mover.Move({0, 0, 1});
        // An absolute position, so it overrides the move just made; the turned centre is then at
        // 10 + 2 = 12.
        object.transform().SetPosition({10, 0, z});
        Physics::SyncTransforms();
        EXPECT_EQ(Physics::OverlapSphere({12, 0, z}, 0.1f).size(), 1u);
    }
}

TEST_F(PhysicsComponents, DisabledInactiveAndDestroyedCollidersAreNotFound) {
    GameObject& a = Sphere("a", {0, 0, 0}, 0.5f);
    GameObject& b = Sphere("b", {0, 0, 0}, 0.5f);
    GameObject& c = Sphere("c", {0, 0, 0}, 0.5f);
    a.GetComponent<Collider>()->SetEnabled(false);
    b.SetActive(false);
    Destroy(c);
    // "c" is still listed because Destroy only marks it, while switching off the collider of "a"
    // and deactivating "b" count at once.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"c"}));
    _world.Step();  // the removal takes effect at the end of the frame
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1.0f).empty());
    // Switching on again also counts at once: the query below runs without a step or a sync.
    a.GetComponent<Collider>()->SetEnabled(true);
    b.SetActive(true);
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"a", "b"}));
}

TEST_F(PhysicsComponents, RayStopsAtTheFirstColliderOfTheMask) {
    Box("crate", {0, 0, 2}, {1, 1, 1});
    Box("wall", {0, 0, 5}, {4, 4, 1}, LayerMask::NameToLayer("Wall"));
    RaycastHit hit;
    // The crate stands in front, with its near face at 1.5, but is not on the Wall layer, so the
    // ray passes it and meets the wall at 5 - 0.5 = 4.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, LayerMask::GetMask("Wall")));
    EXPECT_EQ(hit.collider->gameObject().name(), "wall");
    EXPECT_EQ(hit.transform(), &hit.collider->transform());
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    // A maximum distance of 4 ends half a unit short of the wall's face.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, LayerMask::GetMask("Wall")));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "crate");
    // One-entry buffer, no allocation per call.
    RaycastHit one[1];
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, one), 1);
    EXPECT_EQ(one[0].collider->gameObject().name(), "crate");
}

TEST_F(PhysicsComponents, SphereCastAllListsStartOverlapsFirst) {
    // Created first but expected second, so creation order cannot be what puts "here" in front.
    Sphere("ahead", {0, 0, 5}, 1.0f);
    Sphere("here", {0.5f, 0, 0}, 0.5f);
    const std::vector<RaycastHit> hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 10.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "here");
    // A shape that already overlaps the sphere at its start (0.5 apart, radii adding up to 1) is
    // reported with distance 0 and the point (0, 0, 0).
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector3(0, 0, 0));
    EXPECT_EQ(hits[1].collider->gameObject().name(), "ahead");
    // The cast sphere stops when the surfaces touch: 5 - 1 - 0.5 = 3.5.
    EXPECT_NEAR(hits[1].distance, 3.5f, 1e-5f);
}

TEST_F(PhysicsComponents, MoverSlidesStopsAndRests) {
    // The top face is at y = -0.5 + 0.5 = 0, so expected heights of the feet can be read as
    // heights above the ground.
    Box("ground", {0, -0.5f, 0}, {100, 1, 100});
    Box("wall", {2, 1, 0}, {1, 2, 20});
    CharacterController& mover = Mover("mover", {0, 1, 0});
    _world.Step();
    // Falls onto the ground: Below, grounded, velocity = displacement / frame time.
    const CollisionFlags landed = mover.Move({0, -2, 0});
    EXPECT_EQ(landed, CollisionFlags::Below);
    EXPECT_TRUE(mover.isGrounded());
    // The feet stop one skin width, 0.08, above the floor rather than on it.
    EXPECT_NEAR(mover.transform().position().y, 0.08f, 1e-3f);
    // Uses the distance covered, not the one asked for: -0.92 * 60 = -55.2, where the full -2
    // would give -120.
    EXPECT_NEAR(mover.velocity().y, (0.08f - 1.0f) * 60.0f, 0.1f);
    // Into the wall at an angle: slides along it.
    const CollisionFlags slid = mover.Move({2, -0.1f, 2});
    EXPECT_TRUE(HasAny(slid, CollisionFlags::Sides));
    EXPECT_TRUE(HasAny(slid, CollisionFlags::Below));
    // The wall's face at 1.5, less the capsule radius and the skin, gives 0.92.
    EXPECT_NEAR(mover.transform().position().x, 1.5f - 0.5f - 0.08f, 1e-3f);
    EXPECT_GT(mover.transform().position().z, 1.9f);
    // Moving away from the ground without gravity: not grounded.
    mover.Move({-1, 0.5f, 0});
    EXPECT_FALSE(mover.isGrounded());
}

TEST_F(PhysicsComponents, MoversBlockEachOtherAndIgnoreTheirOwnColliders) {
    Box("ground", {0, -0.5f, 0}, {100, 1, 100});
    CharacterController& a = Mover("a", {0, 0, 0});
    a.gameObject().AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});  // like a hit box
    CharacterController& b = Mover("b", {3, 0, 0});
    // Asks for 20 * 0.2 = 4 units with only 1.92 free, so the last moves all press against "b".
    for (int i = 0; i < 20; ++i) {
        a.Move({0.2f, 0, 0});
        _world.Step();
    }
    // Two radii of 0.5 plus one skin of 0.08; the skins of the two movers do not add up.
    EXPECT_NEAR(b.transform().position().x - a.transform().position().x, 1.08f, 1e-3f);
    EXPECT_EQ(b.transform().position(), Vector3(3, 0, 0));
}

TEST_F(PhysicsComponents, RemovedMoverStopsBlockingAtTheEndOfTheFrame) {
    CharacterController& a = Mover("a", {0, 0, 0});
    CharacterController& b = Mover("b", {2, 0, 0});
    Ref<CharacterController> removed = b;
    // Destroys the component and not its object, which is why "b" can still be found by name at
    // the end.
    Destroy(b);
    a.Move({3, 0, 0});  // still there this frame
    EXPECT_NEAR(a.transform().position().x, 2.0f - 1.08f, 1e-3f);
    _world.Step();
    // The Ref turns false once the component is gone, so it can be tested where the plain
    // reference `b` must no longer be used.
    EXPECT_FALSE(removed);
    a.Move({3, 0, 0});
    // 0.92 + 3 = 3.92, straight through the place at x = 2 where the other mover stood.
    EXPECT_NEAR(a.transform().position().x, 3.92f, 1e-3f);
    // The object stays (as a corpse would), with no mover left.
    EXPECT_NE(GameObject::Find("b"), nullptr);
    EXPECT_EQ(GameObject::Find("b")->GetComponent<CharacterController>(), nullptr);
}

TEST_F(PhysicsComponents, MoverWalkingIntoATriggerNotifiesBothObjectsOnce) {
    GameObject& exit = Box("exit", {0, 1, 0}, {2, 2, 2});
    exit.GetComponent<Collider>()->SetIsTrigger(true);
    auto& exitLog = exit.AddComponent<TriggerLog>();
    CharacterController& mover = Mover("player", {0, 0, -5});
    auto& moverLog = mover.gameObject().AddComponent<TriggerLog>();
    // The mover gets from z = -5 to 0 in about 50 frames and spends the rest inside the trigger,
    // where staying must not notify again.
    for (int i = 0; i < 90; ++i) {
        mover.Move({0, 0, 0.1f});  // walks in at 6 units per second and stays on top of it
        if (mover.transform().position().z > 0) mover.transform().SetPosition({0, 0, 0});
        _world.Step();
    }
    EXPECT_EQ(exitLog.entered, (std::vector<std::string>{"player"}));
    EXPECT_EQ(moverLog.entered, (std::vector<std::string>{"exit"}));
    // Out and in again: a second notification.
    mover.transform().SetPosition({0, 0, -5});
    // Two frames hold at least one fixed step, which is needed for the world to see the mover
    // outside before it comes back.
    _world.Step(2);
    mover.transform().SetPosition({0, 0, 0});
    _world.Step(2);
    EXPECT_EQ(exitLog.entered.size(), 2u);
}

TEST_F(PhysicsComponents, BodyFlyingThroughATriggerNotifiesOnce) {
    GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2});
    zone.GetComponent<Collider>()->SetIsTrigger(true);
    auto& zoneLog = zone.AddComponent<TriggerLog>();
    GameObject& shot = _world.Create("shot", {-6, 0, 0});
    auto& shotLog = shot.AddComponent<TriggerLog>();
    auto& body = shot.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    shot.AddComponent<SphereCollider>().SetRadius(0.25f);
    // At 0.2 units per fixed step the shot overlaps the zone for about a dozen steps in a row, yet
    // one notification is expected.
    body.SetVelocity({10, 0, 0});
    _world.StepSeconds(1.5);
    // About 15 units in 1.5 s from x = -6 ends near 9, past the zone, so the trigger did not stop
    // the body.
    EXPECT_GT(shot.transform().position().x, 5.0f);
    EXPECT_EQ(zoneLog.entered, (std::vector<std::string>{"shot"}));
    EXPECT_EQ(shotLog.entered, (std::vector<std::string>{"zone"}));
}

TEST_F(PhysicsComponents, TriggerMovedOntoAMoverNotifies) {
    CharacterController& mover = Mover("zombie", {0, 0, 0});
    auto& moverLog = mover.gameObject().AddComponent<TriggerLog>();
    GameObject& pool = Sphere("pool", {10, 0, 0}, 1.0f);
    pool.GetComponent<Collider>()->SetIsTrigger(true);
    // Gives the world steps with the two apart, so that the later contact counts as a new one.
    _world.Step(3);
    EXPECT_TRUE(moverLog.entered.empty());
    // Only the trigger is moved here; the mover makes no Move call in this test, and the contact
    // must still be noticed.
    pool.transform().SetPosition({0.5f, 0.5f, 0});
    _world.Step(3);
    EXPECT_EQ(moverLog.entered, (std::vector<std::string>{"pool"}));
}

// Reacts to contacts the way game code does: switches the other collider off or destroys the
// other object.
class ContactReaction final : public Component {
public:
    bool disableOther = false;
    bool destroyOther = false;
    void OnTriggerEnter(Collider& other) override {
        if (disableOther) other.SetEnabled(false);
        // Runs while contacts are being reported. The object is only marked here and goes at the
        // end of the frame, so `other` stays usable by handlers called later in the step.
        if (destroyOther) Destroy(other.gameObject());
    }
};

TEST_F(PhysicsComponents, HandlersMaySwitchOffOrDestroyWhatEntered) {
    GameObject& zone = Box("zone", {0, 0, 0}, {4, 2, 2});
    zone.GetComponent<Collider>()->SetIsTrigger(true);
    auto& reaction = zone.AddComponent<ContactReaction>();
    GameObject& switched = Sphere("switched", {10, 0, 0}, 0.5f);
    auto& switchedLog = switched.AddComponent<TriggerLog>();
    GameObject& doomed = Sphere("doomed", {10, 0, 5}, 0.5f);
    std::vector<std::string> doomedHeard;
    // The log dies with its object before the checks run, so the names are also collected in a
    // vector owned by the test.
    doomed.AddComponent<TriggerLog>().sink = &doomedHeard;
    _world.Step(2);

    // A collider switched off by the first handler of its pair gets no notification itself.
    reaction.disableOther = true;
    // Inside the zone, which spans x from -2 to 2. The zone's handler runs before the one on
    // "switched" and turns the collider off in between.
    switched.transform().SetPosition({-1, 0, 0});
    _world.Step(2);
    EXPECT_TRUE(switchedLog.entered.empty());
    // An object whose destruction is pending still hears about this step's contacts.
    reaction.disableOther = false;
    reaction.destroyOther = true;
    doomed.transform().SetPosition({1, 0, 0});
    _world.Step(2);
    EXPECT_EQ(doomedHeard, (std::vector<std::string>{"zone"}));
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
}

TEST_F(PhysicsComponents, BodyFallsWithGravityAndTakesContinuousForce) {
    _world.SetFrameDuration(0.02);  // one fixed step per frame
    GameObject& falling = _world.Create("falling", {0, 0, 0});
    falling.AddComponent<Rigidbody>();
    GameObject& pushed = _world.Create("pushed", {0, 0, 0});
    auto& body = pushed.AddComponent<Rigidbody>();
    body.SetMass(2.0f);
    body.SetUseGravity(false);
    for (int i = 0; i < 50; ++i) {
        // A force acts for one step only, so a steady push has to add it again before each one.
        body.AddForce({10, 0, 0});
        _world.Step();
    }
    EXPECT_NEAR(falling.GetComponent<Rigidbody>()->velocity().y, -9.81f, 1e-4f);
    // Velocity is updated before position, so step n moves by n * 9.81 * 0.02². Over 50 steps that
    // is 0.003924 * 1275 = 5.0031, a little more than the 4.905 of the exact formula.
    EXPECT_NEAR(falling.transform().position().y, -5.0031f, 1e-3f);
    EXPECT_NEAR(body.velocity().x, 5.0f, 1e-4f);
    // The same sum with an acceleration of 10 / 2 = 5: 5 * 0.0004 * 1275 = 2.55.
    EXPECT_NEAR(pushed.transform().position().x, 2.55f, 1e-3f);
}

TEST_F(PhysicsComponents, BodyCarriesChildCollidersAndTeleportsWithItsTransform) {
    GameObject& body = _world.Create("body", {0, 5, 0});
    auto& rb = body.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    GameObject& part = _world.Create("part");
    part.transform().SetParent(&body.transform(), false);
    part.transform().SetLocalPosition({0, 0, 1});
    auto& collider = part.AddComponent<SphereCollider>();
    collider.SetRadius(0.5f);
    // The collider has no body on its own object and attaches to the one on its parent.
    EXPECT_EQ(collider.attachedRigidbody(), &rb);
    rb.SetVelocity({1, 0, 0});
    _world.SetFrameDuration(0.02);
    _world.Step(50);
    EXPECT_NEAR(body.transform().position().x, 1.0f, 1e-3f);
    EXPECT_EQ(Physics::OverlapSphere({1, 5, 1}, 0.1f).size(), 1u);
    // Moving the object by hand teleports the body; its velocity stays.
    body.transform().SetPosition({-10, 5, 0});
    _world.Step();
    // The step after the teleport still applies the velocity: -10 + 1 * 0.02 = -9.98.
    EXPECT_NEAR(body.transform().position().x, -9.98f, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    // Removing the body (at the end of the next frame, after one more step) leaves the
    // collider where it is.
    Destroy(rb);
    _world.Step(3);
    EXPECT_EQ(collider.attachedRigidbody(), nullptr);
    // Only the first of the three frames still moves the body, from -9.98 to -9.96; the other two
    // leave the part in place.
    EXPECT_NEAR(part.transform().position().x, -9.96f, 1e-3f);
    EXPECT_EQ(Physics::OverlapSphere({-9.96f, 5, 1}, 0.1f).size(), 1u);
}

TEST_F(PhysicsComponents, SceneFilesSetTheFields) {
    _world.LoadSceneFromText(R"({"objects": [
        {"name": "Ground", "layer": 9, "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [10, 1, 10], "isTrigger": false}]},
        {"name": "Blob", "position": [0, 3, 0],
         "components": [{"type": "Rigidbody", "mass": 2, "drag": 0.5, "useGravity": true,
                         "constraints": "FreezeRotation"},
                        {"type": "SphereCollider", "radius": 0.25, "isTrigger": true}]},
        {"name": "Player", "position": [3, 0, 0],
         "components": [{"type": "CharacterController", "center": [0, 1, 0], "radius": 0.4,
                         "height": 1.8, "skinWidth": 0.05, "slopeLimit": 30, "stepOffset": 0.2},
                        {"type": "CapsuleCollider", "center": [0, 1, 0], "direction": 2}]}
    ]})");
    auto* ground = GameObject::Find("Ground")->GetComponent<BoxCollider>();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->size(), Vector3(10, 1, 10));
    auto* blob = GameObject::Find("Blob")->GetComponent<Rigidbody>();
    EXPECT_EQ(blob->mass(), 2.0f);
    EXPECT_EQ(blob->constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_TRUE(GameObject::Find("Blob")->GetComponent<SphereCollider>()->isTrigger());
    auto* player = GameObject::Find("Player")->GetComponent<CharacterController>();
    EXPECT_EQ(player->stepOffset(), 0.2f);
    EXPECT_EQ(GameObject::Find("Player")->GetComponent<CapsuleCollider>()->direction(), 2);
    // The blob falls onto the ground layer and reports it.
    auto& log = GameObject::Find("Blob")->AddComponent<TriggerLog>();
    // The blob has 2.75 units of free fall below it, which it covers within the second even with
    // its drag.
    _world.StepSeconds(1.0);
    EXPECT_EQ(log.entered, (std::vector<std::string>{"Ground"}));
}

TEST_F(PhysicsComponents, BadFieldValuesAreLoadErrors) {
    // Text where a vector is expected.
    EXPECT_THROW(_world.LoadSceneFromText(R"({"objects": [{"name": "A", "components": [
        {"type": "BoxCollider", "size": "big"}]}]})"),
                 LoadError);
    // The right kind of value, but a name that is not one of the constraints.
    EXPECT_THROW(_world.LoadSceneFromText(R"({"objects": [{"name": "A", "components": [
        {"type": "Rigidbody", "constraints": "FreezeEverything"}]}]})"),
                 LoadError);
    // `isTrigger` is accepted on box and sphere colliders, but a scene file may not set it on a
    // character controller.
    EXPECT_THROW(_world.LoadSceneFromText(R"({"objects": [{"name": "A", "components": [
        {"type": "CharacterController", "isTrigger": true}]}]})"),
                 LoadError);
}

}  // namespace
}  // namespace Platform::Testing
