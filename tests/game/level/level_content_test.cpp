/*
 * Checks the level scenes of the build rather than the code that runs them. The build list
 * supplies the names; one test loads each level, takes stock of its objects, layers and looks and
 * then compares the levels with each other, another steers the leader along a fixed route to each
 * exit, and the last plays a win into the next level and from the last level back to the first. A
 * level added to the build list is picked up by itself, but it needs an entry in the route table,
 * and that entry must follow the layout whenever barriers or the exit move.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/actors/player_character.hpp"
#include "game/actors/zombie.hpp"
#include "game/enemies/enemy.hpp"
#include "game/level/combat_limiter.hpp"
#include "game/level/exit.hpp"
#include "game/level/level_controller.hpp"
#include "game/level/level_name_text.hpp"
#include "game/level/ui.hpp"
#include "game/props/breakable_wall.hpp"
#include "game/props/breakable_wall_damage_point.hpp"
#include "game/props/mover.hpp"
#include "game/props/rotator.hpp"
#include "platform/fracture/fractured_model.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/follow_camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/joystick.hpp"
#include "tests/game/level/level_test_support.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

// The playable levels in build order. The first entry of the build list is dropped, so levels[i]
// has build index i + 1. The list must hold at least one entry, or begin() + 1 points past the
// end.
std::vector<std::string> Levels() {
    const BuildList list = BuildList::Load(BuildList::DefaultPath());
    return {list.scenes.begin() + 1, list.scenes.end()};
}

template <typename T>
std::size_t CountOf() {
    return FindObjectsOfType<T>().size();
}

// What a level holds, for comparing levels with each other.
struct Census {
    std::size_t enemies = 0;
    float area = 0.0f;
    float exitDistance = 0.0f;
    // A set, so that many enemies with the same behaviour count once.
    std::set<std::string> behaviours;
    std::size_t walls = 0;
    std::size_t zombies = 0;
};

// One renderer found by the child search is enough; whether it has anything to draw is not looked
// at.
bool HasLook(const GameObject& object) {
    return object.GetComponentInChildren<MeshRenderer>(true) != nullptr;
}

TEST(LevelContent, EveryLevelHoldsWhatALevelNeeds) {
    const std::vector<std::string> levels = Levels();
    ASSERT_GE(levels.size(), 5u);
    // Levels() drops the first entry without looking at it, so this makes sure that the dropped
    // one is not a level.
    EXPECT_EQ(BuildList::Load(BuildList::DefaultPath()).scenes.front(), "Loading");

    std::vector<Census> census;
    for (const std::string& name : levels) {
        SCOPED_TRACE(name);
        // Each level gets a new world, so the counts below hold nothing of the level before. The
        // step after loading lets the start code run, which sets up the kill count and the texts.
        TestWorld world;
        world.LoadScene(name);
        world.Step();

        EXPECT_EQ(CountOf<Game::LevelController>(), 1u);
        EXPECT_EQ(CountOf<Game::PlayerCharacter>(), 1u);
        EXPECT_EQ(CountOf<Game::UI>(), 1u);
        EXPECT_EQ(CountOf<Game::Level::CombatLimiter>(), 1u);
        EXPECT_EQ(CountOf<Game::Exit>(), 1u);
        EXPECT_EQ(CountOf<Joystick>(), 1u);
        EXPECT_EQ(CountOf<FollowCamera>(), 1u);
        // The view is held on the floor, and still shows the exit to a leader standing in it.
        if (FollowCamera* camera = FindObjectOfType<FollowCamera>()) {
            EXPECT_TRUE(camera->rig().settings().ground.has_value()) << "the camera has no bounds";
            if (const auto* exit = FindObjectOfType<Game::Exit>(); exit != nullptr && camera->target.Get()) {
                // Moves the camera's target to the exit instead of walking the leader there. The
                // target must be an object of its own: the leader's position is read further down
                // as the start, and if it were moved here the distance to the exit would come out
                // as 0.
                camera->target.Get()->transform().SetPosition(exit->transform().position());
                camera->Snap();
                const Vector2 screen(540.0f, 960.0f);
                const auto at = camera->CameraFor(screen.x / screen.y)
                                    .WorldToScreen(exit->transform().position(), screen);
                ASSERT_TRUE(at.has_value());
                // Inside the screen on all sides, and in height below 0.85 x 960 = 816 pixels,
                // because the band above that belongs to the HUD.
                EXPECT_TRUE(at->x > 0.0f && at->x < screen.x && at->y > 0.0f && at->y < screen.y * 0.85f)
                    << "the exit is off the screen or under the HUD: " << at->x << ", " << at->y;
            }
        }

        const Game::LevelController& controller = *Game::LevelController::Instance();
        const Game::UI& hud = *FindObjectOfType<Game::UI>();
        Census c;
        c.enemies = CountOf<Game::Enemy>();
        // The controller keeps its own count, which must agree with the enemies found in the
        // scene, or the kills it asks for would be worked out from a wrong total.
        EXPECT_EQ(controller.TotalEnemies(), static_cast<int>(c.enemies));
        // The number is a truncated fraction, so few enemies and a low fraction could give 0: 0.1
        // of 5 enemies is 0.5 and needs no kill.
        EXPECT_GT(controller.KillsNeeded(), 0);
        EXPECT_EQ(hud.killText->text(), "Kills: 0/" + std::to_string(controller.KillsNeeded()));
        EXPECT_EQ(FindObjectOfType<Game::LevelNameText>()->levelText->text(), name);
        EXPECT_FALSE(hud.winScreen->activeSelf());
        EXPECT_FALSE(hud.lossScreen->activeSelf());
        EXPECT_FALSE(controller.zombieTemplates.empty());
        // A list with entries can still hold a reference that leads to nothing, so each one is
        // tested too.
        for (const auto& zombie : controller.zombieTemplates) EXPECT_TRUE(zombie);

        // The ground is on "Ground"; the exit is far from the start.
        const GameObject* ground = world.world().Find("Ground");
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->layer(), LayerMask::NameToLayer("Ground"));
        const Bounds floor = ground->GetComponent<Collider>()->bounds();
        // The extent on x times the extent on z, since y is height. The comparison at the end
        // requires it to grow from level to level.
        c.area = floor.size().x * floor.size().z;
        const Vector3 start = FindObjectOfType<Game::PlayerCharacter>()->transform().position();
        c.exitDistance = Math::Distance(start, FindObjectOfType<Game::Exit>()->transform().position());
        EXPECT_GE(c.exitDistance, 40.0f);

        // Blocking geometry is on "Default"; walls and their damage points on "Wall".
        for (const Collider* collider : FindObjectsOfType<Collider>()) {
            const GameObject& object = collider->gameObject();
            // Blocking pieces are known by the start of their names only, so a new kind of barrier
            // with another name is not checked here. Layer 0 is "Default".
            if (object.name().starts_with("Barrier") || object.name().starts_with("Edge")) {
                EXPECT_EQ(object.layer(), 0) << object.name();
            }
        }
        for (const Game::BreakableWall* wall : FindObjectsOfType<Game::BreakableWall>()) {
            EXPECT_EQ(wall->gameObject().layer(), LayerMask::NameToLayer("Wall"));
            EXPECT_TRUE(wall->gameObject().CompareTag("Wall"));
            EXPECT_EQ(wall->damagePoints.size(), 2u);
            ++c.walls;
        }

        // Everything that can be seen has a look.
        for (const Collider* collider : FindObjectsOfType<Collider>()) {
            const GameObject& object = collider->gameObject();
            // Triggers and damage points may go without a mesh, and the pieces below a fractured
            // model are left out as a group.
            if (collider->isTrigger() || object.GetComponent<Game::BreakableWallDamagePoint>() != nullptr)
                continue;
            if (object.GetComponentInParent<FracturedModel>() != nullptr) continue;
            // Collider and mesh may be siblings under one parent, so a look found from the parent
            // counts as well.
            EXPECT_TRUE(HasLook(object) ||
                        (object.transform().parent() && HasLook(object.transform().parent()->gameObject())))
                << object.name();
        }

        for (const Game::Enemy* enemy : FindObjectsOfType<Game::Enemy>()) {
            EXPECT_TRUE(HasLook(enemy->gameObject())) << enemy->gameObject().name();
            // Separate tests and no else, because one enemy can have several behaviours and each
            // of them counts.
            if (enemy->walker) c.behaviours.insert("walker");
            if (enemy->chaser) c.behaviours.insert("chaser");
            if (enemy->hitter) c.behaviours.insert("hitter");
            if (enemy->shooter) c.behaviours.insert("shooter");
        }
        c.zombies = CountOf<Game::Zombie>();
        for (const Game::Zombie* zombie : FindObjectsOfType<Game::Zombie>())
            EXPECT_TRUE(HasLook(zombie->gameObject()));
        EXPECT_TRUE(HasLook(FindObjectOfType<Game::PlayerCharacter>()->gameObject()));
        EXPECT_GT(CountOf<Game::Mover>(), 0u);
        EXPECT_GT(CountOf<Game::Rotator>(), 0u);
        census.push_back(c);
    }

    // Levels grow, every enemy behaviour appears, walls and placed zombies are used.
    std::set<std::string> behaviours;
    std::size_t walls = 0;
    std::size_t levelsWithZombies = 0;
    for (std::size_t i = 0; i < census.size(); ++i) {
        if (i > 0) {
            // Strictly more than the level before: two neighbours with equal numbers fail, so
            // reordering the build list can break this too.
            EXPECT_GT(census[i].enemies, census[i - 1].enemies) << levels[i];
            EXPECT_GT(census[i].area, census[i - 1].area) << levels[i];
        }
        behaviours.insert(census[i].behaviours.begin(), census[i].behaviours.end());
        walls += census[i].walls;
        if (census[i].zombies > 0) ++levelsWithZombies;
    }
    // The behaviours of all levels are pooled first. No single level has to show all four, but
    // each of the four must turn up somewhere.
    EXPECT_EQ(behaviours, (std::set<std::string>{"chaser", "hitter", "shooter", "walker"}));
    EXPECT_GE(walls, 5u);
    EXPECT_GE(levelsWithZombies, 2u);
    // Together with the line above: at least two levels place zombies, and at least one does
    // without.
    EXPECT_LT(levelsWithZombies, census.size());
}

// The walking route of each level, from the start through the gaps of its barriers to the exit
// (the scene files list it in their header comment).
const std::map<std::string, std::vector<Vector2>>& Routes() {
    // Points are (x, z) on the floor. Apart from the last, they come in pairs with the same x and
    // 5 units between them in z, one on each side of a barrier, so that the leader goes straight
    // through the gap. In "The Outskirts" it passes at x = 9 from z = 17.5 to 22.5, then crosses
    // over to x = -9 for the next barrier. The last point is on the middle line, at the exit. The
    // keys must match the scene names exactly.
    static const std::map<std::string, std::vector<Vector2>> routes{
        {"The Outskirts", {{9, 17.5f}, {9, 22.5f}, {-9, 37.5f}, {-9, 42.5f}, {0, 54}}},
        {"Market Street",
         {{11, 19.5f}, {11, 24.5f}, {-11, 41.5f}, {-11, 46.5f}, {11, 63.5f}, {11, 68.5f}, {0, 82}}},
        {"Barricades",
         {{13, 19.5f},
          {13, 24.5f},
          {-13, 41.5f},
          {-13, 46.5f},
          {13, 63.5f},
          {13, 68.5f},
          {-13, 85.5f},
          {-13, 90.5f},
          {0, 104}}},
        {"Old Factory",
         {{15, 19.5f},
          {15, 24.5f},
          {-15, 41.5f},
          {-15, 46.5f},
          {15, 63.5f},
          {15, 68.5f},
          {-15, 85.5f},
          {-15, 90.5f},
          {15, 107.5f},
          {15, 112.5f},
          {0, 126}}},
        {"City Hall",
         {{17, 21.5f},
          {17, 26.5f},
          {-17, 45.5f},
          {-17, 50.5f},
          {17, 69.5f},
          {17, 74.5f},
          {-17, 93.5f},
          {-17, 98.5f},
          {17, 117.5f},
          {17, 122.5f},
          {-17, 141.5f},
          {-17, 146.5f},
          {0, 162}}},
    };
    return routes;
}

// Steers the leader with the joystick from waypoint to waypoint. The leader is made
// invulnerable: this checks the layout, not the fight, and enemies and zombies stay in play.
TEST(LevelContent, EveryLevelCanBeWalkedToItsExit) {
    for (const std::string& name : Levels()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Routes().count(name), 1u) << "no route for the level";
        TestWorld world;
        ScopedLogCapture log;
        world.LoadScene(name);
        world.Step();
        Game::PlayerCharacter& player = *FindObjectOfType<Game::PlayerCharacter>();
        Joystick& stick = *FindObjectOfType<Joystick>();
        const Game::UI& hud = *FindObjectOfType<Game::UI>();
        player.SetInvulnerable(true);

        for (const Vector2& waypoint : Routes().at(name)) {
            // The condition does the steering as well: each time it is asked, it aims the stick
            // from the leader's present position, so a leader pushed off course by others is
            // brought back. Each waypoint has 20 s at 60 steps per second.
            const bool reached = world.StepUntil(
                [&] {
                    // Asked first, because the leader can touch the exit before it comes within
                    // 0.75 of the last point.
                    if (hud.winScreen->activeSelf()) return true;
                    const Vector3 at = player.transform().position();
                    const Vector2 to = waypoint - Vector2{at.x, at.z};
                    // Returning here also keeps a zero vector away from normalize, which would
                    // have no direction to give.
                    if (glm::length(to) < 0.75f) return true;
                    stick.SetDirection(glm::normalize(to));
                    return false;
                },
                60 * 20);
            ASSERT_TRUE(reached) << "stuck on the way to (" << waypoint.x << ", " << waypoint.y << ") at ("
                                 << player.transform().position().x << ", " << player.transform().position().z
                                 << ")";
            if (hud.winScreen->activeSelf()) break;
        }
        // The stick keeps its last direction until it is set again. After the last waypoint there
        // are 2 s left for the win to show.
        stick.SetDirection({0.0f, 0.0f});
        EXPECT_TRUE(world.StepUntil([&] { return hud.winScreen->activeSelf(); }, 120));
        EXPECT_EQ(LevelTests::Count(log.Text(), "Level won"), 1);
        EXPECT_FALSE(player.enabled());
    }
}

// The build played as a run: the horde and health carried from level to level, and the last
// level wrapping to the first.
TEST(LevelContent, TheBuildPlaysAsARunAndWrapsAround) {
    TestWorld world;
    ScopedLogCapture log;
    // Carried health and zombies are static and not part of a scene. Starting with none makes the
    // zombies counted next the second level's own.
    Game::LevelController::ResetCarriedState();
    const std::vector<std::string> levels = Levels();
    world.LoadScene(levels[1]);
    world.Step();
    const std::size_t ownZombies = FindObjectsOfType<Game::Zombie>().size();  // placed in the second level

    world.LoadScene(levels.front());
    world.Step();
    const std::size_t placed = FindObjectsOfType<Game::Zombie>().size();
    ASSERT_GE(placed, 1u);

    Game::UI* hud = FindObjectOfType<Game::UI>();
    Game::LevelController::Instance()->WinLevel();
    // One zombie is to be consumed, which is why at least one had to be placed above; the
    // remaining placed - 1 go on to the next level.
    hud->consumeSlider->SetValue(1.0f);
    ASSERT_TRUE(hud->winButton->Click());
    // Read after the click, which has already added the health for the consumed zombie, and before
    // the step that loads the next level with a new leader.
    const float carriedHealth = FindObjectOfType<Game::PlayerCharacter>()->CurrentHealth();
    world.Step();
    ASSERT_EQ(SceneManager::GetActiveScene().name, levels[1]);
    EXPECT_EQ(Game::LevelController::CarryOverZombies(), static_cast<int>(placed) - 1);
    // Carried zombies arrive 0.1 s apart, so half a second is enough for a handful. A first level
    // with many more zombies would need a longer wait.
    world.StepSeconds(0.5);
    EXPECT_EQ(FindObjectsOfType<Game::Zombie>().size(), ownZombies + placed - 1);
    EXPECT_EQ(FindObjectOfType<Game::PlayerCharacter>()->CurrentHealth(), carriedHealth);

    world.LoadScene(levels.back());
    world.Step();
    // The earlier pointer belonged to the HUD of a scene that has since been replaced, so it is
    // looked up again.
    hud = FindObjectOfType<Game::UI>();
    Game::LevelController::Instance()->WinLevel();
    ASSERT_TRUE(hud->winButton->Click());
    world.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, levels.front());
    // The wrap goes to index 1, since index 0 is the loading scene.
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_NE(log.Text().find("Finished last level, loading first level"), std::string::npos);
}

}  // namespace
