/*
 * Checks the horde's named templates, then plays a whole fight with them. The template tests look
 * up an asset by name and check its look, layer and component references; zombies and enemies are
 * also instantiated, because what matters there is that references point into the copy. The
 * skirmish test loads a scene that places those same templates, steps the world frame by frame and
 * judges the outcome only by broad totals. A renamed template or an unset reference therefore
 * fails in the template tests, while values that no longer work together show up in the skirmish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/abilities/vomit.hpp"
#include "game/abilities/vomit_pool.hpp"
#include "game/actors/zombie.hpp"
#include "game/enemies/enemy.hpp"
#include "game/enemies/enemy_animations.hpp"
#include "game/enemies/projectile.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/templates.hpp"
#include "tests/game/enemies/horde_test_rig.hpp"

namespace {

using namespace GameTests;
using Platform::GameObject;

bool HasLook(const GameObject& root) {
    return !root.GetComponentsInChildren<Platform::MeshRenderer>(true).empty();
}

// Needs at least one renderer, since front() on an empty vector is undefined. Callers that cannot
// be sure of one assert HasLook first.
Platform::Color LookColor(const GameObject& root) {
    return root.GetComponentsInChildren<Platform::MeshRenderer>(true).front()->color;
}

// --- Every template loads, looks like something and has what its behaviour needs -------------

class ZombieTemplates : public ::testing::TestWithParam<const char*> {};

// Runs once per template name. The look is read from the source template, everything else from a
// clone, so both the stored asset and the result of instantiating it are covered.
TEST_P(ZombieTemplates, AreGreenishHordeMembersWithEveryPartAssigned) {
    Platform::Testing::TestWorld world;
    const GameObject& source = Platform::Templates::Get(GetParam());
    EXPECT_EQ(source.layer(), ZOMBIE_LAYER);
    // An ASSERT, not an EXPECT: the colour lookup on the next line must not run without a
    // renderer.
    ASSERT_TRUE(HasLook(source));
    const Platform::Color color = LookColor(source);
    // Green has to beat both other channels strictly, so a grey or white zombie fails as well as a
    // red one.
    EXPECT_GT(color.g, color.r);
    EXPECT_GT(color.g, color.b);

    GameObject& clone = Platform::Instantiate(source, {0.0f, 0.0f, 0.0f}, Platform::Math::Identity());
    const Game::Zombie* zombie = clone.GetComponent<Game::Zombie>();
    ASSERT_NE(zombie, nullptr);
    EXPECT_TRUE(zombie->attackFeedback && zombie->zombieAnimations && zombie->outline && zombie->painter &&
                zombie->myCol && zombie->damagedFeedback && zombie->deathFeedback);
    EXPECT_EQ(&zombie->painter->gameObject(), &clone);  // re-pointed into the clone
    // Compared for equality, so a mask that holds the enemy layer plus some other layer fails too.
    EXPECT_EQ(zombie->targetLayer, Platform::LayerMask(ENEMY_MASK));
    // An empty list would let the loop below pass without checking a single brush, hence the
    // separate assertion.
    ASSERT_FALSE(zombie->painter->brush.empty());
    for (const auto& brush : zombie->painter->brush) EXPECT_TRUE(brush);
    EXPECT_TRUE(zombie->zombieAnimations->characterController && zombie->zombieAnimations->animator);
    EXPECT_FALSE(zombie->zombieAnimations->deathTrigger.empty());
    // Close enough behind the leader and in reach of what it attacks, whatever its random offset.
    EXPECT_LT(zombie->followDistance + 1.0f, zombie->attackRange);
}

INSTANTIATE_TEST_SUITE_P(Assets, ZombieTemplates, ::testing::Values("Zombie", "ZombieRunner", "ZombieBrute"));

// Expected behaviour switches for one template. All four are compared exactly, so a walker that
// also chases is a failure, not a bonus.
struct EnemyCase {
    const char* name;
    bool walker, chaser, hitter, shooter;
};

// GoogleTest finds this overload by argument type and prints the name in failure messages in place
// of the struct's raw bytes.
void PrintTo(const EnemyCase& c, std::ostream* os) { *os << c.name; }

class EnemyTemplates : public ::testing::TestWithParam<EnemyCase> {};

// Checks the four switches first, then the parts each switch calls for, so a template needs a
// projectile only if it shoots and hit feedback only if it hits.
TEST_P(EnemyTemplates, HaveTheirBehaviourAndEverythingItUses) {
    const EnemyCase& c = GetParam();
    Platform::Testing::TestWorld world;
    const GameObject& source = Platform::Templates::Get(c.name);
    EXPECT_EQ(source.layer(), ENEMY_LAYER);
    ASSERT_TRUE(HasLook(source));
    GameObject& clone = Platform::Instantiate(source, {0.0f, 0.0f, 0.0f}, Platform::Math::Identity());
    const Game::Enemy* enemy = clone.GetComponent<Game::Enemy>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->walker, c.walker);
    EXPECT_EQ(enemy->chaser, c.chaser);
    EXPECT_EQ(enemy->hitter, c.hitter);
    EXPECT_EQ(enemy->shooter, c.shooter);
    EXPECT_TRUE(enemy->damagedFeedback && enemy->deathFeedback && enemy->healthBar);
    EXPECT_NE(clone.GetComponent<Game::Level::Combatant>(), nullptr);
    EXPECT_NE(clone.GetComponent<Platform::Rigidbody>(), nullptr);
    const Game::EnemyAnimations* animations = clone.GetComponent<Game::EnemyAnimations>();
    ASSERT_NE(animations, nullptr);
    EXPECT_TRUE(animations->animator && animations->myBody);
    // Shooters are judged by shootRange and the rest by chaseRange. EnemyMixed both chases and
    // shoots, so just its shootRange is checked here, while EnemyWalker and EnemyHitter need a
    // positive chaseRange although they do not chase.
    EXPECT_GT(enemy->shooter ? enemy->shootRange : enemy->chaseRange, 0.0f);  // it can notice threats
    if (c.hitter) {
        EXPECT_TRUE(enemy->hitFeedbackTemplate);
        EXPECT_GT(enemy->hitDamage, 0);
    }
    if (c.shooter) {
        EXPECT_TRUE(enemy->projectileTemplate && enemy->projectileOrigin && enemy->shooterAnimator &&
                    enemy->shootTween);
        // The muzzle must belong to the clone's own hierarchy; one left on the source template
        // would not follow the clone as it moves and turns.
        EXPECT_TRUE(enemy->projectileOrigin->transform().IsChildOf(clone.transform()));
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, EnemyTemplates,
                         ::testing::Values(EnemyCase{"EnemyWalker", true, false, false, false},
                                           EnemyCase{"EnemyChaser", false, true, false, false},
                                           EnemyCase{"EnemyHitter", false, false, true, false},
                                           EnemyCase{"EnemyShooter", false, false, false, true},
                                           EnemyCase{"EnemyMixed", false, true, true, true}));

TEST(HordeTemplatesTest, EnemyBehavioursLookDistinctAndShotsVomitAndBrushesAreComplete) {
    Platform::Testing::TestWorld world;
    std::set<std::uint32_t> colours;
    for (const char* name : {"EnemyWalker", "EnemyChaser", "EnemyHitter", "EnemyShooter", "EnemyMixed"}) {
        const Platform::Color c = LookColor(Platform::Templates::Get(name));
        // Packs the colour into one integer, eight bits per channel, so the set can compare it.
        // For example (1, 0.5, 0) gives 255, 127 and 0, which is 0xFF7F00. Channels must lie in 0
        // to 1, or a value would spill into its neighbour's bits. The casts truncate, so nearly
        // equal shades can count as the same colour.
        colours.insert(static_cast<std::uint32_t>(c.r * 255.0f) << 16 |
                       static_cast<std::uint32_t>(c.g * 255.0f) << 8 |
                       static_cast<std::uint32_t>(c.b * 255.0f));
    }
    // The set drops duplicates, so five entries for five names means no two enemies share a
    // colour.
    EXPECT_EQ(colours.size(), 5u);

    for (const char* name : {"Projectile", "ProjectileExplosive"}) {
        const GameObject& shot = Platform::Templates::Get(name);
        const Game::Projectile* projectile = shot.GetComponent<Game::Projectile>();
        ASSERT_NE(projectile, nullptr) << name;
        EXPECT_TRUE(HasLook(shot)) << name;
        EXPECT_TRUE(projectile->impactParticles && projectile->hitTemplate) << name;
        EXPECT_GT(projectile->damage, 0) << name;
        EXPECT_TRUE(shot.GetComponent<Platform::Rigidbody>() != nullptr &&
                    shot.GetComponent<Platform::SphereCollider>()->isTrigger());
        // Contains is given layer numbers here, not masks: a shot has to be able to hit both the
        // leader and the horde.
        EXPECT_TRUE(projectile->hitLayer.Contains(PLAYER_LAYER) &&
                    projectile->hitLayer.Contains(ZOMBIE_LAYER))
            << name;
    }
    EXPECT_FALSE(Platform::Templates::Get("Projectile").GetComponent<Game::Projectile>()->isAOE);
    const Game::Projectile* bomb =
        Platform::Templates::Get("ProjectileExplosive").GetComponent<Game::Projectile>();
    EXPECT_TRUE(bomb->isAOE);
    // An area shot with a range of zero would have no area to damage.
    EXPECT_GT(bomb->range, 0.0f);

    EXPECT_TRUE(HasLook(Platform::Templates::Get("Vomit")));
    EXPECT_NE(Platform::Templates::Get("Vomit").GetComponent<Game::Player::Abilities::Vomit>(), nullptr);
    const auto* pool =
        Platform::Templates::Get("VomitPool").GetComponent<Game::Player::Abilities::VomitPool>();
    ASSERT_NE(pool, nullptr);
    ASSERT_TRUE(pool->graphics);
    // The search starts at the root of the hierarchy that holds the graphics, so a renderer
    // anywhere in that hierarchy is enough.
    EXPECT_TRUE(HasLook(pool->graphics.Get()->transform().root().gameObject()));
    for (const char* name : {"BrushSplat", "BrushDrip", "BrushDot"}) {
        EXPECT_NE(Platform::Templates::Get(name).GetComponent<Platform::PaintBrush>(), nullptr) << name;
    }
}

// --- A skirmish with the real templates ------------------------------------------------------

constexpr const char* SKIRMISH = R"({"objects": [
    {"name": "Ground", "layer": 9, "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [80, 1, 80]}, {"type": "PaintSurface"}]},
    {"name": "Joystick", "components": [{"type": "Joystick", "mode": "Floating"}]},
    {"name": "CombatLimiter", "components": [{"type": "CombatLimiter"}]},
    {"template": "Player", "position": [0, 0, 0]},
    {"template": "Zombie", "position": [-1.5, 0, -2]},
    {"template": "Zombie", "position": [1.5, 0, -2]},
    {"template": "Zombie", "position": [0, 0, -3]},
    {"template": "ZombieRunner", "position": [-2.5, 0, -3]},
    {"template": "ZombieRunner", "position": [2.5, 0, -3]},
    {"template": "ZombieBrute", "position": [0, 0, -4.5]},
    {"template": "EnemyWalker", "position": [-4, 0, 6], "rotation": [0, 180, 0]},
    {"template": "EnemyChaser", "position": [4, 0, 7], "rotation": [0, 180, 0]},
    {"template": "EnemyHitter", "position": [0, 0, 5], "rotation": [0, 180, 0]},
    {"template": "EnemyShooter", "position": [-3, 0, 10], "rotation": [0, 180, 0]},
    {"template": "EnemyMixed", "position": [3, 0, 11], "rotation": [0, 180, 0]}
]})";

// Nothing steers the player, so the result comes from the actors' own behaviour. The limits are
// loose on purpose of tolerance: they ask for at least three deaths and more than ten splats, not
// for an exact course of the fight.
TEST(HordeSkirmishTest, TheHordeFightsEveryKindOfEnemyWithTheShippedValues) {
    Platform::Testing::TestWorld world;
    world.LoadSceneFromText(SKIRMISH, "skirmish.json", "Skirmish");
    auto* player = Platform::FindObjectOfType<Game::PlayerCharacter>();
    ASSERT_NE(player, nullptr);
    const std::vector<Game::Enemy*> enemies = Platform::FindObjectsOfType<Game::Enemy>();
    ASSERT_EQ(enemies.size(), 5u);
    // Taken before the first step. The raw pointers in the other vector cannot tell whether an
    // enemy still exists, while these references turn false once it is destroyed.
    std::vector<Platform::Ref<Game::Enemy>> watched(enemies.begin(), enemies.end());
    int died = 0;
    for (Game::Enemy* enemy : enemies) enemy->Died.Add([&](Game::Damageable&) { ++died; });
    auto* floor = Platform::GameObject::Find("Ground")->GetComponent<Platform::PaintSurface>();

    bool shotSeen = false;
    bool bombSeen = false;
    int mostEngaged = 0;
    auto* limiter = Platform::FindObjectOfType<Game::Level::CombatLimiter>();
    // 1500 frames, which is 25 seconds at 60 frames a second.
    for (int frame = 0; frame < 60 * 25; ++frame) {
        world.Step();
        // Looks at the live projectiles after every step, because they are gone again by the time
        // the fight is judged. The conditional selects which flag to set, so an area shot marks
        // bombSeen and a plain one shotSeen.
        for (const Game::Projectile* p : Platform::FindObjectsOfType<Game::Projectile>()) {
            (p->isAOE ? bombSeen : shotSeen) = true;
        }
        // Keeps the peak, since the limit has to hold throughout the fight and the final value
        // would hide an earlier excess.
        mostEngaged = std::max(mostEngaged, limiter->ActiveCombatValue());
    }

    EXPECT_TRUE(shotSeen);
    EXPECT_TRUE(bombSeen);
    EXPECT_LE(mostEngaged, limiter->maxActiveCombatValue);
    EXPECT_GE(died, 3);  // the horde wins most of the fight on its own
    EXPECT_GT(floor->SplatCount(), 10u);
    int gone = 0;
    for (const auto& enemy : watched) gone += enemy ? 0 : 1;
    // Equality works in both directions: an enemy that vanishes without raising Died fails, and so
    // does one that died but is still present after the last frame. Changing the length of the
    // fight can therefore affect this check.
    EXPECT_EQ(gone, died);  // the dead are cleared away by their death feedback
}

}  // namespace
