// Weak handles: every kind of handle reads as none once its target is removed, and not before.

#include "platform/scene/ref.hpp"

#include <gtest/gtest.h>

#include "platform/scene/component.hpp"
#include "platform/scene/objects.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

class IHittable {
public:
    virtual ~IHittable() = default;
    virtual int Hits() const = 0;
};

class Body : public Component {};
class Target : public Body, public IHittable {
public:
    int Hits() const override { return 3; }
};

TEST(RefTest, EveryHandleToADestroyedObjectReadsAsNoneAfterTheFrame) {
    TestWorld world;
    GameObject& object = world.Create("target");
    Target& target = object.AddComponent<Target>();
    Ref<GameObject> asObject = object;
    Ref<Target> asClass = &target;
    Ref<Body> asBase = asClass;
    Ref<IHittable> asInterface = static_cast<IHittable*>(&target);
    Ref<Component> copied = asBase;

    ASSERT_TRUE(asInterface);
    EXPECT_EQ(asInterface->Hits(), 3);
    EXPECT_EQ(asBase, asClass);
    EXPECT_EQ(asInterface.As<Target>(), asClass);

    Destroy(object);
    // Removal happens at the end of the frame: handles still work meanwhile.
    EXPECT_TRUE(asObject && asClass && asBase && asInterface && copied);
    world.Step();
    EXPECT_FALSE(asObject);
    EXPECT_FALSE(asClass);
    EXPECT_FALSE(asBase);
    EXPECT_FALSE(asInterface);
    EXPECT_FALSE(copied);
    EXPECT_EQ(asClass.Get(), nullptr);
    EXPECT_TRUE(asInterface == nullptr);
    EXPECT_EQ(asObject, Ref<GameObject>());  // dead handles equal none
}

TEST(RefTest, ANewObjectInTheSameSlotIsNotTheOldTarget) {
    TestWorld world;
    Ref<GameObject> old = world.Create("old");
    Destroy(*old.Get());
    world.Step();
    Ref<GameObject> fresh = world.Create("fresh");  // reuses the freed slot
    EXPECT_FALSE(old);
    EXPECT_TRUE(fresh);
    EXPECT_NE(old, fresh);
}

TEST(RefTest, DestroyingOnlyAComponentKeepsItsObject) {
    TestWorld world;
    GameObject& object = world.Create("o");
    Ref<Body> body = &object.AddComponent<Body>();
    Ref<GameObject> holder = object;
    Destroy(*body.Get());
    world.Step();
    EXPECT_FALSE(body);
    EXPECT_TRUE(holder);
    // Handles to children go with their parent.
    GameObject& child = world.Create("child");
    child.transform().SetParent(&object.transform());
    Ref<GameObject> childRef = child;
    Destroy(object);
    world.Step();
    EXPECT_FALSE(holder);
    EXPECT_FALSE(childRef);
}

}  // namespace
