/*
 * Tests the search that returns the best Damageable in range, inside a cone and in sight of an
 * origin object, along with the vector helpers it builds on. Candidates are placed by angle and
 * distance around an origin facing +z, and a small wrapper runs the search on the enemy layer. The
 * smallest horizontal angle wins, distance only limits the reach, and an exact tie goes to the
 * collider reported first, so the order in which a test creates its actors matters. A separate
 * sweep over floats checks the arc cosine property that lets the search compare cosines instead of
 * angles.
 */
#include "game/enemies/fc_mathf.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "tests/game/actors/player_test_rig.hpp"

namespace {

using namespace GameTests;
using Game::Damageable;
using Game::FCMathf;
using Platform::Vector3;

// Positive angles lie toward +x and negative ones toward -x, so AtAngle(30, d) and AtAngle(-30, d)
// mirror each other across the facing.
Vector3 AtAngle(float degrees, float distance) {
    const float r = degrees * Platform::Math::DEG_TO_RAD;
    return {std::sin(r) * distance, 0.0f, std::cos(r) * distance};
}

class TargetSearchTest : public ::testing::Test {
protected:
    // The returned Ref tests false when nothing qualifies. The range is a distance, while the cone
    // is the full opening angle in degrees.
    Platform::Ref<Damageable> Search(float range, float cone, bool requireLOS = true) {
        return FCMathf::GetClosestValidTarget(_origin, range, cone, ENEMY_MASK, requireLOS);
    }

    Platform::Testing::TestWorld _world;
    // A bare object without a collider: the search needs only its position and facing, and it
    // cannot find or block itself.
    Platform::GameObject& _origin = _world.Create("Origin");  // at the origin, facing +z
};

TEST_F(TargetSearchTest, FindsNothingOutOfRangeOffTheLayersOrWithoutADamageable) {
    EXPECT_FALSE(Search(5.0f, 360.0f));
    MakeActor(_world, "Far", {0.0f, 0.0f, 6.0f});
    // Layer 10 is not in ENEMY_MASK, which holds bit 11 alone, so this one is ignored although it
    // is near and straight ahead.
    MakeActor<Damageable>(_world, "Zombie", {0.0f, 0.0f, 2.0f}, 10.0f, 10);
    Platform::GameObject& bare = _world.Create("Bare", {0.0f, 0.0f, 3.0f});
    bare.SetLayer(ENEMY_LAYER);
    bare.AddComponent<Platform::SphereCollider>();
    // A Damageable above the collider's own object does not count.
    Platform::GameObject& parent = _world.Create("Parent", {1.0f, 0.0f, 3.0f});
    // The parent carries the Damageable but no collider, and the child the collider but no
    // Damageable, so the search meets only the child.
    parent.AddComponent<TestEnemy>();
    Platform::GameObject& child = _world.Create("Child", {1.0f, 0.0f, 3.0f});
    child.transform().SetParent(&parent.transform());
    child.SetLayer(ENEMY_LAYER);
    child.AddComponent<Platform::SphereCollider>();
    // MakeActor and MakeWall sync by themselves, but colliders added by hand need this call before
    // a query can be relied on to see them.
    Platform::Physics::SyncTransforms();

    EXPECT_FALSE(Search(5.0f, 360.0f));
}

// One row of the cone table: a candidate is found when the size of its angle is less than half the
// cone.
struct ConeCase {
    float candidateAngle;
    float cone;
    bool found;
};

// Gives GoogleTest a readable description of a failing row; it is looked up in the namespace of
// ConeCase.
void PrintTo(const ConeCase& c, std::ostream* os) {
    *os << "candidate at " << c.candidateAngle << " deg, cone " << c.cone;
}

class ConeCases : public TargetSearchTest, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(ConeCases, AcceptsStrictlyInsideHalfTheCone) {
    // Three units away with nothing in between, so neither range nor sight affects the result.
    MakeActor(_world, "Candidate", AtAngle(GetParam().candidateAngle, 3.0f));
    EXPECT_EQ(static_cast<bool>(Search(5.0f, GetParam().cone)), GetParam().found);
}

// Half of 306 is 153, so 150 and -152 pass while 155 fails. Half of 360 is 180 and the comparison
// is strict, so even a full circle leaves out a candidate exactly behind.
INSTANTIATE_TEST_SUITE_P(Table, ConeCases,
                         ::testing::Values(ConeCase{0.0f, 10.0f, true}, ConeCase{44.0f, 90.0f, true},
                                           ConeCase{46.0f, 90.0f, false}, ConeCase{-44.0f, 90.0f, true},
                                           ConeCase{150.0f, 306.0f, true}, ConeCase{-152.0f, 306.0f, true},
                                           ConeCase{155.0f, 306.0f, false}, ConeCase{180.0f, 306.0f, false},
                                           ConeCase{179.0f, 360.0f, true}, ConeCase{180.0f, 360.0f, false}));

TEST_F(TargetSearchTest, PrefersTheFacingOverTheDistance) {
    // Nearer by far, but 20 degrees off against 5.
    MakeActor(_world, "Near", AtAngle(20.0f, 1.5f));
    TestEnemy& ahead = MakeActor(_world, "Ahead", AtAngle(5.0f, 4.0f));
    EXPECT_EQ(Search(5.0f, 180.0f).Get(), &ahead);
}

TEST_F(TargetSearchTest, AnExactTieGoesToTheFirstReportedCollider) {
    // Both stand 30 degrees off at the same distance, so their angles are equal and the later one
    // does not replace the earlier.
    TestEnemy& first = MakeActor(_world, "First", AtAngle(-30.0f, 3.0f));
    MakeActor(_world, "Second", AtAngle(30.0f, 3.0f));
    EXPECT_EQ(Search(5.0f, 180.0f).Get(), &first);
}

// An equal angle after a candidate that lost for another reason than its angle must still be
// considered: only angles can rule out what follows.
TEST_F(TargetSearchTest, AnEqualAngleAfterATargetlessOrHiddenCandidateStillWins) {
    // This collider comes first with the same angle as the real target. If its angle were recorded
    // as the best before its missing Damageable was noticed, the mirror image would lose the tie.
    Platform::GameObject& bare = _world.Create("Bare", AtAngle(-30.0f, 3.0f));
    bare.SetLayer(ENEMY_LAYER);
    bare.AddComponent<Platform::SphereCollider>();
    TestEnemy& mirrorOfBare = MakeActor(_world, "MirrorOfBare", AtAngle(30.0f, 3.0f));
    EXPECT_EQ(Search(5.0f, 180.0f).Get(), &mirrorOfBare);

    // At 20 degrees the hidden actor beats the earlier ones at 30 and is reported before its
    // mirror image, so again the tie must not be closed by a loser.
    MakeActor(_world, "Hidden", AtAngle(-20.0f, 3.0f));
    // The wall stands halfway to the hidden actor and reaches from y = -1 to 2. It is 0.6 wide, so
    // the mirrored line on the other side stays clear.
    MakeWall(_world, AtAngle(-20.0f, 1.5f) + Vector3{0.0f, 0.5f, 0.0f}, {0.6f, 3.0f, 0.6f});
    TestEnemy& mirrorOfHidden = MakeActor(_world, "MirrorOfHidden", AtAngle(20.0f, 3.0f));
    EXPECT_EQ(Search(5.0f, 180.0f).Get(), &mirrorOfHidden);
}

// More candidates than the search's first buffer holds: the best and its exact tie come late,
// after many worse ones, and the earlier of the two wins.
TEST_F(TargetSearchTest, ACrowdBeyondTheFirstBufferStillYieldsTheEarliestBest) {
    // The angles alternate right and left and grow from 10 to 79 degrees, the distances from 2 to
    // 4.07. All 70 lie within the range of 5 and the half cone of 90, so they are real
    // competitors.
    for (int i = 0; i < 70; ++i) {
        const float degrees = (i % 2 == 0 ? 1.0f : -1.0f) * (10.0f + static_cast<float>(i));
        MakeActor(_world, "Crowd" + std::to_string(i),
                  AtAngle(degrees, 2.0f + 0.03f * static_cast<float>(i)));
    }
    // 3 degrees beats the whole crowd. The tie at -3 comes later and loses, and the actor at 4
    // degrees loses although it is the nearest of all.
    TestEnemy& best = MakeActor(_world, "Best", AtAngle(3.0f, 4.0f));
    MakeActor(_world, "Tie", AtAngle(-3.0f, 4.0f));
    MakeActor(_world, "Worse", AtAngle(4.0f, 1.0f));
    EXPECT_EQ(Search(5.0f, 180.0f).Get(), &best);
    // Narrower than every candidate's angle: nobody.
    EXPECT_FALSE(Search(5.0f, 6.0f - 0.001f));
}

TEST_F(TargetSearchTest, SightBlockedByDefaultGeometryFallsBackToTheNextBest) {
    MakeActor(_world, "Ahead", AtAngle(0.0f, 4.0f));
    TestEnemy& aside = MakeActor(_world, "Aside", AtAngle(40.0f, 3.0f));
    // The wall spans x from -0.5 to 0.5 at z = 2. The line to the one aside passes there at x =
    // 1.68, well clear of it.
    MakeWall(_world, {0.0f, 0.5f, 2.0f}, {1.0f, 3.0f, 0.2f});  // hides only the one ahead
    // The hidden actor is passed over with either value of the flag.
    for (const bool requireLOS : {true, false}) {
        EXPECT_EQ(Search(5.0f, 180.0f, requireLOS).Get(), &aside) << "requireLOS " << requireLOS;
    }
    // A second wall halfway along the other line leaves no candidate in sight, so the result is
    // empty.
    MakeWall(_world, AtAngle(40.0f, 1.5f) + Vector3{0.0f, 0.5f, 0.0f}, {1.0f, 3.0f, 1.0f});
    EXPECT_FALSE(Search(5.0f, 180.0f));
}

TEST_F(TargetSearchTest, WallsOnOtherLayersDoNotHideAndCandidatesOnDefaultHideThemselves) {
    TestEnemy& ahead = MakeActor(_world, "Ahead", AtAngle(0.0f, 4.0f));
    // The same wall as in the fallback test but on another layer, so only the layer can account
    // for the different result.
    MakeWall(_world, {0.0f, 0.5f, 2.0f}, {1.0f, 3.0f, 0.2f}, WALL_LAYER);
    EXPECT_EQ(Search(5.0f, 90.0f).Get(), &ahead);

    Damageable& onDefault =
        MakeActor<Damageable>(_world, "OnDefault", AtAngle(-60.0f, 2.0f), 10.0f, DEFAULT_LAYER);
    // Called directly because Search() is fixed to the enemy layer. The sight line is stopped by
    // layer 0, where the candidate's own collider lies, so it counts as hidden with no wall near
    // it.
    EXPECT_FALSE(FCMathf::GetClosestValidTarget(_origin, 5.0f, 360.0f, DEFAULT_MASK, true));
    (void)onDefault;
}

TEST_F(TargetSearchTest, ACandidateStraightAboveCountsAsDeadAhead) {
    // Without its height the direction has no length, and such a direction counts as an angle of
    // 0. That passes even a cone of 1 degree, whose half is 0.5.
    TestEnemy& above = MakeActor(_world, "Above", {0.0f, 3.0f, 0.0f});
    EXPECT_EQ(Search(5.0f, 1.0f).Get(), &above);
}

TEST_F(TargetSearchTest, HealthIsNotLookedAt) {
    // With 0 health the actor is dead from the start and is still returned, so a caller that wants
    // living targets has to check for itself.
    TestEnemy& dead = MakeActor(_world, "Dead", AtAngle(0.0f, 2.0f), 0.0f);
    EXPECT_FALSE(dead.IsAlive());
    EXPECT_EQ(Search(5.0f, 90.0f).Get(), &dead);
}

TEST_F(TargetSearchTest, TheOriginsFacingAndPositionAreUsed) {
    TestEnemy& east = MakeActor(_world, "East", {6.0f, 0.0f, 1.0f});
    // From the world origin the target is 6.1 units away, beyond the range of 4. From here it is 3
    // units along +x, so it is found only if the moved position is used.
    _origin.transform().SetPosition({3.0f, 0.0f, 1.0f});
    _origin.transform().SetRotation(Platform::Math::LookRotation({1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Search(4.0f, 30.0f).Get(), &east);
    // Turned round, the origin has the same target exactly behind it.
    _origin.transform().SetRotation(Platform::Math::LookRotation({-1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(Search(4.0f, 30.0f));
}

// Damageable kinds laid out differently: first or after other components, and one whose
// Component part is not at the start of the object. Each search must return the very
// component, however often the same types have been seen before.
class Tagged {
public:
    // The virtual destructor gives this base its own hidden data, so as the first base it pushes
    // the Damageable part away from the start of the object.
    virtual ~Tagged() = default;
    int tag = 7;
};
// Converting a pointer to Damageable shifts the address here, so a search that reinterpreted the
// component's address would return a wrong pointer.
class TaggedEnemy : public Tagged, public Damageable {};
// A component of no interest, placed first so that the search cannot just take the first one it
// meets.
class Marker : public Platform::Component {};

TEST_F(TargetSearchTest, FindsTheDamageableWhereverItSitsAmongTheComponents) {
    // Nearest and straight ahead but without a Damageable, so it must give way to the mixed object
    // behind it.
    Platform::GameObject& plain = _world.Create("Plain", AtAngle(0.0f, 2.0f));
    plain.SetLayer(ENEMY_LAYER);
    plain.AddComponent<Marker>();
    plain.AddComponent<Platform::SphereCollider>().SetRadius(0.4f);
    Platform::GameObject& mixed = _world.Create("Mixed", AtAngle(0.0f, 3.0f));
    mixed.SetLayer(ENEMY_LAYER);
    mixed.AddComponent<Marker>();
    TaggedEnemy& tagged = mixed.AddComponent<TaggedEnemy>();
    mixed.AddComponent<Platform::SphereCollider>().SetRadius(0.4f);
    TestEnemy& first = MakeActor(_world, "First", AtAngle(10.0f, 2.0f));
    Platform::Physics::SyncTransforms();

    // Repeating the search covers the case where knowledge about a component type is kept from an
    // earlier pass.
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(Search(5.0f, 180.0f).Get(), static_cast<Damageable*>(&tagged)) << "pass " << pass;
    }
    // The step carries out the removal. The object keeps its collider at 0 degrees but no longer
    // qualifies, so the one at 10 degrees wins.
    Destroy(tagged);
    _world.Step();
    EXPECT_EQ(Search(5.0f, 180.0f).Get(), &first);
    Platform::GameObject& again = _world.Create("Again", AtAngle(0.0f, 4.0f));
    again.SetLayer(ENEMY_LAYER);
    // Now the component comes first on its object, with no marker before it, so a position learned
    // from the earlier object would be wrong.
    TaggedEnemy& later = again.AddComponent<TaggedEnemy>();
    again.AddComponent<Platform::SphereCollider>().SetRadius(0.4f);
    Platform::Physics::SyncTransforms();
    EXPECT_EQ(Search(5.0f, 180.0f).Get(), static_cast<Damageable*>(&later));
}

// The search compares cosines and converts only those that can still win, which is exact only
// if the conversion never rises as the cosine grows. That is a property of the platform's arc
// cosine, checked here across [-1, 1] (every 64th float, each against its neighbour).
TEST(AngleFromCosineTest, NeverRisesAsTheCosineGrowsAndMatchesAngle) {
    // Negative floats grow as their bit patterns shrink toward -0, positive ones as they grow.
    const auto walk = [](std::uint32_t from, std::uint32_t to, std::int64_t step, float& previous) {
        std::int64_t rises = 0;
        // The 64-bit signed counter holds the bit pattern of -1, which exceeds a signed 32-bit
        // integer, and still allows steps downward. Each half covers 0x3F800000 patterns, so a
        // step of 64 gives about 16.6 million samples.
        for (std::int64_t bits = from; step > 0 ? bits <= to : bits >= to; bits += step) {
            const float cosine = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            const float angle = Platform::Math::AngleFromCosine(cosine);
            const float next = Platform::Math::AngleFromCosine(std::nextafter(cosine, 2.0f));
            // Each sample is compared with the one before it, 64 floats away, and with its direct
            // upper neighbour, so both slow drift and single jumps are counted.
            rises += (angle > previous ? 1 : 0) + (next > angle ? 1 : 0);
            previous = angle;
        }
        return rises;
    };
    float previous = Platform::Math::AngleFromCosine(-1.0f);
    std::int64_t rises =
        walk(std::bit_cast<std::uint32_t>(-1.0f), std::bit_cast<std::uint32_t>(-0.0f), -64, previous);
    // The last angle of the negative half is passed on, so the crossing from -0 to +0 is checked
    // too.
    rises += walk(0u, std::bit_cast<std::uint32_t>(1.0f), 64, previous);
    EXPECT_EQ(rises, 0);
    EXPECT_EQ(Platform::Math::AngleFromCosine(1.0f), 0.0f);

    // The pairs include right, equal and opposite directions, lengths other than 1, a zero vector
    // and one of length 1e-9, where dividing by the length is delicate.
    const Vector3 pairs[][2] = {{{1, 0, 0}, {0, 0, 1}},       {{3, 0, 4}, {0, 0, 1}},
                                {{-2, 0, -1e-4f}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}},
                                {{1e-9f, 0, 0}, {0, 0, 1}},   {{1, 2, 3}, {-3, -2, -1}},
                                {{0, 0, -5}, {0, 0, 1}},      {{2, 0, 2}, {2, 0, 2}}};
    for (const auto& pair : pairs) {
        // Compared exactly and not within a tolerance, because the search may take either route
        // and ties depend on identical values.
        EXPECT_EQ(Platform::Math::AngleFromCosine(Platform::Math::AngleCosine(pair[0], pair[1])),
                  Platform::Math::Angle(pair[0], pair[1]));
    }
}

TEST(FlatVectorTest, FlatDirectionKeepsTheHorizontalDistance) {
    // It runs from the first point to the second: (4 - 1, 0, 5 - 1) = (3, 0, 4). The height
    // difference is dropped and the length of 5 is kept, not scaled to 1.
    const Vector3 d = FCMathf::GetFlatDirection({1.0f, 5.0f, 1.0f}, {4.0f, -2.0f, 5.0f});
    EXPECT_EQ(d, (Vector3{3.0f, 0.0f, 4.0f}));
    EXPECT_FLOAT_EQ(Platform::Math::Magnitude(d), 5.0f);
    EXPECT_EQ(FCMathf::ConvertToFlatVector({2.0f, 7.0f, -3.0f}), (Vector3{2.0f, 0.0f, -3.0f}));
}

TEST_F(TargetSearchTest, AbilitiesSearchWithTheirOwnParameters) {
    // The ability stands alone without a player, so its own fields and the origin passed in decide
    // the result.
    Game::Player::Abilities::BiteAbility bite;
    bite.maxRange = 2.0f;
    bite.maxAimAssistAngle = 60.0f;
    bite.targetLayer = ENEMY_MASK;
    // Straight ahead but 3 units away, beyond the ability's range of 2.
    MakeActor(_world, "Beyond", AtAngle(0.0f, 3.0f));
    EXPECT_FALSE(bite.GetClosestValidTarget(_origin));
    TestEnemy& inside = MakeActor(_world, "Inside", AtAngle(25.0f, 1.5f));
    EXPECT_EQ(bite.GetClosestValidTarget(_origin).Get(), &inside);
    // The angle is the full cone: 25 degrees lies within half of 60 but not within half of 40.
    bite.maxAimAssistAngle = 40.0f;
    EXPECT_FALSE(bite.GetClosestValidTarget(_origin));
}

}  // namespace
