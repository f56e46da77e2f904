// Components that declare their Update idle are passed over by the Update loop. The skip must
// be invisible apart from the Updates that no longer run: order, in-loop changes, removals and
// the lifecycle rules stay those of a loop that visits everything.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"
#include "tests/platform/scene/event_log.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;
using SceneTests::Events;
using SceneTests::Log;

// Notes each Update it gets; a test's script runs once from inside its next Update.
class Sleeper : public Component {
public:
    std::string label = "?";
    std::function<void()> onUpdate;

    void Idle(bool idle) { SetUpdateIdle(idle); }
    void Update() override {
        Events().push_back(label);
        if (!onUpdate) return;
        const std::function<void()> run = std::move(onUpdate);
        onUpdate = nullptr;
        run();
    }
    void VisitFields(FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("label", label);
    }
};

// Idle from construction, before any world knows of it.
class BornIdle : public Sleeper {
public:
    BornIdle() { Idle(true); }
};

ZH_REGISTER_TYPE(BornIdle, "UpdateIdleBornIdle")

class UpdateIdleTest : public ::testing::Test {
protected:
    void SetUp() override { Events().clear(); }

    template <typename T = Sleeper>
    T& Add(GameObject& object, const std::string& label) {
        T& component = object.AddComponent<T>();
        component.label = label;
        return component;
    }
    template <typename T = Sleeper>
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

TEST_F(UpdateIdleTest, IdleComponentsArePassedOverUntilWokenAndKeepTheirPlace) {
    Sleeper& a = Make("a");
    Sleeper& b = Make("b");
    Sleeper& c = Make("c");
    EXPECT_FALSE(b.updateIdle());
    b.Idle(true);
    c.Idle(true);
    EXPECT_TRUE(b.updateIdle());
    EXPECT_EQ(Frame(), (Log{"a"}));
    EXPECT_EQ(Frame(), (Log{"a"}));
    c.Idle(false);
    EXPECT_EQ(Frame(), (Log{"a", "c"}));
    b.Idle(false);
    a.Idle(true);
    EXPECT_EQ(Frame(), (Log{"b", "c"}));

    // Idleness and the other conditions are independent: waking does not override a disabled
    // component or an inactive object, and these do not clear the flag.
    a.Idle(false);
    b.SetEnabled(false);
    c.gameObject().SetActive(false);
    EXPECT_EQ(Frame(), (Log{"a"}));
    b.Idle(true);
    b.SetEnabled(true);
    c.gameObject().SetActive(true);
    EXPECT_EQ(Frame(), (Log{"a", "c"}));
    b.Idle(false);
    EXPECT_EQ(Frame(), (Log{"a", "b", "c"}));
}

TEST_F(UpdateIdleTest, ChangesInsideTheLoopCountIffTheLoopHasNotPassedTheComponentYet) {
    Sleeper& early = Make("early");
    Sleeper& driver = Make("driver");
    Sleeper& late = Make("late");
    Sleeper& dozing = Make("dozing");
    Sleeper& doomed = Make("doomed");
    Sleeper& self = Make("self");
    early.Idle(true);
    late.Idle(true);
    doomed.Idle(true);
    EXPECT_EQ(Frame(), (Log{"driver", "dozing", "self"}));

    driver.onUpdate = [&] {
        early.Idle(false);  // passed already: from the next frame
        late.Idle(false);   // not reached yet: in this frame
        dozing.Idle(true);  // not reached yet: skipped in this frame
        Destroy(doomed);    // woken, but destroyed: never again
        doomed.Idle(false);
        // Added during the loop: waits for its Start, then is idle as told.
        Sleeper& added = Add(driver.gameObject(), "added");
        added.Idle(true);
    };
    self.onUpdate = [&] { self.Idle(true); };  // its own Update still counts; the next does not
    EXPECT_EQ(Frame(), (Log{"driver", "late", "self"}));
    EXPECT_EQ(Frame(), (Log{"early", "driver", "late"}));
}

TEST_F(UpdateIdleTest, AFlagSetBeforeTheComponentJoinsAWorldIsHonoured) {
    _world.LoadSceneFromText(R"({"objects": [
        {"name": "L", "components": [{"type": "UpdateIdleBornIdle", "label": "loaded"}]}
    ]})");
    BornIdle* loaded = FindObjectOfType<BornIdle>();
    ASSERT_NE(loaded, nullptr);
    BornIdle& added = Make<BornIdle>("added");
    BornIdle& woken = Make<BornIdle>("woken");
    woken.Idle(false);
    // A copy starts as its constructor leaves it: the flag is state, not a setting.
    BornIdle& copy = *Instantiate(woken.gameObject()).GetComponent<BornIdle>();
    EXPECT_TRUE(copy.updateIdle());
    copy.label = "copy";
    EXPECT_EQ(Frame(), (Log{"woken"}));

    for (BornIdle* c : {loaded, &added, &copy}) c->Idle(false);
    EXPECT_EQ(Frame(), (Log{"loaded", "added", "woken", "copy"}));
}

// Removals with idle entries among them: the compaction must keep every survivor's flag with
// that survivor, so that flags changed afterwards still reach the right entry.
TEST_F(UpdateIdleTest, RemovalsKeepEachSurvivorsFlagWithIt) {
    struct Entry {
        Sleeper* component;
        bool alive = true;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < 30; ++i) {
        Sleeper& s = Make("s" + std::to_string(i));
        s.Idle(i % 3 == 1);
        entries.push_back({&s});
    }
    auto expected = [&] {
        Log log;
        for (const Entry& e : entries) {
            if (e.alive && !e.component->updateIdle()) log.push_back(e.component->label);
        }
        return log;
    };
    EXPECT_EQ(Frame(), expected());

    for (int round = 0; round < 3; ++round) {
        // Idle and running ones, at both ends and in a run.
        std::vector<std::size_t> alive;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].alive) alive.push_back(i);
        }
        ASSERT_GE(alive.size(), 8u);
        for (const std::size_t pick :
             {std::size_t{0}, std::size_t{1}, std::size_t{2}, alive.size() / 2, alive.size() - 1}) {
            Entry& e = entries[alive[pick]];
            if (pick % 2 == 0) {
                Destroy(e.component->gameObject());
            } else {
                Destroy(*e.component);
            }
            e.alive = false;
        }
        Sleeper& added = Make("new" + std::to_string(round));
        added.Idle(round % 2 == 0);
        entries.push_back({&added});
        _world.Step();  // removals at its end

        // Flip every survivor's flag: each must land on its own entry.
        for (Entry& e : entries) {
            if (e.alive) e.component->Idle(!e.component->updateIdle());
        }
        EXPECT_EQ(Frame(), expected()) << "round " << round;
    }
}

}  // namespace
