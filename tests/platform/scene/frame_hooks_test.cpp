// Update and LateUpdate reach only the components whose type has its own version of the hook.
// That the others are skipped cannot be seen from outside; what these tests pin is that the
// components which do run keep the order and the lifecycle rules of a walk over every
// component, while objects and components come and go around them.

#include "platform/scene/frame_hooks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"
#include "tests/platform/scene/event_log.hpp"
#include "tests/platform/scene/test_types.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;
using SceneTests::Events;
using SceneTests::Log;

// The hook shapes of real game types: overrides in an intermediate base only, protected and
// private overrides, a leaf adding the other hook on top of its base's.
class Labelled : public Component {
public:
    std::string label = "?";
    void VisitFields(FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("label", label);
    }

protected:
    void Note(const char* hook) const { Events().push_back(label + "." + hook); }
};

class Silent : public Labelled {};

class Updater : public Labelled {
public:
    void Update() override { Note("U"); }
};

class InheritsUpdate : public Updater {};

class LateOnly : public Labelled {
protected:
    void LateUpdate() override { Note("L"); }
};

class Both : public InheritsUpdate {
private:
    void LateUpdate() override { Note("L"); }
};

// A second base with its own Update makes `T::Update` ambiguous.
class Tickable {
public:
    virtual ~Tickable() = default;
    virtual void Update() {}
};

class TwoBases : public Silent, public Tickable {};

// Runs a test's script, once, from inside the loops.
class Actor : public Labelled {
public:
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;
    void Update() override {
        Note("U");
        RunOnce(onUpdate);
    }
    void LateUpdate() override {
        Note("L");
        RunOnce(onLateUpdate);
    }

private:
    static void RunOnce(std::function<void()>& script) {
        if (!script) return;
        const std::function<void()> run = std::move(script);
        script = nullptr;
        run();
    }
};

ZH_REGISTER_TYPE(Both, "FrameHooksBoth")
ZH_REGISTER_TYPE(Silent, "FrameHooksSilent")
ZH_REGISTER_TYPE(Updater, "FrameHooksUpdater")

TEST(FrameHookTypesTest, ATypeCountsAsOverridingWhenAnyClassBelowComponentDeclaresTheHook) {
    struct Case {
        const char* type;
        const TypeInfo& info;
        bool update;
        bool lateUpdate;
    };
    const Case cases[] = {
        {"Component", TypeRegistry::Of<Component>(), false, false},
        {"Silent", TypeRegistry::Of<Silent>(), false, false},
        {"Updater", TypeRegistry::Of<Updater>(), true, false},
        {"InheritsUpdate", TypeRegistry::Of<InheritsUpdate>(), true, false},
        {"LateOnly (protected)", TypeRegistry::Of<LateOnly>(), false, true},
        {"Both (private, over a base's Update)", TypeRegistry::Of<Both>(), true, true},
        {"TwoBases (ambiguous: assumed)", TypeRegistry::Of<TwoBases>(), true, false},
        {"Everything (registered, second base)", TypeRegistry::Of<SceneTests::Everything>(), false, false},
        {"Special (registered subclass)", TypeRegistry::Of<SceneTests::Special>(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.info.overridesUpdate(), c.update) << c.type;
        EXPECT_EQ(c.info.overridesLateUpdate(), c.lateUpdate) << c.type;
    }
}

class FrameHooksTest : public ::testing::Test {
protected:
    void SetUp() override { Events().clear(); }

    template <typename T>
    T& Add(GameObject& object, const std::string& label) {
        T& component = object.AddComponent<T>();
        component.label = label;
        return component;
    }
    template <typename T>
    T& Make(const std::string& label) {
        return Add<T>(_world.Create(label), label);
    }
    Log Frame() {
        Events().clear();
        _world.Step();
        return Events();
    }

    TestWorld _world;
};

TEST_F(FrameHooksTest, MixedTypesRunInCreationOrder) {
    Make<Both>("a");
    Make<Silent>("b");
    Make<InheritsUpdate>("c");
    GameObject& d = Make<LateOnly>("d").gameObject();
    Make<Updater>("e");
    auto& f = dynamic_cast<Labelled&>(_world.Create("f").AddComponent(TypeRegistry::Of<Both>()));
    f.label = "f";
    GameObject& g = Instantiate(f.gameObject());
    g.GetComponent<Both>()->label = "g";
    Add<Updater>(d, "h");  // later than g, though on an earlier object
    EXPECT_EQ(Frame(), (Log{"a.U", "c.U", "e.U", "f.U", "g.U", "h.U", "a.L", "d.L", "f.L", "g.L"}));
}

TEST_F(FrameHooksTest, SceneLoadsAddAndRemoveComponentsInOrder) {
    _world.LoadSceneFromText(R"({"objects": [
        {"name": "K", "components": [{"type": "FrameHooksSilent"}, {"type": "FrameHooksBoth", "label": "k"}]},
        {"name": "M", "components": [{"type": "FrameHooksUpdater", "label": "m"}]}
    ]})");
    DontDestroyOnLoad(Make<Both>("n").gameObject());
    Make<Updater>("o");
    EXPECT_EQ(Frame(), (Log{"k.U", "m.U", "n.U", "o.U", "k.L", "n.L"}));
    _world.LoadSceneFromText(
        R"({"objects": [{"name": "P", "components": [{"type": "FrameHooksBoth", "label": "p"}]}]})");
    EXPECT_EQ(Frame(), (Log{"n.U", "p.U", "n.L", "p.L"}));
}

TEST_F(FrameHooksTest, ChangesMadeInsideTheLoopsFollowTheLifecycleRules) {
    Both& first = Make<Both>("first");
    Both& early = Make<Both>("early");
    Actor& actor = Make<Actor>("actor");
    Both& later = Make<Both>("later");
    Updater& disabled = Make<Updater>("disabled");
    Both& deactivated = Make<Both>("deactivated");
    LateOnly& lateOnly = Make<LateOnly>("lateOnly");
    EXPECT_EQ(Frame(), (Log{"first.U", "early.U", "actor.U", "later.U", "disabled.U", "deactivated.U",
                            "first.L", "early.L", "actor.L", "later.L", "deactivated.L", "lateOnly.L"}));

    actor.onUpdate = [&] {
        Destroy(early);  // already updated: no LateUpdate
        Destroy(later);  // not yet: neither
        disabled.SetEnabled(false);
        deactivated.gameObject().SetActive(false);
        // Added while the loop runs: not in this frame, and behind everything next frame.
        Add<Both>(first.gameObject(), "added");
        Make<Both>("created");
    };
    actor.onLateUpdate = [&] { lateOnly.SetEnabled(false); };
    EXPECT_EQ(Frame(), (Log{"first.U", "early.U", "actor.U", "first.L", "actor.L"}));

    disabled.SetEnabled(true);
    deactivated.gameObject().SetActive(true);
    lateOnly.SetEnabled(true);
    EXPECT_EQ(Frame(), (Log{"first.U", "actor.U", "disabled.U", "deactivated.U", "added.U", "created.U",
                            "first.L", "actor.L", "deactivated.L", "lateOnly.L", "added.L", "created.L"}));

    actor.onUpdate = [&] { Destroy(actor.gameObject()); };
    EXPECT_EQ(Frame(), (Log{"first.U", "actor.U", "disabled.U", "deactivated.U", "added.U", "created.U",
                            "first.L", "deactivated.L", "lateOnly.L", "added.L", "created.L"}));
    EXPECT_EQ(Frame(), (Log{"first.U", "disabled.U", "deactivated.U", "added.U", "created.U", "first.L",
                            "deactivated.L", "lateOnly.L", "added.L", "created.L"}));
}

// Removals in bulk: single components and whole objects (with a child), in runs and apart, at
// both ends, mixed with additions over several frames. The frame log, the world's component
// list and its object list must always be exactly the survivors in creation order.
class BulkRemovalTest : public FrameHooksTest {
protected:
    struct Entry {
        std::string label;
        GameObject* object;
        Labelled* component;
        bool update;
        bool late;
        bool alive = true;
    };
    struct ObjectEntry {
        GameObject* object;
        GameObject* parent;
        bool alive = true;
    };

    GameObject& NewObject(const std::string& name, GameObject* parent = nullptr) {
        GameObject& object = _world.Create(name);
        if (parent != nullptr) object.transform().SetParent(&parent->transform());
        _objects.push_back({&object, parent});
        return object;
    }
    // Kind by number, so that every run of removals mixes all four shapes.
    void AddEntry(GameObject& object, int kind) {
        const std::string label = "c" + std::to_string(_next++);
        Labelled* c = nullptr;
        switch (kind % 4) {
            case 0:
                c = &Add<Both>(object, label);
                break;
            case 1:
                c = &Add<Silent>(object, label);
                break;
            case 2:
                c = &Add<InheritsUpdate>(object, label);
                break;
            default:
                c = &Add<LateOnly>(object, label);
                break;
        }
        _entries.push_back(
            {label, &object, c, kind % 4 == 0 || kind % 4 == 2, kind % 4 == 0 || kind % 4 == 3});
    }
    void DestroyObject(GameObject& object) {
        Destroy(object);
        for (ObjectEntry& o : _objects) {
            if (o.object == &object || o.parent == &object) o.alive = false;
        }
        for (Entry& e : _entries) {
            if (e.object == &object || ParentOf(e.object) == &object) e.alive = false;
        }
    }
    void DestroyEntry(Entry& entry) {
        Destroy(*entry.component);
        entry.alive = false;
    }
    GameObject* ParentOf(const GameObject* object) const {
        for (const ObjectEntry& o : _objects) {
            if (o.object == object) return o.parent;
        }
        return nullptr;
    }
    void ExpectSurvivorsInOrder(const std::string& round) {
        Log expected;
        for (const Entry& e : _entries) {
            if (e.alive && e.update) expected.push_back(e.label + ".U");
        }
        for (const Entry& e : _entries) {
            if (e.alive && e.late) expected.push_back(e.label + ".L");
        }
        EXPECT_EQ(Frame(), expected) << round;
        std::vector<Component*> components;
        for (const Entry& e : _entries) {
            if (e.alive) components.push_back(e.component);
        }
        EXPECT_EQ(_world.world().components(), components) << round;
        std::vector<GameObject*> live;
        for (const ObjectEntry& o : _objects) {
            if (o.alive) live.push_back(o.object);
        }
        std::vector<GameObject*> owned;
        for (const auto& o : _world.world().objects()) owned.push_back(o.get());
        EXPECT_EQ(owned, live) << round;
    }

    std::vector<Entry> _entries;
    std::vector<ObjectEntry> _objects;
    int _next = 0;
};

TEST_F(BulkRemovalTest, SurvivorsKeepTheirOrderThroughRemovalsAndAdditions) {
    for (int i = 0; i < 24; ++i) {
        GameObject& object = NewObject("o" + std::to_string(i));
        AddEntry(object, i);
        if (i % 3 == 0) AddEntry(object, i + 1);
        if (i % 5 == 0) AddEntry(NewObject("child" + std::to_string(i), &object), i + 2);
    }
    ExpectSurvivorsInOrder("start");

    for (int round = 0; round < 4; ++round) {
        // Both ends, a run of neighbours and scattered ones; objects and single components.
        std::vector<std::size_t> alive;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i].alive) alive.push_back(i);
        }
        ASSERT_GE(alive.size(), 8u);
        const std::size_t picks[] = {0, 1, 2, alive.size() / 2, alive.size() / 2 + 3, alive.size() - 1};
        for (std::size_t k = 0; k < std::size(picks); ++k) {
            Entry& e = _entries[alive[picks[k]]];
            if (!e.alive) continue;  // went with an object picked before
            if ((k + static_cast<std::size_t>(round)) % 2 == 0) {
                DestroyObject(*e.object);
            } else {
                DestroyEntry(e);
            }
        }
        // Additions in the same frame as the removals: to a survivor and to new objects.
        for (Entry& e : _entries) {
            if (e.alive) {
                AddEntry(*e.object, round);
                break;
            }
        }
        for (int i = 0; i < 3; ++i)
            AddEntry(NewObject("new" + std::to_string(round) + "_" + std::to_string(i)), round + i);
        _world.Step();  // the removals happen at its end; the additions start in it
        ExpectSurvivorsInOrder("round " + std::to_string(round));
    }
}

// The list itself, with plain targets.
namespace ListTests {

struct Target {
    int id = 0;
    std::vector<int>* calls = nullptr;
    std::function<void()> onCall;
};

TEST(FrameHookListTest, RunsInOrderPassingIdleEntriesOverUnread) {
    std::vector<int> calls;
    Target a{1, &calls, {}};
    Target c{3, &calls, {}};
    FrameHooks<Target> hooks;
    hooks.Add(&a, 10);
    hooks.Add(nullptr, 20, true);  // read, it would crash: the mark alone decides
    hooks.Add(&c, 30);
    const auto run = [&] { hooks.Run([](Target& t) { t.calls->push_back(t.id); }); };
    run();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_EQ(hooks.Find(&c, 30), 2U);
    EXPECT_EQ(hooks.Find(&c, 10), FrameHooks<Target>::NOT_LISTED);
    hooks.SetIdle(hooks.Find(&a, 10), true);
    calls.clear();
    run();
    EXPECT_EQ(calls, (std::vector<int>{3}));
}

// What a hook does to the list while it runs: marks, additions and removals before the loop's
// place. Each case starts from entries 1..4, and entry 2's call makes the change.
TEST(FrameHookListTest, ChangesMadeDuringARunTakeEffectAsDocumented) {
    struct Case {
        const char* name;
        std::function<void(FrameHooks<Target>&, std::vector<Target>&)> change;
        std::vector<int> firstRun;
        std::vector<int> secondRun;
    };
    const std::vector<Case> cases = {
        {"a later entry marked idle is passed over at once",
         [](FrameHooks<Target>& hooks, std::vector<Target>&) { hooks.SetIdle(3, true); },
         {1, 2, 3},
         {1, 2, 3}},
        {"an entry already passed that is marked idle is passed over from the next run on",
         [](FrameHooks<Target>& hooks, std::vector<Target>&) { hooks.SetIdle(0, true); },
         {1, 2, 3, 4},
         {2, 3, 4}},
        {"an entry added is reached in the same run",
         [](FrameHooks<Target>& hooks, std::vector<Target>& targets) { hooks.Add(&targets[4], 50); },
         {1, 2, 3, 4, 5},
         {1, 2, 3, 4, 5}},
        {"entries taken out before the place keep the loop on the next entry",
         [](FrameHooks<Target>& hooks, std::vector<Target>&) {
             const std::size_t positions[] = {0};
             hooks.EraseAt(positions);
         },
         {1, 2, 3, 4},
         {2, 3, 4}},
        {"entries taken out around the place",
         [](FrameHooks<Target>& hooks, std::vector<Target>&) {
             const std::size_t positions[] = {0, 2};
             hooks.EraseAt(positions);
         },
         {1, 2, 4},
         {2, 4}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<int> calls;
        std::vector<Target> targets(5);
        for (int i = 0; i < 5; ++i) targets[static_cast<std::size_t>(i)] = Target{i + 1, &calls, {}};
        targets.reserve(8);
        FrameHooks<Target> hooks;
        hooks.Reserve(8);
        for (std::size_t i = 0; i < 4; ++i) hooks.Add(&targets[i], (i + 1) * 10);
        bool changed = false;
        targets[1].onCall = [&] {
            if (!std::exchange(changed, true)) test.change(hooks, targets);
        };
        const auto run = [&] {
            calls.clear();
            hooks.Run([](Target& t) {
                t.calls->push_back(t.id);
                if (t.onCall) t.onCall();
            });
            return calls;
        };
        EXPECT_EQ(run(), test.firstRun);
        EXPECT_EQ(run(), test.secondRun);
    }
}

}  // namespace ListTests

}  // namespace
