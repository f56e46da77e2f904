// Templates and cloning: deep copies of every field, references into the clone remapped.

#include <gtest/gtest.h>

#include "platform/scene/objects.hpp"
#include "platform/scene/templates.hpp"
#include "tests/platform/scene/test_types.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using namespace SceneTests;
using Platform::Testing::TestWorld;

// Checks that instances are independent copies of a template. The first test builds a two-level
// template in code and clones it; the second reads one from a file and places it twice in a scene,
// once with overrides. Throughout, a reference to something inside the copied tree must lead to
// its counterpart in the same instance, while a reference to anything outside stays as it was.
TEST(TemplateTest, CloningCopiesFieldsAndRemapsInternalReferences) {
    TestWorld world;
    GameObject& outside = world.Create("Outside");

    GameObject& squad = Templates::Create("Squad");
    GameObject& leader = Templates::Create("LeaderTemplate");  // another template: kept as is
    auto& root = squad.AddComponent<Everything>();
    Everything* childPart = &Templates::CreateChild(squad, "Child").AddComponent<Everything>();
    root.label = "root";
    root.ranges = {{1, 2}, {3, 4}};
    // Root and child refer to each other in both directions, through object, component and
    // interface references, so the child's counterpart must be known when the root's fields are
    // remapped, and the reverse.
    root.target = childPart->gameObject();
    root.partner = childPart;
    root.thing = static_cast<IThing*>(childPart);
    // One list mixes a live object, another template and an internal child; only the third entry
    // may change in the clone.
    root.targets = {Ref<GameObject>(outside), Ref<GameObject>(leader),
                    Ref<GameObject>(childPart->gameObject())};
    childPart->partner = &root;
    EXPECT_EQ(root.awakeCalls, 0);  // templates get no lifecycle calls

    GameObject& clone = Instantiate(squad, {1, 2, 3}, Math::Euler(0, 90, 0));
    auto* cloneRoot = clone.GetComponent<Everything>();
    ASSERT_NE(cloneRoot, nullptr);
    ASSERT_EQ(clone.transform().childCount(), 1u);
    GameObject& cloneChild = clone.transform().GetChild(0).gameObject();
    auto* cloneChildPart = cloneChild.GetComponent<Everything>();

    // Only the root's name gains the suffix; children keep theirs, so lookups by child name work
    // in every instance.
    EXPECT_EQ(clone.name(), "Squad(Clone)");
    EXPECT_EQ(cloneChild.name(), "Child");
    EXPECT_NEAR(clone.transform().position().z, 3.0f, 1e-5f);
    EXPECT_EQ(cloneRoot->awakeCalls, 1);
    EXPECT_EQ(cloneRoot->label, "root");
    EXPECT_EQ(cloneRoot->ranges, root.ranges);
    cloneRoot->ranges[0].min = 100;  // a deep copy: the template is unchanged
    EXPECT_EQ(root.ranges[0].min, 1);

    EXPECT_EQ(cloneRoot->target.Get(), &cloneChild);
    EXPECT_EQ(cloneRoot->partner.Get(), cloneChildPart);
    EXPECT_EQ(cloneRoot->thing.Get(), static_cast<IThing*>(cloneChildPart));
    EXPECT_EQ(cloneChildPart->partner.Get(), cloneRoot);
    ASSERT_EQ(cloneRoot->targets.size(), 3u);
    EXPECT_EQ(cloneRoot->targets[0].Get(), &outside);
    EXPECT_EQ(cloneRoot->targets[1].Get(), &leader);
    EXPECT_EQ(cloneRoot->targets[2].Get(), &cloneChild);

    // Template objects never show up in finds; clones do.
    EXPECT_EQ(FindObjectsOfType<Everything>().size(), 2u);
    // Cloning a live object works the same way.
    auto& again = Instantiate(*cloneRoot, {0, 0, 0}, Math::Identity());
    // The value 100 was set on the first clone only, so the copy was taken from the live object
    // and not from the template.
    EXPECT_EQ(again.ranges[0].min, 100);
    EXPECT_EQ(again.gameObject().name(), "Squad(Clone)(Clone)");
}

TEST(TemplateTest, TemplatesFromFilesAndInstancesWithOverrides) {
    TestWorld world;
    // Paths in the file start at the template's own root: "Zombie/Head" is the child and "Zombie"
    // the root itself.
    world.WriteAsset("templates/Zombie.json", R"({
        "name": "Zombie", "tag": "Zombie", "layer": 10,
        "components": [{"type": "Everything", "label": "zombie", "partner": "Zombie/Head"}],
        "children": [{"name": "Head", "position": [0, 2, 0],
                      "components": [{"type": "Everything", "label": "head", "target": "Zombie"}]}]
    })");
    // An override without "object" applies to the instance's root, while "Head" selects the child.
    // The second instance gives no name and so keeps the template's.
    world.LoadSceneFromText(R"({"objects": [
        {"name": "Goal"},
        {"template": "Zombie", "name": "Z1", "position": [5, 0, 0],
         "overrides": [{"type": "Everything", "count": 7, "target": "Goal"},
                       {"object": "Head", "type": "Everything", "label": "big head"}],
         "components": [{"type": "Marker"}]},
        {"template": "Zombie", "position": [-5, 0, 0], "rotation": [0, 180, 0]}
    ]})");

    GameObject* z1 = GameObject::Find("Z1");
    ASSERT_NE(z1, nullptr);
    // This is the unnamed second instance, as the first was renamed to Z1.
    GameObject* z2 = GameObject::Find("Zombie");
    ASSERT_NE(z2, nullptr);
    auto* body = z1->GetComponent<Everything>();
    auto* head = z1->transform().Find("Head")->gameObject().GetComponent<Everything>();
    EXPECT_EQ(z1->tag(), "Zombie");
    EXPECT_EQ(z1->layer(), 10);
    EXPECT_EQ(body->count, 7);
    EXPECT_EQ(body->label, "zombie");
    // An override's reference is resolved in the scene, where Goal lives, unlike the references
    // written in the template.
    EXPECT_EQ(body->target.Get(), GameObject::Find("Goal"));
    EXPECT_EQ(body->partner.Get(), head);  // internal reference remapped to this instance
    EXPECT_EQ(head->label, "big head");
    EXPECT_EQ(head->target.Get(), z1);
    EXPECT_NE(z1->GetComponent<Marker>(), nullptr);
    EXPECT_NEAR(z1->transform().Find("Head")->position().y, 2.0f, 1e-5f);

    auto* other = z2->GetComponent<Everything>();
    // Neither the file nor this instance sets count, so it has the class default of 3; the 7 given
    // to Z1 must not reach it.
    EXPECT_EQ(other->count, 3);
    EXPECT_EQ(other->partner->gameObject().transform().parent(), &z2->transform());
    // Half a turn about y takes forward from +z to -z.
    EXPECT_NEAR(z2->transform().forward().z, -1.0f, 1e-5f);
    // The loaded template itself stays available and untouched.
    EXPECT_EQ(Templates::Get("Zombie").GetComponent<Everything>()->count, 3);
    EXPECT_EQ(Templates::FindLoaded("Zombie"), &Templates::Get("Zombie"));
}

}  // namespace
