/*
 * Runs small scene components in a headless world and checks what they do to their objects:
 * turning, moving, chasing, leaving a parent, facing the camera, scaling an outline, reading a
 * stick and opening links. Nearly every test follows one path: build objects, set the component's
 * public fields, step frames, then compare the transform, body or other component it acts on.
 * Where a component reads its settings as it wakes, the object is kept inactive until they are
 * set. Results that must not change at all are compared exactly, and moving ones within a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/actors/player_character.hpp"
#include "game/props/camera_facing_billboard.hpp"
#include "game/props/chaser.hpp"
#include "game/props/fixed_joystick.hpp"
#include "game/props/hitter.hpp"
#include "game/props/mover.hpp"
#include "game/props/orphan.hpp"
#include "game/props/outline_tweaker.hpp"
#include "game/props/rotator.hpp"
#include "game/props/text_link_opener.hpp"
#include "game/props/unparent.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/presentation/outline.hpp"
#include "platform/render/follow_camera.hpp"
#include "platform/system/url_opener.hpp"
#include "platform/ui/text_label.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

// Compares axis by axis, so a failure names the component that is off, though the line reported is
// the one in this helper and not the caller's.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- Rotator ---------------------------------------------------------------------------------

TEST(Rotator, AddsAxisTimesSpeedToTheLocalEulerAngles) {
    // The axis is not normalised: its length multiplies the speed. {0, 2, 0} at 90 therefore turns
    // 180 degrees in a second and forward ends at -z, while {0, -1, 0} at 45 turns left to
    // (-0.707, 0, 0.707).
    struct Case {
        Vector3 axis;
        float speed;
        Vector3 expectedForward;  // after one second
    };
    const std::vector<Case> cases{
        {{0.0f, 1.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 1.0f}},   // defaults but the axis: still
        {{0.0f, 1.0f, 0.0f}, 90.0f, {1.0f, 0.0f, 0.0f}},  // a quarter turn to the right
        {{0.0f, 2.0f, 0.0f}, 90.0f, {0.0f, 0.0f, -1.0f}},
        {{0.0f, -1.0f, 0.0f}, 45.0f, {-0.70711f, 0.0f, 0.70711f}},
        {{1.0f, 0.0f, 0.0f}, 90.0f, {0.0f, -1.0f, 0.0f}},  // pitching forward tips it down
    };
    for (const Case& c : cases) {
        TestWorld world;
        auto& rotator = world.CreateWith<Game::Rotator>("Prop");
        rotator.rotateAxis = c.axis;
        rotator.speed = c.speed;
        // 60 default frames make up the one second that the expected directions assume.
        world.Step(60);
        ExpectNear(rotator.transform().forward(), c.expectedForward);
    }

    TestWorld world;
    auto& still = world.CreateWith<Game::Rotator>("Still");
    still.transform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    const Quaternion before = still.transform().localRotation();
    world.Step(30);
    // An exact comparison is meant here: reading the Euler angles and writing them back unchanged
    // could already alter the quaternion by rounding.
    EXPECT_EQ(still.transform().localRotation(), before);  // defaults do not even touch it
}

// Each Euler angle grows on its own: after a second x is 0.5 * 60 = 30 and y is 1 * 60 = 60. A
// turn about the tilted axis as a whole would give other angles.
TEST(Rotator, SpinsAboutSeveralAxesByTheEulerSum) {
    TestWorld world;
    auto& rotator = world.CreateWith<Game::Rotator>("Prop");
    rotator.rotateAxis = {0.5f, 1.0f, 0.0f};
    rotator.speed = 60.0f;
    world.Step(60);
    const Vector3 euler = rotator.transform().localEulerAngles();
    EXPECT_NEAR(euler.x, 30.0f, 1e-2f);
    EXPECT_NEAR(euler.y, 60.0f, 1e-2f);

    // A rotation set by someone else becomes the new starting point.
    rotator.transform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    // From the zeroed rotation another second leads to 60 again. A rotator that kept a running
    // total of its own would show 120.
    world.Step(60);
    EXPECT_NEAR(rotator.transform().localEulerAngles().y, 60.0f, 0.5f);
}

// --- Mover -----------------------------------------------------------------------------------

TEST(Mover, PingPongsToTheEndPositionAndBack) {
    // The prop stays inactive while the fields are set, since the end position is already fixed
    // once it is activated. The movement is a target in local space and not an offset: from x = 1
    // with movement 5 the prop ends at 5, not 6, and is at 3 halfway.
    TestWorld world;
    GameObject& prop = world.Create("Prop", {1.0f, 0.0f, 0.0f});
    prop.SetActive(false);
    auto& mover = prop.AddComponent<Game::Mover>();
    mover.movement = {5.0f, 0.0f, 0.0f};
    mover.moveDuration = 2.0f;
    prop.SetActive(true);
    EXPECT_EQ(mover.EndPosition(), (Vector3{5.0f, 0.0f, 0.0f}));

    world.StepSeconds(1.0);
    // The prop covers 4 units in 2 s, about 0.033 units per frame on average, so the tolerance
    // forgives being a frame early or late.
    ExpectNear(prop.transform().localPosition(), {3.0f, 0.0f, 0.0f}, 0.05f);
    world.StepSeconds(1.0);
    ExpectNear(prop.transform().localPosition(), {5.0f, 0.0f, 0.0f}, 0.05f);
    world.StepSeconds(1.0);
    ExpectNear(prop.transform().localPosition(), {3.0f, 0.0f, 0.0f}, 0.05f);
    world.StepSeconds(1.0);
    ExpectNear(prop.transform().localPosition(), {1.0f, 0.0f, 0.0f}, 0.05f);
    world.StepSeconds(10.0);
    // 14 s have passed by now, three and a half round trips of 4 s, and the tween has not
    // finished.
    EXPECT_TRUE(mover.MoveTween().IsActive());  // forever
}

// The movement's z is 4, so an end position below zero can come only from the inversion. Of 200
// props 100 are expected to flip, with a standard deviation of about 7; the limits of 70 and 130
// lie some four deviations away, so an even draw will very rarely fail.
TEST(Mover, RandomInvertSendsAboutHalfTheOtherWay) {
    TestWorld world;
    int inverted = 0;
    constexpr int PROPS = 200;
    for (int i = 0; i < PROPS; ++i) {
        GameObject& prop = world.Create("Prop");
        prop.SetActive(false);
        auto& mover = prop.AddComponent<Game::Mover>();
        mover.movement = {0.0f, 0.0f, 4.0f};
        mover.randomInvert = true;
        prop.SetActive(true);
        if (mover.EndPosition().z < 0.0f) ++inverted;
    }
    EXPECT_GT(inverted, PROPS * 35 / 100);
    EXPECT_LT(inverted, PROPS * 65 / 100);
}

// Start and end are the same point, so the position must stay exactly equal and not merely near.
// Steps of 0.37 s sample the tween at scattered moments in both directions.
TEST(Mover, AnObjectAlreadyAtTheEndStaysPut) {
    TestWorld world;
    GameObject& prop = world.Create("Prop", {2.0f, 0.0f, 3.0f});
    prop.SetActive(false);
    prop.AddComponent<Game::Mover>().movement = {2.0f, 0.0f, 3.0f};
    prop.SetActive(true);
    for (int i = 0; i < 10; ++i) {
        world.StepSeconds(0.37);
        EXPECT_EQ(prop.transform().localPosition(), (Vector3{2.0f, 0.0f, 3.0f}));
    }
}

// --- Chaser and hitter -------------------------------------------------------------------------

struct FollowerScene {
    // The ball starts 1 above and 6 behind the player, an offset of (0, -1, 6). Gravity is off so
    // that a velocity seen later comes from the component under test and not from falling. The
    // pointers belong to the world passed in, so the scene must not be used after that world is
    // gone.
    explicit FollowerScene(TestWorld& world) {
        player = &world.CreateWith<Game::PlayerCharacter>("Player");
        GameObject& ball = world.Create("Ball", {0.0f, 1.0f, -6.0f});
        ball.AddComponent<SphereCollider>().SetRadius(0.5f);
        body = &ball.AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        object = &ball;
    }
    Game::PlayerCharacter* player = nullptr;
    Rigidbody* body = nullptr;
    GameObject* object = nullptr;
};

TEST(Chaser, LooksAtThePlayerAndPushesTowardItOnlyInRange) {
    struct Case {
        float range;
        bool chases;
    };
    // Range 6 is just short of the distance of 6.08, which counts the height difference as well,
    // so the ball must stay still there too.
    for (const Case c : {Case{10.0f, true}, Case{6.0f, false}, Case{5.0f, false}}) {
        TestWorld world;
        FollowerScene scene(world);
        auto& chaser = scene.object->AddComponent<Game::Chaser>();
        chaser.range = c.range;  // the player is sqrt(37) = 6.08 away
        chaser.speed = 600.0f;
        world.Step(10);
        ASSERT_EQ(chaser.Body(), scene.body);
        ASSERT_EQ(chaser.Player(), scene.player);
        const Vector3 velocity = scene.body->velocity();
        if (c.chases) {
            // Taken from the starting positions. It still holds after ten frames because the push
            // is along this same line.
            const Vector3 toPlayer = glm::normalize(Vector3{0.0f, -1.0f, 6.0f});
            ExpectNear(scene.object->transform().forward(), toPlayer, 1e-2f);
            EXPECT_GT(glm::dot(velocity, toPlayer), 0.5f) << "range " << c.range;
            EXPECT_LT(velocity.y, 0.0f);  // full 3D look-at: it dives toward the player
        } else {
            // With no gravity and no push the velocity is exactly zero, and the ball keeps its
            // initial facing.
            EXPECT_EQ(velocity, Math::ZERO) << "range " << c.range;
            ExpectNear(scene.object->transform().forward(), Math::FORWARD);
        }
    }
}

// Speed, range and damage are set high enough that a chase or a hit would show within half a
// second. The component finds its body and the player, yet the ball's velocity and position and
// the player's health stay exactly as they were.
TEST(Hitter, OnlyTakesItsBodyAndThePlayer) {
    TestWorld world;
    FollowerScene scene(world);
    auto& hitter = scene.object->AddComponent<Game::Hitter>();
    hitter.speed = 100.0f;
    hitter.range = 100.0f;
    hitter.damage = 5;
    const float health = scene.player->CurrentHealth();
    world.Step(30);
    EXPECT_EQ(hitter.Body(), scene.body);
    EXPECT_EQ(hitter.Player(), scene.player);
    EXPECT_EQ(scene.body->velocity(), Math::ZERO);
    EXPECT_EQ(scene.object->transform().position(), (Vector3{0.0f, 1.0f, -6.0f}));
    EXPECT_EQ(scene.player->CurrentHealth(), health);
}

// --- Parenting helpers -----------------------------------------------------------------------

TEST(Parenting, OrphanLeavesAtCreationUnparentOnItsFirstFrame) {
    TestWorld world;
    // The group is turned as well as shifted, so a child that leaves it must convert its local
    // offset by both to stay where it is: local (0, 0, 2) becomes (10 + 2, 0, 0) in the world.
    world.LoadSceneFromText(R"({"objects": [{"name": "Group", "position": [10, 0, 0], "rotation": [0, 90, 0],
        "children": [
          {"name": "Orphaned", "position": [0, 0, 2], "components": [{"type": "Orphan"}]},
          {"name": "Unparented", "position": [0, 0, 3], "components": [{"type": "Unparent"}]}]}]})");
    GameObject* group = world.world().Find("Group");
    GameObject* orphaned = world.world().Find("Orphaned");
    GameObject* unparented = world.world().Find("Unparented");
    ASSERT_TRUE(group && orphaned && unparented);

    EXPECT_EQ(orphaned->transform().parent(), nullptr);
    // Checked before a frame has run: this child still hangs on the group, while the other has
    // already left during loading.
    EXPECT_EQ(unparented->transform().parent(), &group->transform());
    world.Step();
    EXPECT_EQ(unparented->transform().parent(), nullptr);

    // World placement kept: 90 degrees about y turns local +z into world +x.
    ExpectNear(orphaned->transform().position(), {12.0f, 0.0f, 0.0f});
    ExpectNear(unparented->transform().position(), {13.0f, 0.0f, 0.0f});
    ExpectNear(unparented->transform().forward(), {1.0f, 0.0f, 0.0f});
    // Moving the old parent proves that the link is really cut: a child still attached would
    // follow it by 10 units.
    group->transform().SetPosition({0.0f, 0.0f, 0.0f});
    ExpectNear(orphaned->transform().position(), {12.0f, 0.0f, 0.0f});
}

// --- Billboard -------------------------------------------------------------------------------

TEST(CameraFacingBillboard, FacesTheSameWayAsTheMainCamera) {
    // The sign copies the camera's forward and up directions; it does not aim at the camera's
    // position, so its own place in the scene has no effect on its rotation.
    TestWorld world;
    GameObject& target = world.Create("Target", {3.0f, 0.0f, 4.0f});
    auto& camera = world.CreateWith<FollowCamera>("Camera");
    camera.target = Ref<GameObject>(target);
    camera.pitch = 50.0f;
    camera.yaw = 30.0f;
    GameObject& sign = world.Create("Sign", {3.0f, 2.0f, 4.0f});
    auto& billboard = sign.AddComponent<Game::CameraFacingBillboard>();
    // The camera is already found when the component is added, before a frame has run.
    EXPECT_EQ(billboard.Camera(), &camera);
    world.Step(3);
    ExpectNear(sign.transform().forward(), camera.transform().forward());
    ExpectNear(sign.transform().up(), camera.transform().up());
    EXPECT_EQ(sign.transform().position(), (Vector3{3.0f, 2.0f, 4.0f}));

    // Without a camera it leaves its object alone.
    GameObject& lone = world.Create("Lone");
    Destroy(camera.gameObject());
    // The destruction needs a frame to take effect. Only then is the second billboard added, so
    // its search finds no camera.
    world.Step();
    auto& orphanBoard = lone.AddComponent<Game::CameraFacingBillboard>();
    world.Step();
    EXPECT_EQ(orphanBoard.Camera(), nullptr);
    ExpectNear(lone.transform().forward(), Math::FORWARD);
}

// --- Outline tweaker -------------------------------------------------------------------------

TEST(OutlineTweaker, WidensTheOutlineByTheScreenWidthOverTheTarget) {
    // The factor is screen width over target: 2160 / 1080 = 2 doubles 0.04 to 0.08, and 1080 / 720
    // = 1.5 gives 0.06. A target of zero or less leaves the width as authored instead of dividing
    // by it.
    struct Case {
        float screenWidth;
        float target;
        float width;  // of an outline authored at 0.04
    };
    const std::vector<Case> cases{{1080.0f, 1080.0f, 0.04f}, {2160.0f, 1080.0f, 0.08f},
                                  {540.0f, 1080.0f, 0.02f},  {1080.0f, 720.0f, 0.06f},
                                  {1080.0f, 0.0f, 0.04f},    {1080.0f, -5.0f, 0.04f}};
    for (const Case& c : cases) {
        TestWorld world;
        Input::SetScreenSize({c.screenWidth, 1920.0f});
        auto& outline = world.CreateWith<Outline>("Zombie");
        outline.width = 0.04f;
        auto& tweaker = outline.gameObject().AddComponent<Game::OutlineTweaker>();
        tweaker.target = c.target;
        // Three frames show that the factor is applied once. Applied per frame, the 2160 case
        // would reach 0.04 * 2 * 2 * 2 = 0.32.
        world.Step(3);
        EXPECT_FLOAT_EQ(outline.width, c.width) << c.screenWidth << " / " << c.target;
    }

    TestWorld world;
    auto& bare = world.CreateWith<Game::OutlineTweaker>("NoOutline");
    world.Step();
    // With no outline to widen, the factor stays at its neutral value of 1.
    EXPECT_EQ(bare.AppliedFactor(), 1.0f);
}

// --- Joystick --------------------------------------------------------------------------------

TEST(FixedJoystick, IsAFixedStickThePlayerFinds) {
    TestWorld world;
    world.LoadSceneFromText(R"({"objects": [
        {"name": "Stick", "components": [{"type": "FixedJoystick", "fixedCenter": [0.5, 0.2], "radius": 0.1}]},
        {"name": "Player", "components": [{"type": "PlayerCharacter"}]}]})");
    auto* stick = world.world().FindObjectOfType<Game::FixedJoystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->mode, JoystickMode::Fixed);
    // A search for the base type returns the same object, so code that looks for a plain joystick
    // also gets the fixed one.
    EXPECT_EQ(world.world().FindObjectOfType<Joystick>(), stick);

    // A finger going down off-centre deflects it at once: the centre does not follow the finger.
    Input::InjectFingerDown(0, {540.0f + 54.0f, 384.0f});
    world.Step();
    EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-4f);
    // The finger is still down, so the player keeps walking to the right for these 30 frames.
    world.Step(30);
    const auto* player = world.world().FindObjectOfType<Game::PlayerCharacter>();
    EXPECT_GT(player->transform().position().x, 1.0f);
}

// --- Text links ------------------------------------------------------------------------------

class TextLinkOpenerTest : public ::testing::Test {
protected:
    // The handler records the URLs in place of opening them. Left alignment puts the word "See" at
    // the label's left edge, which the click on plain text relies on.
    TextLinkOpenerTest() {
        UrlOpener::SetHandler([this](std::string_view url) {
            _opened.emplace_back(url);
            return true;
        });
        _label.size = {600.0f, 100.0f};
        _label.fontSize = 20.0f;
        _label.alignment = TextAlignment::Left;
        _label.SetText(
            R"(See <link="https://example.com/privacy">privacy</link> or <link="file:///etc/passwd">this</link>)");
        _opener = &_label.gameObject().AddComponent<Game::TextLinkOpener>();
    }
    // The handler is shared by the whole process and captures this fixture, so it must be cleared
    // before _opened is destroyed.
    ~TextLinkOpenerTest() override { UrlOpener::SetHandler({}); }

    void Click(Vector2 point) {
        _world.Tap(point);
        _world.Step();
    }

    TestWorld _world;
    TextLabel& _label = _world.CreateWith<TextLabel>("Legal");
    Game::TextLinkOpener* _opener = nullptr;
    std::vector<std::string> _opened;
};

TEST_F(TextLinkOpenerTest, AClickOnALinkOpensItsUrlAndOnlyThat) {
    const auto privacy = _label.LinkRectangle(0);
    const auto local = _label.LinkRectangle(1);
    ASSERT_TRUE(privacy && local);

    Click(privacy->center());
    EXPECT_EQ(_opened, (std::vector<std::string>{"https://example.com/privacy"}));

    Click({_label.ScreenRectangle().min.x + 2.0f, privacy->center().y});  // on "See"
    Click({100.0f, 100.0f});                                              // off the label
    Click(local->center());  // a link that is no web link is refused by the opener
    EXPECT_EQ(_opened.size(), 1u);

    // A direct call returns the index of the link hit, or -1 when the point hits nothing. It opens
    // the link too, which is why the count rises to 2.
    EXPECT_EQ(_opener->OnPointerClick(privacy->center()), 0);
    EXPECT_EQ(_opener->OnPointerClick({100.0f, 100.0f}), -1);
    EXPECT_EQ(_opened.size(), 2u);

    // Hidden, the label takes no clicks.
    _label.gameObject().SetActive(false);
    // The rectangle was measured while the label was visible, so this click lands exactly where
    // the link used to be.
    Click(privacy->center());
    EXPECT_EQ(_opened.size(), 2u);
}

}  // namespace
