// Finding objects and components in the running world.

#include <gtest/gtest.h>

#include "platform/scene/objects.hpp"
#include "platform/scene/templates.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

class IUsable {
public:
    virtual ~IUsable() = default;
};
class Tool : public Component, public IUsable {};
class Hammer : public Tool {};
class Rock : public Component {};
// The Component part is not at the start of the object: a lookup must still hand out the
// right addresses, for the class and for the interface.
class Lever : public IUsable, public Component {};

TEST(FindTest, FindsMatchBasesAndInterfacesInCreationOrderOverActiveObjects) {
    TestWorld world;
    Hammer& first = world.CreateWith<Hammer>("first");
    world.CreateWith<Rock>("rock");
    Tool& second = world.CreateWith<Tool>("second");
    Hammer& hidden = world.CreateWith<Hammer>("hidden");
    hidden.gameObject().SetActive(false);
    Templates::Create("template").AddComponent<Hammer>();

    EXPECT_EQ(FindObjectOfType<Tool>(), &first);
    EXPECT_EQ(FindObjectsOfType<Tool>(), (std::vector<Tool*>{&first, &second}));
    EXPECT_EQ(FindObjectsOfType<IUsable>().size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Hammer>(true), (std::vector<Hammer*>{&first, &hidden}));
    EXPECT_EQ(FindObjectOfType<Rock>()->name(), "rock");

    Destroy(first.gameObject());
    EXPECT_EQ(FindObjectOfType<Tool>(), &first);  // until the end of the frame
    world.Step();
    EXPECT_EQ(FindObjectOfType<Tool>(), &second);
}

// The lookups by type remember their answers (per component type, and the world per type looked
// for): these are the changes after which a remembered answer would go stale.
TEST(FindTest, LookupsByTypeFollowAddsRemovalsAndRespawns) {
    TestWorld world;
    EXPECT_TRUE(FindObjectsOfType<IUsable>().empty());  // the world starts its index for IUsable
    EXPECT_EQ(FindObjectOfType<Lever>(), nullptr);

    Lever& lever = world.CreateWith<Lever>("lever");
    GameObject& both = world.Create("both");
    Rock& rock = both.AddComponent<Rock>();
    Hammer& hammer = both.AddComponent<Hammer>();
    const auto usable = [](auto& c) { return static_cast<IUsable*>(&c); };

    for (int ask = 0; ask < 2; ++ask) {  // the first ask learns an answer, the second reads it
        EXPECT_EQ(lever.gameObject().GetComponent<IUsable>(), usable(lever)) << ask;
        EXPECT_EQ(lever.gameObject().GetComponent<Lever>(), &lever) << ask;
        EXPECT_EQ(lever.gameObject().GetComponent<Rock>(), nullptr) << ask;
        EXPECT_EQ(both.GetComponent<IUsable>(), usable(hammer)) << ask;
        EXPECT_EQ(both.GetComponent<Tool>(), &hammer) << ask;
        EXPECT_EQ(both.GetComponent<Component>(), &rock) << ask;
        EXPECT_EQ(both.GetComponents<Component>().size(), 2u) << ask;
        EXPECT_EQ(FindObjectsOfType<IUsable>(), (std::vector<IUsable*>{usable(lever), usable(hammer)}))
            << ask;
        EXPECT_EQ(FindObjectOfType<Lever>(), &lever) << ask;
    }

    Destroy(lever);
    world.Step();
    EXPECT_EQ(FindObjectsOfType<IUsable>(), (std::vector<IUsable*>{usable(hammer)}));
    EXPECT_EQ(FindObjectOfType<Lever>(), nullptr);

    // A respawned clone is last in the creation order; a parked one is not found.
    GameObject& shot = Templates::Create("shot");
    shot.AddComponent<Lever>();
    Lever* first = Spawn(shot, {}, Math::Identity()).GetComponent<Lever>();
    Lever* second = Spawn(shot, {}, Math::Identity()).GetComponent<Lever>();
    EXPECT_EQ(FindObjectsOfType<Lever>(), (std::vector<Lever*>{first, second}));
    Destroy(first->gameObject());
    world.Step();
    EXPECT_EQ(FindObjectsOfType<Lever>(), (std::vector<Lever*>{second}));
    EXPECT_EQ(FindObjectsOfType<Lever>(true), (std::vector<Lever*>{second}));
    Lever* again = Spawn(shot, {}, Math::Identity()).GetComponent<Lever>();
    EXPECT_EQ(again, first);  // the parked one, handed out again
    EXPECT_EQ(FindObjectsOfType<Lever>(), (std::vector<Lever*>{second, first}));
    EXPECT_EQ(FindObjectsOfType<IUsable>(),
              (std::vector<IUsable*>{usable(hammer), usable(*second), usable(*first)}));
}

TEST(FindTest, FindByNameTagAndPath) {
    TestWorld world;
    GameObject& player = world.Create("Player");
    player.SetTag("Player");
    GameObject& body = world.Create("Body");
    body.transform().SetParent(&player.transform());
    GameObject& other = world.Create("Enemy");
    other.SetTag("Enemy");
    world.Create("Enemy").SetTag("Enemy");

    EXPECT_EQ(GameObject::Find("Body"), &body);
    EXPECT_EQ(GameObject::Find("Nobody"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), &player);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy").size(), 2u);
    EXPECT_EQ(world.world().FindByPath("Player/Body"), &body);
    EXPECT_EQ(body.GetComponentInParent<Tool>(), nullptr);
    auto& tool = player.AddComponent<Tool>();
    EXPECT_EQ(body.GetComponentInParent<IUsable>(), &tool);
    EXPECT_EQ(player.GetComponentInChildren<Tool>(), &tool);
    EXPECT_EQ(body.tag(), "Untagged");
    EXPECT_THROW(body.SetLayer(32), std::out_of_range);
}

}  // namespace
