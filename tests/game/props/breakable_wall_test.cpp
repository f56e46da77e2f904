/*
 * Tests a breakable wall along the two routes that bring it down: a direct Die() and a moving body
 * striking its fractured model. The fixture loads one scene, keeps pointers to the wall, the model
 * and the damage points, and steps once before a test begins. Both routes explode the model,
 * switch off the collider and play the dust, but only Die() also switches off the damage points
 * and decals. A separate test builds walls that lack most of their parts.
 */
#include "game/props/breakable_wall.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/props/breakable_wall_damage_point.hpp"
#include "platform/fracture/fractured_model.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Game::BreakableWall;
using Game::BreakableWallDamagePoint;
using Platform::Testing::TestWorld;

// A wall across the road at z = 5 with two damage points, two decals, an intact look of its own
// and a dust effect, as a level file describes it.
constexpr const char* WALL_SCENE = R"({"objects": [
  {"name": "Ground", "layer": 9, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Wall", "tag": "Wall", "layer": 12, "position": [0, 1.5, 5],
   "components": [
     {"type": "BoxCollider", "size": [4, 3, 0.6]},
     {"type": "MeshRenderer", "mesh": "Box", "scale": [4, 3, 0.6]},
     {"type": "FracturedModel", "size": [4, 3, 0.6], "columns": 4, "rows": 3, "strikeMomentum": 20},
     {"type": "BreakableWall", "explosionForce": 20,
      "fracturedObject": {"path": "Wall", "component": "FracturedModel"},
      "collider": {"path": "Wall", "component": "BoxCollider"},
      "renderer": {"path": "Wall", "component": "MeshRenderer"},
      "destroyedParticles": {"path": "Wall/Dust", "component": "ParticleEffect"},
      "damageRenderers": [{"path": "Wall/Crack1", "component": "MeshRenderer"},
                          {"path": "Wall/Crack2", "component": "MeshRenderer"}]}],
   "children": [
     {"name": "Dust", "components": [{"type": "ParticleEffect", "duration": 1.5}]},
     {"name": "Crack1", "position": [-1, 0, -0.31], "components": [{"type": "MeshRenderer", "mesh": "Plane"}]},
     {"name": "Crack2", "position": [1, 0.5, -0.31], "components": [{"type": "MeshRenderer", "mesh": "Plane"}]},
     {"name": "Point1", "tag": "Wall", "layer": 12, "position": [-1, -0.5, -0.4],
      "components": [{"type": "SphereCollider", "radius": 0.4},
                     {"type": "BreakableWallDamagePoint", "maxHealth": 5,
                      "parentBreakableWall": {"path": "Wall", "component": "BreakableWall"}}]},
     {"name": "Point2", "tag": "Wall", "layer": 12, "position": [1, -0.5, -0.4],
      "components": [{"type": "SphereCollider", "radius": 0.4},
                     {"type": "BreakableWallDamagePoint", "maxHealth": 5,
                      "parentBreakableWall": {"path": "Wall", "component": "BreakableWall"}}]}]}]})";

// The pointers do not own anything: they lead into the scene held by _world and last only as long
// as that scene stays loaded.
class BreakableWallTest : public ::testing::Test {
protected:
    BreakableWallTest() {
        _world.LoadSceneFromText(WALL_SCENE);
        _wall = _world.world().FindObjectOfType<BreakableWall>();
        _model = _world.world().FindObjectOfType<FracturedModel>();
        for (auto* point : _world.world().FindObjectsOfType<BreakableWallDamagePoint>())
            _points.push_back(point);
        // The tests look at the wall after this first step, by which time the points are
        // registered and the wall's own renderer is off.
        _world.Step();
    }

    // Reads each point's own flag, so the state of the parent wall does not matter. The scene has
    // to supply both points, since they are indexed unchecked.
    bool PointsActive() const {
        return _points[0]->gameObject().activeSelf() && _points[1]->gameObject().activeSelf();
    }
    // Find returns nothing for a decal that has been switched off, so a null result stands for
    // hidden.
    bool DecalsActive() {
        return _world.world().Find("Crack1") != nullptr && _world.world().Find("Crack2") != nullptr;
    }

    TestWorld _world;
    BreakableWall* _wall = nullptr;
    FracturedModel* _model = nullptr;
    std::vector<BreakableWallDamagePoint*> _points;
};

TEST_F(BreakableWallTest, StartsDrawnByItsFracturedModelWithItsPointsRegistered) {
    ASSERT_TRUE(_wall && _model);
    ASSERT_EQ(_points.size(), 2u);
    EXPECT_EQ(_wall->damagePoints.size(), 2u);
    EXPECT_FALSE(_wall->renderer->enabled());  // the intact look is the model's chunks
    // This renderer sits on the wall's own object, so only the component is disabled; hiding the
    // object would take the collider and the model with it. A renderer on another object is
    // treated differently, as BreakableWallBare shows.
    EXPECT_TRUE(_wall->gameObject().activeSelf());
    EXPECT_TRUE(_wall->collider->enabled());
    // 4 columns by 3 rows make 12 chunks.
    EXPECT_EQ(_model->Chunks().size(), 12u);
}

TEST_F(BreakableWallTest, DamagePointsAbsorbEveryHit) {
    int damaged = 0;
    int died = 0;
    for (auto* point : _points) {
        point->Damaged.Add([&] { ++damaged; });
        point->Died.Add([&](Game::Damageable&) { ++died; });
    }
    // The amounts cover a light hit, exactly the full health of 5, far more than that, a negative
    // value and zero. Each one reports true, meaning the hit was taken, yet health stays at 5 and
    // neither event fires.
    for (const float amount : {1.0f, 5.0f, 1000.0f, -3.0f, 0.0f}) {
        EXPECT_TRUE(_points[0]->TakeDamage(amount)) << amount;
        EXPECT_EQ(_points[0]->CurrentHealth(), 5.0f);
        EXPECT_TRUE(_points[0]->IsAlive());
    }
    _points[1]->SetInvulnerable(true);
    EXPECT_TRUE(_points[1]->TakeDamage(10.0f));  // absorbed, invulnerable or not
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(died, 0);
    EXPECT_FALSE(_model->IsExploded());
}

TEST_F(BreakableWallTest, DieBreaksTheWallAndSwitchesEverythingOff) {
    // Fetched before the break so that the same effect can be counted through both calls to Die().
    ParticleEffect* dust = _wall->destroyedParticles.Get();
    _wall->Die();
    EXPECT_TRUE(_model->IsExploded());
    EXPECT_FALSE(PointsActive());
    EXPECT_FALSE(DecalsActive());
    EXPECT_FALSE(_wall->collider->enabled());
    EXPECT_FALSE(_wall->renderer->enabled());
    EXPECT_TRUE(dust->IsPlaying());
    EXPECT_EQ(dust->PlayCount(), 2);  // by Die, and by the model's exploded notification

    // Again: the model explodes only once; everything stays off.
    _wall->EnableSceneObject();
    _wall->Die();
    // Only one more play, 2 to 3: Die() starts the dust again, but the model has already exploded
    // and sends no second notification.
    EXPECT_EQ(dust->PlayCount(), 3);
    EXPECT_FALSE(_wall->collider->enabled());
    EXPECT_FALSE(_wall->renderer->enabled());
    EXPECT_FALSE(DecalsActive());

    // The road is open: a body rolls through where the wall stood.
    _world.StepSeconds(0.5);
    // The mask selects layer 12, which the scene gives to the wall and its points; the ground is
    // on layer 9 and stays out of the check.
    EXPECT_FALSE(Physics::CheckSphere({0.0f, 1.5f, 5.0f}, 0.2f, 1 << 12));
}

TEST_F(BreakableWallTest, AStrikeBreaksTheWallButLeavesPointsAndDecals) {
    // The ram's front starts at z = 1.5 and the wall's near face is at 5 - 0.3 = 4.7, so 3.2 units
    // at speed 15 take about 0.21 seconds, well within the half second stepped. It flies at x = 0,
    // y = 1.5, about 1.12 from the centre line of each point, more than the two radii of 0.5 +
    // 0.4, so it passes between them and meets the wall itself.
    GameObject& ram = _world.Create("Ram", {0.0f, 1.5f, 1.0f});
    ram.AddComponent<SphereCollider>().SetRadius(0.5f);
    auto& body = ram.AddComponent<Rigidbody>();
    // Mass 3 at speed 15 gives a momentum of 45, above the model's strikeMomentum of 20.
    body.SetMass(3.0f);
    // Without gravity the ram keeps its height and arrives where it was aimed.
    body.SetUseGravity(false);
    Physics::SyncTransforms();
    body.SetVelocity({0.0f, 0.0f, 15.0f});
    ParticleEffect* dust = _wall->destroyedParticles.Get();

    _world.StepSeconds(0.5);
    EXPECT_TRUE(_model->IsExploded());
    EXPECT_EQ(_model->StrikeCount(), 1);
    EXPECT_FALSE(_wall->collider->enabled());
    // Once, not twice as with Die(): here only the model's exploded notification plays the dust.
    EXPECT_EQ(dust->PlayCount(), 1);
    EXPECT_TRUE(PointsActive());
    EXPECT_TRUE(DecalsActive());
}

TEST(BreakableWallBare, StartsAndBreaksWithoutItsOptionalParts) {
    TestWorld world;
    // Three walls with different gaps: "Wall" has no parts at all, "Modelled" has only a fractured
    // model, and "Separate" has only a renderer, which sits on another object.
    world.LoadSceneFromText(R"({"objects": [
      {"name": "Wall", "components": [{"type": "BreakableWall"}]},
      {"name": "Modelled", "components": [{"type": "FracturedModel"},
        {"type": "BreakableWall", "fracturedObject": {"path": "Modelled", "component": "FracturedModel"}}]},
      {"name": "Look", "components": [{"type": "MeshRenderer"}]},
      {"name": "Separate", "components": [{"type": "BreakableWall",
        "renderer": {"path": "Look", "component": "MeshRenderer"}}]}]})");
    world.Step();
    // Each wall dies twice, so both the first break and the repeat have to cope with absent
    // colliders, effects and points.
    for (BreakableWall* wall : world.world().FindObjectsOfType<BreakableWall>()) {
        wall->Die();
        wall->Die();
    }
    // A renderer on another object hides with its object at the start, and comes back on request.
    auto* separate = world.world().Find("Separate")->GetComponent<BreakableWall>();
    ASSERT_TRUE(separate->renderer);
    // Kept as a pointer because the object is inactive at this point, and a search by name would
    // not return it.
    GameObject* look = &separate->renderer->gameObject();
    EXPECT_FALSE(look->activeSelf());
    separate->EnableSceneObject();
    EXPECT_TRUE(look->activeSelf());
    EXPECT_TRUE(world.world().Find("Modelled")->GetComponent<FracturedModel>()->IsExploded());
    // One more frame with the walls broken, so that trouble in a later update would surface too.
    world.Step();
}

}  // namespace
