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
