// The looks the scene drawer adds from the components' own state: motion from the animation
// controller, feedback flashes, outlines, silhouettes, paint splats, and HUD bars kept off the
// world.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "platform/presentation/animator.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/health_bar.hpp"
#include "platform/presentation/outline.hpp"
#include "platform/presentation/paint_brush.hpp"
#include "platform/presentation/paint_surface.hpp"
#include "platform/presentation/silhouette.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/scene_drawer.hpp"
#include "platform/ui/fill_image.hpp"
#include "tests/support/test_world.hpp"

namespace Platform {
namespace {

// Keeps what the look tests compare: glow and pose of the meshes, the rims, silhouettes, bars and
// decals. Lines and particles are accepted and dropped.
class LookQueue final : public RenderQueue {
public:
    struct Mesh {
        MeshKind kind;
        glm::mat4 model;
        Color color;
        Color glow;
    };
    struct Rim {
        MeshKind kind;
        Color color;
        float width;
    };
    std::vector<Mesh> meshes;
    std::vector<Rim> outlines;
    struct Shape {
        MeshKind kind;
        glm::mat4 model;
        Color color;
    };
    std::vector<Shape> silhouettes;
    std::vector<BillboardBar> bars;
    std::vector<Decal> decals;

    void Submit(MeshKind kind, const glm::mat4& model, const Color& color, bool) override {
        // A plain mesh is stored with a clear glow, so plain and glowing meshes share one list and
        // a test can read an alpha of 0 as no glow.
        meshes.push_back({kind, model, color, Color::Clear()});
    }
    void SubmitGlowing(MeshKind kind, const glm::mat4& model, const Color& color, const Color& glow,
                       bool) override {
        meshes.push_back({kind, model, color, glow});
    }
    void SubmitOutline(MeshKind kind, const glm::mat4&, const Color& color, float width) override {
        outlines.push_back({kind, color, width});
    }
    void SubmitSilhouette(MeshKind kind, const glm::mat4& model, const Color& color) override {
        silhouettes.push_back({kind, model, color});
    }
    void SubmitLine(const Vector3&, const Vector3&, const Color&, float) override {}
    void SubmitBillboardBar(const BillboardBar& bar) override { bars.push_back(bar); }
    void SubmitDecal(const Decal& decal) override { decals.push_back(decal); }
    void EmitParticles(const ParticleBurst&) override {}
};

class SceneLooks : public ::testing::Test {
protected:
    // An actor as templates build one: controller on the root, the mesh on a child "Model".
    void SetUp() override {
        _actor = &_world.Create("Actor", {1.0f, 0.0f, 2.0f});
        _animator = &_actor->AddComponent<Animator>();
        _model = &_world.Create("Model");
        // With false the model's own position counts as local, so it lands on the actor at (1, 0,
        // 2). The tests below rely on this when they expect the resting head at z = 2.
        _model->transform().SetParent(&_actor->transform(), false);
        _mesh = &_model->AddComponent<MeshRenderer>();
        _mesh->mesh = MeshKind::Humanoid;
        _mesh->color = {0.4f, 0.6f, 0.3f, 1.0f};
        // Steps the world without drawing. The drawer therefore meets the actor for the first time
        // in a test's first Frame, which the test of earlier triggers depends on.
        _world.Step();
    }

    // Steps first and draws second, so a change made by the test just before the call shows up in
    // the returned queue. Calls that ignore the result only let time pass.
    LookQueue Frame() {
        _world.Step();
        LookQueue queue;
        _drawer.Draw(_world.world(), queue, 1.0f / 60.0f);
        return queue;
    }
    // Finds the actor by its humanoid mesh, so a test must not add a second one. The result refers
    // into the queue: it may be used within the same expression as a temporary Frame(), but not
    // kept beyond it.
    const LookQueue::Mesh& ActorMesh(const LookQueue& queue) {
        for (const auto& m : queue.meshes) {
            if (m.kind == MeshKind::Humanoid) return m;
        }
        // FAIL cannot be used in a function that returns a value, so the failure is recorded and
        // the function goes on.
        ADD_FAILURE() << "the actor was not drawn";
        return queue.meshes.front();
    }
    // Where the top of the figure's head is drawn.
    Vector3 Head(const LookQueue& queue) {
        return Vector3(ActorMesh(queue).model * glm::vec4(0, 1.8f, 0, 1));
    }

    Testing::TestWorld _world;
    SceneDrawer _drawer;
    GameObject* _actor = nullptr;
    GameObject* _model = nullptr;
    Animator* _animator = nullptr;
    MeshRenderer* _mesh = nullptr;
};

TEST_F(SceneLooks, AStillActorIsDrawnWhereItStandsAndAWalkingOneBobs) {
    const glm::mat4 rest = _mesh->ModelMatrix();
    EXPECT_EQ(ActorMesh(Frame()).model, rest);

    // "Moving" alone, while the actor stands (pushing against a wall): it stands.
    _animator->SetFloat("Moving", 1.0f);
    // The position does not change over these frames, and the parameter alone must not start the
    // gait.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(ActorMesh(Frame()).model, _mesh->ModelMatrix());

    // Walking along +x at 4 units a second: the gait plays.
    float highest = 0.0f;
    float lean = 0.0f;
    for (int i = 0; i < 30; ++i) {
        // 4/60 of a unit in each frame of 1/60 s gives the 4 units a second.
        _actor->transform().SetPosition(_actor->transform().position() + Vector3(4.0f / 60.0f, 0.0f, 0.0f));
        const LookQueue queue = Frame();
        // The head rests at 1.8, so what is left is the height of the bob; its maximum is taken
        // over all 30 frames.
        highest = std::max(highest, Head(queue).y - 1.8f);
        // Overwritten each time, so the last frame counts. The lean is measured along z although
        // the actor walks along x, because it still faces +z.
        lean = Head(queue).z - _actor->transform().position().z;
    }
    EXPECT_GT(highest, 0.03f);
    EXPECT_LT(highest, 0.12f);
    EXPECT_GT(lean, 0.1f) << "leans forward, toward its facing (+z)";
}

TEST_F(SceneLooks, ADeathTriggerTopplesTheFigureAndTheCorpseStaysDownAndDark) {
    Frame();
    _animator->SetTrigger("Die2");
    // 60 frames of 1/60 s give the fall a full second to finish before the pose is checked.
    for (int i = 0; i < 60; ++i) Frame();
    const LookQueue queue = Frame();
    EXPECT_LT(Head(queue).y, 0.6f);
    // The mesh's green is 0.6, so the drawn one must be below 0.48. The component keeps its own
    // colour; the darkening exists only in what is submitted.
    EXPECT_LT(ActorMesh(queue).color.g, _mesh->color.g * 0.8f);
    _animator->SetFloat("Moving", 1.0f);  // a corpse's stale parameters do not revive it
    EXPECT_LT(Head(Frame()).y, 0.6f);
}

TEST_F(SceneLooks, AttackTriggersLungeAndEarlierTriggersAreHistory) {
    _animator->SetTrigger("Bite1");  // before the drawer first saw the actor: not replayed
    const float start = Head(Frame()).z;
    EXPECT_NEAR(start, 2.0f, 1e-3f);
    // The same trigger as before, but now the drawer has already seen the actor, so this one must
    // play.
    _animator->SetTrigger("Bite1");
    float furthest = start;
    // Takes the furthest point over ten frames, so the test does not depend on which frame holds
    // the peak of the lunge.
    for (int i = 0; i < 10; ++i) furthest = std::max(furthest, Head(Frame()).z);
    EXPECT_GT(furthest, 2.4f);
    // With the ten frames above this makes about half a second, after which the head must be back
    // at its resting z.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_NEAR(Head(Frame()).z, 2.0f, 1e-3f);
}

TEST_F(SceneLooks, FeedbackFlashesMakeTheirTargetGlowWhileTheyRun) {
    GameObject& feedback = _world.Create("Damaged");
    // The feedback sits on a child of the actor while the flash names the model as its target, so
    // the glow has to follow the target and not the object that holds the set.
    feedback.transform().SetParent(&_actor->transform(), false);
    auto& set = feedback.AddComponent<FeedbackSet>();
    FeedbackEffect flash;
    flash.type = FeedbackEffectType::Flash;
    flash.target = Ref<GameObject>(_model);
    flash.duration = 0.2f;
    flash.intensity = 1.0f;
    flash.color = {1.0f, 0.2f, 0.2f, 1.0f};
    set.effects.push_back(flash);
    EXPECT_EQ(ActorMesh(Frame()).glow.a, 0.0f);

    set.Play();
    Frame();
    // The second frame after Play is about 0.03 s into a flash of 0.2 s, early enough for a clear
    // glow. Its strength is read from the alpha, while red and green are the flash's own colour.
    const LookQueue queue = Frame();
    EXPECT_GT(ActorMesh(queue).glow.a, 0.3f);
    EXPECT_FLOAT_EQ(ActorMesh(queue).glow.r, 1.0f);
    EXPECT_FLOAT_EQ(ActorMesh(queue).glow.g, 0.2f);
    // 20 frames are about 0.33 s, well past the 0.2 s of the flash.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(ActorMesh(Frame()).glow.a, 0.0f) << "the flash ends";
}

TEST_F(SceneLooks, OutlinesFollowTheirComponentsEnabledState) {
    // The outline is added to the root, while the mesh hangs on the child, so the drawer has to
    // connect the two.
    auto& outline = _actor->AddComponent<Outline>();
    outline.color = {0.8f, 1.0f, 0.5f, 1.0f};
    outline.width = 0.05f;
    const LookQueue on = Frame();
    ASSERT_EQ(on.outlines.size(), 1U);
    EXPECT_EQ(on.outlines[0].kind, MeshKind::Humanoid);
    EXPECT_FLOAT_EQ(on.outlines[0].width, 0.05f);
    EXPECT_FLOAT_EQ(on.outlines[0].color.b, 0.5f);
    outline.SetEnabled(false);
    EXPECT_TRUE(Frame().outlines.empty());
}

TEST_F(SceneLooks, SilhouettesFollowTheFigureUntilItIsDisabledOrFallsDead) {
    auto& silhouette = _actor->AddComponent<Silhouette>();
    silhouette.color = {0.7f, 0.5f, 1.0f, 1.0f};
    _animator->SetFloat("Moving", 1.0f);
    _actor->transform().SetPosition(_actor->transform().position() + Vector3(0.1f, 0.0f, 0.0f));
    const LookQueue on = Frame();
    ASSERT_EQ(on.silhouettes.size(), 1U);
    EXPECT_EQ(on.silhouettes[0].kind, MeshKind::Humanoid);
    // Compared exactly: the silhouette must use the very matrix of the drawn mesh, not the resting
    // one, or the two would come apart as the figure moves.
    EXPECT_EQ(on.silhouettes[0].model, ActorMesh(on).model) << "the shape moves with the drawn pose";
    EXPECT_FLOAT_EQ(on.silhouettes[0].color.r, 0.7f);

    silhouette.SetEnabled(false);
    EXPECT_TRUE(Frame().silhouettes.empty());
    silhouette.SetEnabled(true);
    EXPECT_EQ(Frame().silhouettes.size(), 1U);

    _animator->SetTrigger("Die1");
    // Checked in the first frame after the trigger, so the silhouette has to go at once and not
    // when the fall is over.
    const LookQueue dead = Frame();
    EXPECT_TRUE(dead.silhouettes.empty()) << "a corpse is not kept in sight";
    EXPECT_FALSE(dead.meshes.empty()) << "but it is still drawn";
}

TEST_F(SceneLooks, PaintSplatsLieOnTheGroundAsDecalsInTheirShape) {
    GameObject& floor = _world.Create("Floor");
    auto& surface = floor.AddComponent<PaintSurface>();
    auto& brush = _world.CreateWith<PaintBrush>("Brush");
    struct Case {
        BrushShape shape;
        DecalStyle style;
    };
    for (const Case& c :
         {Case{BrushShape::Round, DecalStyle::Round}, Case{BrushShape::Splat, DecalStyle::Splat},
          Case{BrushShape::Drip, DecalStyle::Drip}}) {
        // One brush is changed and reused for all three splats. Each splat must keep the look it
        // was painted with: by the time of drawing the brush is set to Drip, yet the first decal
        // has to be Round.
        brush.shape = c.shape;
        brush.size = 0.8f;
        brush.angle = 30.0f;
        brush.color = {0.6f, 0.0f, 0.0f, 0.9f};
        surface.Paint(brush, {2.0f, 0.0f, 3.0f}, Math::UP);
    }
    const LookQueue queue = Frame();
    // The decals come out in the order of painting, which the indexes below rely on.
    ASSERT_EQ(queue.decals.size(), 3U);
    EXPECT_EQ(queue.decals[0].style, DecalStyle::Round);
    EXPECT_EQ(queue.decals[1].style, DecalStyle::Splat);
    EXPECT_EQ(queue.decals[2].style, DecalStyle::Drip);
    // The decal takes a radius, so half of the brush's diameter is expected.
    EXPECT_FLOAT_EQ(queue.decals[0].radius, brush.Diameter() * 0.5f);
    EXPECT_FLOAT_EQ(queue.decals[0].rotationDegrees, 30.0f);
    EXPECT_EQ(queue.decals[0].position, Vector3(2.0f, 0.0f, 3.0f));
    // These splats share position, size and angle, so the value that varies the outline cannot
    // come from those alone.
    EXPECT_NE(queue.decals[0].shape, queue.decals[1].shape) << "neighbouring splats differ in outline";
}

TEST_F(SceneLooks, HealthBarsOnScreenWidgetsAreLeftToTheScreen) {
    GameObject& hud = _world.Create("RageBar");
    // The fill image makes this object a screen widget, and that is what keeps its health bar out
    // of the queue.
    hud.AddComponent<FillImage>();
    hud.AddComponent<HealthBar>().UpdateBar(3, 0, 10, true);
    _world.CreateWith<HealthBar>("EnemyBar").UpdateBar(5, 0, 10, true);
    const LookQueue queue = Frame();
    ASSERT_EQ(queue.bars.size(), 1U);
    // 5 of 10 is the enemy's bar. The one on the screen widget would read 0.3, so the value also
    // tells which of the two was drawn.
    EXPECT_FLOAT_EQ(queue.bars[0].fill, 0.5f);
}

}  // namespace
}  // namespace Platform
