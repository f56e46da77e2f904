/*
 * Tests a model that cuts itself into box-shaped chunks, or uses chunks authored as its children,
 * and lets them fly apart once. The tests build a wall, from scene text or in code, then trigger
 * the explosion by a direct call or by throwing a ball at it, and step the world to watch the
 * result. The settings have to be in place before the model becomes active, so walls made in code
 * are set up while inactive. Chunks are held by Ref, which tests false once its object is gone.
 */
#include "platform/fracture/fractured_model.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

class FracturedModelTest : public ::testing::Test {
protected:
    // A 4 x 3 x 0.5 wall standing on the ground at z = 5, cut 4 x 3. Its settings are in place
    // when it is created (as from a data file): the object is built inactive, then activated.
    FracturedModel& MakeWall(float chunkLifetime = 4.0f) {
        // The ground box is 1 high with its centre at -0.5, so its top is at 0, where the 3 high
        // wall centred at 1.5 has its foot.
        GameObject& ground = _world.Create("Ground", {0.0f, -0.5f, 0.0f});
        ground.AddComponent<BoxCollider>().SetSize({60.0f, 1.0f, 60.0f});

        GameObject& wall = _world.world().CreateGameObject("Wall");
        wall.SetActive(false);
        wall.transform().SetPosition({0.0f, 1.5f, 5.0f});
        wall.SetLayer(12);
        // A reference to the component itself, so the Exploded handler added below can still use
        // it after this function has returned.
        auto& solid = wall.AddComponent<BoxCollider>();
        solid.SetSize({4.0f, 3.0f, 0.5f});
        auto& model = wall.AddComponent<FracturedModel>();
        model.size = {4.0f, 3.0f, 0.5f};
        model.columns = 4;
        model.rows = 3;
        model.chunkLifetime = chunkLifetime;
        wall.SetActive(true);
        // As a breakable wall does: the solid shape goes when the pieces fly.
        model.Exploded.Add([&solid] { solid.SetEnabled(false); });
        return model;
    }

    TestWorld _world;
};

TEST_F(FracturedModelTest, CutsItselfIntoChunksFillingItsSize) {
    _world.LoadSceneFromText(
        R"({"objects": [{"name": "Wall", "position": [0, 1.5, 5], "layer": 12, "components": [
        {"type": "FracturedModel", "size": [4, 3, 0.5], "columns": 4, "rows": 3, "color": "#FF0000"}]}]})");
    const auto* model = _world.world().FindObjectOfType<FracturedModel>();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Chunks().size(), 12u);

    // Starts with the bounds inside out, so the first chunk replaces both.
    Vector3 min{1e9f}, max{-1e9f};
    for (const Ref<GameObject>& chunk : model->Chunks()) {
        ASSERT_TRUE(chunk);
        EXPECT_EQ(chunk->transform().parent(), &model->transform());
        EXPECT_EQ(chunk->layer(), 12);
        const auto* look = chunk->GetComponent<MeshRenderer>();
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->mesh, MeshKind::Chunk);
        EXPECT_EQ(look->color, Color::Red());
        // One cell of the cut: 4 / 4 wide, 3 / 3 high and the full depth of 0.5.
        EXPECT_EQ(look->scale, (Vector3{1.0f, 1.0f, 0.5f}));
        EXPECT_EQ(chunk->GetComponent<Collider>(), nullptr);  // whole: the author's collider blocks
        min = glm::min(min, chunk->transform().localPosition());
        max = glm::max(max, chunk->transform().localPosition());
    }
    // Positions are chunk centres: four columns at x = -1.5, -0.5, 0.5, 1.5 and three rows at y =
    // -1, 0, 1, half a cell inside the wall's edges.
    EXPECT_EQ(min, (Vector3{-1.5f, -1.0f, 0.0f}));
    EXPECT_EQ(max, (Vector3{1.5f, 1.0f, 0.0f}));
    EXPECT_FALSE(model->IsExploded());
}

TEST_F(FracturedModelTest, AuthoredChunksAreUsedAndClonesDoNotCutAgain) {
    _world.LoadSceneFromText(R"({"objects": [{"name": "Statue", "components": [{"type": "FracturedModel"}],
        "children": [
          {"name": "Head", "position": [0, 2, 0], "components": [{"type": "FracturedChunk"}]},
          {"name": "Body", "position": [0, 1, 0], "components": [{"type": "FracturedChunk"}]},
          {"name": "Plinth"}]}]})");
    auto* model = _world.world().FindObjectOfType<FracturedModel>();
    ASSERT_NE(model, nullptr);
    // Only the children with a FracturedChunk count. The plinth is left out, and no pieces are cut
    // in addition to the authored ones.
    EXPECT_EQ(model->Chunks().size(), 2u);

    GameObject& copy = Instantiate(model->gameObject());
    const auto* cloned = copy.GetComponent<FracturedModel>();
    ASSERT_NE(cloned, nullptr);
    // The clone must find its own two copies. Four would mean it had gathered chunks twice, and
    // the parent check below rules out references to the original's chunks.
    EXPECT_EQ(cloned->Chunks().size(), 2u);
    for (const Ref<GameObject>& chunk : cloned->Chunks())
        EXPECT_EQ(chunk->transform().parent(), &copy.transform());
}

TEST_F(FracturedModelTest, ExplodesOnceAndItsChunksFlyApartAndGo) {
    FracturedModel& model = MakeWall(1.0f);
    _world.Step();
    ASSERT_EQ(model.Chunks().size(), 12u);

    int exploded = 0;
    model.Exploded.Add([&] { ++exploded; });
    std::vector<Vector3> before;
    // Taken before the blast, because the chunks lose their parent and start to move afterwards.
    for (const auto& chunk : model.Chunks()) before.push_back(chunk->transform().position());

    const Vector3 blast{0.0f, 1.5f, 4.0f};  // in front of the wall
    model.Explode(blast, 20.0f);
    // The second call must do nothing: the event is raised once and the chunks get no second push.
    model.Explode(blast, 20.0f);
    EXPECT_EQ(exploded, 1);
    EXPECT_TRUE(model.IsExploded());

    for (std::size_t i = 0; i < model.Chunks().size(); ++i) {
        GameObject& chunk = *model.Chunks()[i];
        EXPECT_EQ(chunk.transform().parent(), nullptr);
        EXPECT_EQ(chunk.transform().position(), before[i]);  // detached where it was
        ASSERT_NE(chunk.GetComponent<Rigidbody>(), nullptr);
        EXPECT_NE(chunk.GetComponent<BoxCollider>(), nullptr);
        // Pushed away from the blast (the wall lies at larger z), tipped upward.
        const Vector3 v = chunk.GetComponent<Rigidbody>()->velocity();
        const Vector3 away = glm::normalize(before[i] - blast);
        EXPECT_GT(v.z, 0.0f);
        EXPECT_GT(glm::dot(v, away), 0.0f);
        // Steeper than the straight line from the blast to the chunk, so some upward push was
        // added to the outward one.
        EXPECT_GT(glm::normalize(v).y, away.y);
    }

    // Well inside the lifetime of 1 second, so the chunks still exist and can be dereferenced.
    _world.StepSeconds(0.3);
    for (std::size_t i = 0; i < model.Chunks().size(); ++i) {
        EXPECT_GT(model.Chunks()[i]->transform().position().z, before[i].z + 0.5f);
    }
    // Brings the total to 1.1 seconds, just past the lifetime.
    _world.StepSeconds(0.8);
    for (const auto& chunk : model.Chunks()) EXPECT_FALSE(chunk);  // removed after their lifetime
    EXPECT_EQ(exploded, 1);
}

// A ball thrown at the wall from 3 units in front.
Rigidbody& Throw(TestWorld& world, float mass, float speed) {
    GameObject& ball = world.Create("Ball", {0.0f, 1.5f, 2.0f});
    ball.AddComponent<SphereCollider>().SetRadius(0.25f);
    auto& body = ball.AddComponent<Rigidbody>();
    body.SetMass(mass);
    // Without gravity the ball flies level and arrives with the momentum it was given.
    body.SetUseGravity(false);
    Physics::SyncTransforms();
    body.SetVelocity({0.0f, 0.0f, speed});
    return body;
}

TEST(FracturedModelStrikes, AHardStrikeExplodesItByItself) {
    // The strike is measured as mass times speed and the threshold is inclusive: 1 x 30 against 30
    // explodes. A threshold of 0 turns strikes off instead of letting every touch count; the last
    // ball carries a momentum of 100.
    struct Case {
        float strikeMomentum;
        float mass;
        float speed;
        bool explodes;
    };
    const std::vector<Case> cases{
        {30.0f, 2.0f, 20.0f, true},   // momentum 40
        {30.0f, 1.0f, 30.0f, true},   // exactly the threshold
        {30.0f, 0.5f, 20.0f, false},  // momentum 10: bounces off
        {0.0f, 5.0f, 20.0f, false},   // strikes switched off
    };
    for (const Case& c : cases) {
        // Each case gets its own world, so no ball or broken wall is left over from the one
        // before.
        TestWorld caseWorld;
        GameObject& wall = caseWorld.world().CreateGameObject("Wall");
        wall.transform().SetPosition({0.0f, 1.5f, 5.0f});
        wall.AddComponent<BoxCollider>().SetSize({4.0f, 3.0f, 0.5f});
        // Settings must be in place at creation (like data files): build it inactive first.
        wall.SetActive(false);
        auto& model = wall.AddComponent<FracturedModel>();
        model.size = {4.0f, 3.0f, 0.5f};
        model.strikeMomentum = c.strikeMomentum;
        wall.SetActive(true);
        int exploded = 0;
        model.Exploded.Add([&] { ++exploded; });

        Throw(caseWorld, c.mass, c.speed);
        // The ball has 2.5 units to cover from its front to the wall's face at z = 4.75. At 20
        // units per second that takes 0.125 seconds, which leaves time for the strike to be
        // handled.
        caseWorld.StepSeconds(0.5);
        EXPECT_EQ(model.IsExploded(), c.explodes) << "momentum " << c.mass * c.speed;
        EXPECT_EQ(exploded, c.explodes ? 1 : 0);
        // A strike below the threshold is not counted at all, so the count stays 0 when the light
        // ball bounces off.
        EXPECT_EQ(model.StrikeCount(), c.explodes ? 1 : 0);
    }
}

TEST_F(FracturedModelTest, WalkersAndStaticCollidersNeverStrike) {
    FracturedModel& model = MakeWall();
    GameObject& walker = _world.Create("Walker", {0.0f, 0.0f, 2.0f});
    auto& mover = walker.AddComponent<CharacterController>();
    mover.SetCenter({0.0f, 1.0f, 0.0f});
    _world.Step();
    for (int i = 0; i < 60; ++i) {
        // Sixty moves of 0.2 ask for 12 units, while the wall's face is 2.75 away, so the walker
        // keeps pushing against it for most of the loop.
        mover.Move({0.0f, 0.0f, 0.2f});  // 12 units per second straight into the wall
        _world.Step();
    }
    EXPECT_FALSE(model.IsExploded());
}

}  // namespace
