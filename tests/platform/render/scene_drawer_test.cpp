/*
 * Runs the scene drawer over small test worlds and compares what it hands to the render queue with
 * the state of the components. The fixture builds a world in code or from scene text, and a
 * recording queue stands in for the real one, so no graphics device is needed. Each draw fills a
 * new queue, while the drawer itself lives for the whole test, which matters for effects that must
 * show once and not again. Drawing does not advance the world; tests that need time to pass or
 * destroyed objects to go away step it themselves. The last tests cover the follow camera, which
 * supplies the view.
 */
#include "platform/render/scene_drawer.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/presentation/health_bar.hpp"
#include "platform/presentation/line_renderer.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/render/follow_camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/load_error.hpp"
#include "tests/support/test_world.hpp"

namespace Platform {
namespace {

// Records what a frame would draw.
class RecordingQueue final : public RenderQueue {
public:
    // Holds copies of the arguments, since Submit receives references that need not outlive the
    // call.
    struct Mesh {
        MeshKind kind;
        glm::mat4 model;
        Color color;
        bool castShadow;
    };
    struct Line {
        Vector3 from;
        Vector3 to;
        Color color;
        float width;
    };
    std::vector<Mesh> meshes;
    std::vector<Line> lines;
    std::vector<BillboardBar> bars;
    std::vector<Decal> decals;
    std::vector<ParticleBurst> bursts;

    void Submit(MeshKind kind, const glm::mat4& model, const Color& color, bool castShadow) override {
        meshes.push_back({kind, model, color, castShadow});
    }
    void SubmitLine(const Vector3& from, const Vector3& to, const Color& color, float width) override {
        lines.push_back({from, to, color, width});
    }
    void SubmitBillboardBar(const BillboardBar& bar) override { bars.push_back(bar); }
    void SubmitDecal(const Decal& decal) override { decals.push_back(decal); }
    void EmitParticles(const ParticleBurst& burst) override { bursts.push_back(burst); }
    void Clear() { *this = RecordingQueue{}; }
};

// glm stores matrices by column, and the fourth column of a model matrix is its translation.
Vector3 Translation(const glm::mat4& m) { return Vector3(m[3]); }

class SceneDrawerTest : public ::testing::Test {
protected:
    // Returns the submissions of one frame only. The drawer is given 1/60 s each time, and the
    // world is left where it was.
    RecordingQueue Draw() {
        RecordingQueue queue;
        _drawer.Draw(_world.world(), queue, 1.0f / 60.0f);
        return queue;
    }

    // Declared before the drawer, so it is destroyed after it.
    Testing::TestWorld _world;
    SceneDrawer _drawer;
};

TEST_F(SceneDrawerTest, SceneFilesGiveObjectsALook) {
    _world.LoadSceneFromText(R"({"objects": [
      {"name": "Hero", "position": [2, 0, 3], "rotation": [0, 90, 0], "components": [
        {"type": "MeshRenderer", "mesh": "Humanoid", "color": "#FF8000", "offset": [0, 0, 1],
         "scale": [2, 2, 2], "castShadows": false}]},
      {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer"}]}
    ]})");
    const RecordingQueue queue = Draw();
    // Ends the test on a wrong count, as the lines below index the list. Meshes arrive in the
    // order of the scene text here: Hero, then Crate.
    ASSERT_EQ(queue.meshes.size(), 2U);
    const auto& hero = queue.meshes[0];
    EXPECT_EQ(hero.kind, MeshKind::Humanoid);
    EXPECT_FALSE(hero.castShadow);
    EXPECT_FLOAT_EQ(hero.color.r, 1.0f);
    // The green part of #FF8000 is hex 80, which is 128 of 255, about 0.502.
    EXPECT_NEAR(hero.color.g, 128.0f / 255.0f, 1e-3f);
    // The offset is local: turned 90 degrees about y, local +z points along world +x.
    const Vector3 at = Translation(hero.model);
    // The hero stands at x = 2 and the turned offset adds 1, giving 3. The scale of 2 does not
    // stretch the offset, or x would be 4; z keeps the object's own 3.
    EXPECT_NEAR(at.x, 3.0f, 1e-4f);
    EXPECT_NEAR(at.z, 3.0f, 1e-4f);
    // The second column is where the local y axis ends up. Rotation keeps its length, so the
    // length is the scale of 2.
    EXPECT_NEAR(glm::length(Vector3(hero.model[1])), 2.0f, 1e-4f);

    const auto& crate = queue.meshes[1];
    // The crate names nothing but the component type, so these are the defaults: a white box that
    // casts a shadow.
    EXPECT_EQ(crate.kind, MeshKind::Box);
    EXPECT_TRUE(crate.castShadow);
    EXPECT_EQ(crate.color, Color::White());
    EXPECT_EQ(Translation(crate.model), Vector3(0, 0.5f, 0));
}

TEST_F(SceneDrawerTest, UnknownMeshNamesAreLoadErrorsNamingTheField) {
    try {
        _world.LoadSceneFromText(R"({"objects": [{"name": "Hero", "components": [
          {"type": "MeshRenderer", "mesh": "Dragon"}]}]})",
                                 "bad.json");
        // Reached only when loading did not throw, so a scene that is accepted fails the test.
        FAIL() << "an unknown mesh loaded";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "bad.json");
        EXPECT_EQ(e.field(), "mesh");
        EXPECT_NE(std::string(e.what()).find("Dragon"), std::string::npos) << e.what();
    }
}

TEST_F(SceneDrawerTest, OnlyActiveEnabledRenderersAreDrawn) {
    auto& shown = _world.CreateWith<MeshRenderer>("Shown");
    auto& disabled = _world.CreateWith<MeshRenderer>("Disabled");
    auto& parent = _world.Create("Parent");
    auto& child = _world.Create("Child");
    child.transform().SetParent(&parent.transform());
    // The child is active and its renderer enabled; only the inactive parent keeps it from being
    // drawn.
    child.AddComponent<MeshRenderer>().mesh = MeshKind::Sphere;
    auto& doomed = _world.CreateWith<MeshRenderer>("Doomed");
    disabled.SetEnabled(false);
    parent.SetActive(false);
    shown.mesh = MeshKind::Cone;
    Destroy(doomed.gameObject());  // still drawn in the frame it is destroyed, gone after

    RecordingQueue queue = Draw();
    // The two are Shown and Doomed. Disabled and Child are left out.
    ASSERT_EQ(queue.meshes.size(), 2U);
    EXPECT_EQ(queue.meshes[0].kind, MeshKind::Cone);

    // The step carries out the destruction, so the count stays at two for a new reason: Doomed has
    // gone and Child has come back with its parent.
    _world.Step();
    parent.SetActive(true);
    queue = Draw();
    ASSERT_EQ(queue.meshes.size(), 2U);
    EXPECT_EQ(queue.meshes[1].kind, MeshKind::Sphere);
}

TEST_F(SceneDrawerTest, HealthBarsAreDrawnWhileShownAboveTheirObject) {
    auto& bar = _world.CreateWith<HealthBar>("Zombie");
    bar.transform().SetPosition({1, 0, 1});
    bar.hideAtZero = true;
    bar.UpdateBar(30, 0, 120, true);
    RecordingQueue queue = Draw();
    ASSERT_EQ(queue.bars.size(), 1U);
    // 30 in a range from 0 to 120 fills a quarter.
    EXPECT_FLOAT_EQ(queue.bars[0].fill, 0.25f);
    EXPECT_EQ(queue.bars[0].position, Vector3(1, 0, 1) + bar.offset);
    EXPECT_EQ(queue.bars[0].fillColor, bar.fillColor);
    EXPECT_FLOAT_EQ(queue.bars[0].width, bar.size.x);

    bar.UpdateBar(0, 0, 120, true);  // hidden at zero
    EXPECT_TRUE(Draw().bars.empty());
    // The value is well above zero here, so it is the last argument, false, that hides the bar.
    bar.UpdateBar(50, 0, 100, false);
    EXPECT_TRUE(Draw().bars.empty());
}

TEST_F(SceneDrawerTest, LineRenderersDrawOneRibbonPerSegmentInTheirSpace) {
    auto& line = _world.CreateWith<LineRenderer>("Grapple");
    line.transform().SetPosition({10, 0, 0});
    line.width = 0.2f;
    line.SetPosition(0, {0, 1, 0});
    line.SetPosition(1, {0, 1, 5});
    line.SetPosition(2, {3, 1, 5});
    RecordingQueue queue = Draw();
    // Three points make two segments, each starting where the one before it ended; the second runs
    // from point 1 to point 2.
    ASSERT_EQ(queue.lines.size(), 2U);
    EXPECT_EQ(queue.lines[1].from, Vector3(0, 1, 5));
    EXPECT_FLOAT_EQ(queue.lines[0].width, 0.2f);

    line.useWorldSpace = false;
    queue = Draw();
    ASSERT_EQ(queue.lines.size(), 2U);
    // The same point (0, 1, 0) is now read as local, so the object's position of (10, 0, 0) is
    // added. In world space that position had no effect.
    EXPECT_EQ(queue.lines[0].from, Vector3(10, 1, 0));

    line.SetPositionCount(1);  // a single point is no line
    EXPECT_TRUE(Draw().lines.empty());
}

TEST_F(SceneDrawerTest, ParticleEffectsBurstOncePerPlayAndLoopsStream) {
    auto& effect = _world.CreateWith<ParticleEffect>("Splash");
    effect.transform().SetPosition({0, 1, 0});
    effect.color = Color::Red();
    // An effect that was never played emits nothing, even though it is active in the scene.
    EXPECT_TRUE(Draw().bursts.empty());

    effect.Play();
    RecordingQueue queue = Draw();
    ASSERT_EQ(queue.bursts.size(), 1U);
    EXPECT_EQ(queue.bursts[0].origin, Vector3(0, 1, 0));
    EXPECT_EQ(queue.bursts[0].color, Color::Red());
    EXPECT_GT(queue.bursts[0].count, 0);
    EXPECT_TRUE(Draw().bursts.empty()) << "a non-looping effect bursts once";

    effect.Play();
    effect.Stop();  // played and stopped between two frames still shows
    // The burst belongs to the call to Play, not to whether the effect is still playing when the
    // frame is drawn.
    EXPECT_EQ(Draw().bursts.size(), 1U);

    effect.loop = true;
    effect.Play();
    int streamed = 0;
    // 60 draws of 1/60 s make one second of emission. The counts are summed because a single frame
    // may hold no burst or several.
    for (int frame = 0; frame < 60; ++frame) {
        for (const ParticleBurst& b : Draw().bursts) streamed += b.count;
    }
    EXPECT_GT(streamed, 20) << "a looping effect keeps emitting";
}

TEST_F(SceneDrawerTest, FollowCameraTracksItsTargetAndIsTheView) {
    _world.LoadSceneFromText(R"({"objects": [
      {"name": "CamTarget", "position": [4, 0, 4]},
      {"name": "Camera", "components": [
        {"type": "FollowCamera", "target": "CamTarget", "pitch": 60, "distance": 10, "followSharpness": 5}]}
    ]})");
    // Gives the camera component a frame to find its target before its rig is read.
    _world.Step();
    auto* follow = SceneDrawer::FindCamera(_world.world());
    ASSERT_NE(follow, nullptr);
    EXPECT_NEAR(glm::distance(follow->rig().focus(), Vector3(4, 0, 4)), 0.0f, 1e-4f)
        << "starts on the target";
    const Camera camera = SceneDrawer::CameraFor(_world.world(), 0.5625f);
    // The focus lies on the target, so the camera's distance from it must be the 10 set in the
    // scene.
    EXPECT_NEAR(glm::distance(camera.position, Vector3(4, 0, 4)), 10.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(follow->transform().position(), camera.position), 0.0f, 1e-3f);
    // The dot product of two unit vectors is 1 only when they point the same way, so the object is
    // turned with the view and not just moved.
    EXPECT_NEAR(glm::dot(follow->transform().forward(), camera.forward), 1.0f, 1e-4f);

    GameObject* target = GameObject::Find("CamTarget");
    ASSERT_NE(target, nullptr);
    target->transform().SetPosition({8, 0, 4});
    _world.Step();
    // One step after the target jumps from x = 4 to 8 the focus must lie strictly between them: it
    // neither snaps nor stays behind.
    const float partway = follow->rig().focus().x;
    EXPECT_GT(partway, 4.0f);
    EXPECT_LT(partway, 8.0f);
    _world.StepSeconds(3.0);
    EXPECT_NEAR(follow->rig().focus().x, 8.0f, 1e-3f);

    // A disabled camera is not found at all, yet asking for a view still has to give a usable one.
    follow->SetEnabled(false);
    EXPECT_EQ(SceneDrawer::FindCamera(_world.world()), nullptr);
    EXPECT_NE(SceneDrawer::CameraFor(_world.world(), 1.0f).farPlane, 0.0f)
        << "a default view without a camera";
}

TEST_F(SceneDrawerTest, FollowCameraBoundsAreTheFloorsMeshesAndHoldTheViewOnIt) {
    _world.LoadSceneFromText(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 27], "components": [
        {"type": "MeshRenderer", "mesh": "Box", "scale": [38, 1, 78]}]},
      {"name": "CamTarget", "position": [14, 0, 62]},
      {"name": "Camera", "components": [
        {"type": "FollowCamera", "target": "CamTarget", "pitch": 56, "distance": 21, "bounds": "Ground"}]}
    ]})");
    _world.Step();
    auto* follow = SceneDrawer::FindCamera(_world.world());
    ASSERT_NE(follow, nullptr);
    ASSERT_TRUE(follow->rig().settings().ground.has_value());
    const GroundArea area = *follow->rig().settings().ground;
    // The floor's box gives the area: 38 wide about x = 0 is -19 to 19, and 78 deep about z = 27
    // is -12 to 66. The area is two-dimensional, so its y holds world z.
    EXPECT_NEAR(area.min.x, -19.0f, 1e-4f);
    EXPECT_NEAR(area.max.x, 19.0f, 1e-4f);
    EXPECT_NEAR(area.min.y, -12.0f, 1e-4f);
    EXPECT_NEAR(area.max.y, 66.0f, 1e-4f);
    // Near the far corner the whole screen still shows the floor.
    const Camera camera = SceneDrawer::CameraFor(_world.world(), 0.5625f);
    // 540 by 960 has the aspect of 0.5625 given to the camera above. The two must agree, or the
    // corner rays would not match the view.
    const Vector2 screen(540.0f, 960.0f);
    // The ground seen through the screen is a convex four-sided patch, so when its corners lie
    // within the rectangle of the floor, all of it does.
    for (const Vector2 corner : {Vector2(0.0f), Vector2(screen.x, 0.0f), Vector2(0.0f, screen.y), screen}) {
        const std::optional<Vector3> p = camera.ScreenPointToGround(corner, screen);
        // A ray that never meets the ground, such as one above the horizon, gives no point.
        ASSERT_TRUE(p.has_value());
        EXPECT_LE(std::abs(p->x), 19.0f + 1e-3f);
        EXPECT_LE(p->z, 66.0f + 1e-3f);
        EXPECT_GE(p->z, -12.0f - 1e-3f);
    }
    // The target is still where the player put it; the leader stays in the picture.
    EXPECT_NEAR(follow->rig().focus().x, 14.0f, 1e-4f);
    const std::optional<Vector2> leader = camera.WorldToScreen({14.0f, 1.0f, 62.0f}, screen);
    ASSERT_TRUE(leader.has_value());
    EXPECT_GT(leader->x, 0.0f);
    EXPECT_LT(leader->x, screen.x);
    EXPECT_GT(leader->y, 0.0f);
    EXPECT_LT(leader->y, screen.y);
}

}  // namespace
}  // namespace Platform
