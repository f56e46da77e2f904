// Pooled clones (Spawn): parked instead of freed when destroyed, handed out again as new ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/templates.hpp"
#include "platform/scene/type_registry.hpp"
#include "tests/support/test_world.hpp"

namespace SceneTests {

// Counts its hooks; `hits` is run-time state that a new clone starts without.
class PoolProbe : public Platform::Component {
public:
    int setting = 7;
    int awakes = 0;
    int starts = 0;
    int disables = 0;
    int destroys = 0;
    int hits = 0;
    void Awake() override {
        ++awakes;
        hits = 0;
    }
    void Start() override { ++starts; }
    void Update() override { ++hits; }
    void OnDisable() override { ++disables; }
    void OnDestroy() override { ++destroys; }
    void VisitFields(Platform::FieldVisitor& v) override { v.Field("setting", setting); }
};

}  // namespace SceneTests

ZH_REGISTER_TYPE(SceneTests::PoolProbe, "PoolProbe")

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;
using SceneTests::PoolProbe;

// A shot: a probe on the root and one on a child ("Spark") placed off the root.
GameObject& ShotTemplate() {
    GameObject& shot = Templates::Create("Shot");
    shot.AddComponent<PoolProbe>().setting = 1;
    GameObject& spark = Templates::CreateChild(shot, "Spark");
    spark.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    spark.AddComponent<PoolProbe>().setting = 2;
    return shot;
}

TEST(PoolTest, ADestroyedCloneIsParkedAndComesBackAsANewOneOnceAllOfItIsParked) {
    TestWorld world;
    GameObject& shot = ShotTemplate();
    GameObject& first = Spawn(shot, {1.0f, 0.0f, 0.0f}, Math::Identity());
    GameObject& spark = first.transform().GetChild(0).gameObject();
    auto* root = first.GetComponent<PoolProbe>();
    auto* sparkProbe = spark.GetComponent<PoolProbe>();
    world.Step(3);
    EXPECT_EQ(root->starts, 1);
    EXPECT_GT(root->hits, 0);

    // The spark leaves the shot (an impact left behind), then the shot goes.
    spark.transform().SetParent(nullptr, true);
    first.transform().SetPosition({9.0f, 0.0f, 9.0f});
    Destroy(first);
    world.Step();
    EXPECT_FALSE(first.activeInHierarchy());
    EXPECT_EQ(root->disables, 1);
    EXPECT_EQ(root->destroys, 0);
    EXPECT_EQ(FindObjectsOfType<PoolProbe>(true), std::vector<PoolProbe*>{sparkProbe});

    // The spark is still in play: a spawn now makes a new clone.
    GameObject& second = Spawn(shot, {0.0f, 0.0f, 0.0f}, Math::Identity());
    EXPECT_NE(&second, &first);
    Destroy(spark);
    world.Step();
    EXPECT_EQ(sparkProbe->destroys, 0);

    GameObject& other = world.Create("Other");
    GameObject& third = Spawn(shot, {5.0f, 0.0f, 0.0f}, Math::Identity());
    ASSERT_EQ(&third, &first);
    ASSERT_EQ(third.transform().childCount(), 1u);
    EXPECT_EQ(&third.transform().GetChild(0).gameObject(), &spark);
    EXPECT_TRUE(spark.activeInHierarchy());
    EXPECT_EQ(spark.transform().position(), Vector3(5.0f, 0.5f, 0.0f));
    EXPECT_EQ(root->awakes, 2);
    EXPECT_EQ(root->hits, 0);
    EXPECT_EQ(root->setting, 1);
    // Last in the creation order, as a new clone: after the one made before it and "Other".
    const auto objects = world.world().objects();
    const auto at = [&](const GameObject& o) {
        return std::find_if(objects.begin(), objects.end(),
                            [&](const auto& owned) { return owned.get() == &o; }) -
               objects.begin();
    };
    EXPECT_GT(at(third), at(other));
    EXPECT_GT(at(third), at(second));
    world.Step();
    EXPECT_EQ(root->starts, 2);
    EXPECT_EQ(root->hits, 1);
}

TEST(PoolTest, ReservedClonesServeSpawnsAndChangedOnesAreFreedAsUsual) {
    TestWorld world;
    GameObject& shot = ShotTemplate();
    ReserveSpawns(shot, 2);
    const std::size_t objects = world.world().objects().size();
    EXPECT_TRUE(FindObjectsOfType<PoolProbe>(true).empty());
    GameObject& a = Spawn(shot, {0.0f, 0.0f, 0.0f}, Math::Identity());
    GameObject& b = Spawn(shot, {0.0f, 0.0f, 0.0f}, Math::Identity());
    EXPECT_NE(&a, &b);
    EXPECT_EQ(world.world().objects().size(), objects);
    EXPECT_EQ(a.GetComponent<PoolProbe>()->awakes, 2);  // once reserved, once spawned

    // A clone that lost a component is an ordinary one: freed with OnDestroy.
    Destroy(*a.transform().GetChild(0).gameObject().GetComponent<PoolProbe>());
    world.Step();
    Destroy(a);
    world.Step();
    EXPECT_EQ(world.world().objects().size(), objects - 2);
    GameObject& c = Spawn(shot, {0.0f, 0.0f, 0.0f}, Math::Identity());
    EXPECT_NE(&c, &b);
    EXPECT_EQ(world.world().objects().size(), objects);
}

// Spawns a clone of `original` in its Update once `armed`.
class Spawner : public Component {
public:
    const GameObject* original = nullptr;
    bool armed = false;
    GameObject* spawned = nullptr;
    void Update() override {
        if (!armed) return;
        armed = false;
        spawned = &Spawn(*original, {0.0f, 0.0f, 0.0f}, Math::Identity());
    }
};

// A respawn in the middle of the Update loop moves the clone's entries to the end of the list:
// every other component still gets exactly one Update in that frame.
TEST(PoolTest, ARespawnDuringTheUpdateLoopSkipsNoOtherUpdate) {
    TestWorld world;
    GameObject& shot = ShotTemplate();
    GameObject& parked = Spawn(shot, {0.0f, 0.0f, 0.0f}, Math::Identity());
    auto& before = world.Create("Before").AddComponent<PoolProbe>();
    auto& spawner = world.Create("Spawner").AddComponent<Spawner>();
    spawner.original = &shot;
    auto& after = world.Create("After").AddComponent<PoolProbe>();
    world.Step();
    Destroy(parked);
    world.Step();
    const int beforeHits = before.hits;
    const int afterHits = after.hits;
    spawner.armed = true;
    world.Step();
    EXPECT_EQ(spawner.spawned, &parked);
    EXPECT_EQ(before.hits, beforeHits + 1);
    EXPECT_EQ(after.hits, afterHits + 1);
    world.Step();
    EXPECT_EQ(after.hits, afterHits + 2);
    EXPECT_EQ(parked.GetComponent<PoolProbe>()->hits, 1);  // started in the frame after its spawn
}

}  // namespace
