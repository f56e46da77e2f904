// The Update and LateUpdate loops decide on their entries' marks alone. Every state change that
// bears on a component's hooks must move its marks at once, so that the loops call exactly what a
// loop reading the component would: started, enabled, not being destroyed, on an object active
// in the hierarchy, and for Update not idle.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/scene/component.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/templates.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/scene/world.hpp"
#include "tests/support/test_world.hpp"

namespace SceneTests {

class MarkProbe : public Platform::Component {
public:
    int updates = 0;
    int lateUpdates = 0;
    void Idle(bool idle) { SetUpdateIdle(idle); }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
};

// Runs the step it is given from inside its Update. It comes first in the loops, so a change
// made there must count for the components after it in the same run.
class MarkDriver : public Platform::Component {
public:
    std::function<void()> step;
    void Update() override { std::exchange(step, nullptr)(); }
};

}  // namespace SceneTests

ZH_REGISTER_TYPE(SceneTests::MarkProbe, "MarkProbe")
ZH_REGISTER_TYPE(SceneTests::MarkDriver, "MarkDriver")

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;
using SceneTests::MarkDriver;
using SceneTests::MarkProbe;

// What the loops used to read from the component and its object.
bool LateUpdateRuns(const MarkProbe& p) {
    return p.started() && p.enabled() && !p.destroyPending() && p.gameObject().activeInHierarchy();
}
bool UpdateRuns(const MarkProbe& p) { return LateUpdateRuns(p) && !p.updateIdle(); }

TEST(HookMarksTest, EveryChangeOfTheRunConditionReachesTheLoopsAtOnce) {
    TestWorld world;
    World& w = world.world();
    auto& driver = world.CreateWith<MarkDriver>("Driver");
    w.RunStarts();
    GameObject& parent = world.Create("Parent");
    GameObject& child = world.Create("Child");
    child.transform().SetParent(&parent.transform());
    GameObject& shelf = world.Create("Shelf");
    shelf.SetActive(false);
    GameObject& shot = Templates::Create("Shot");
    shot.AddComponent<MarkProbe>();
    MarkProbe* probe = &child.AddComponent<MarkProbe>();
    GameObject* clone = nullptr;
    const auto spawn = [&] {
        clone = &Spawn(shot, {}, Math::Identity());
        probe = clone->GetComponent<MarkProbe>();
    };

    struct Step {
        const char* what;
        std::function<void()> change;
        bool update;
        bool lateUpdate;
    };
    const Step steps[] = {
        {"added, not started", [] {}, false, false},
        {"started", [&] { w.RunStarts(); }, true, true},
        {"disabled", [&] { probe->SetEnabled(false); }, false, false},
        {"enabled", [&] { probe->SetEnabled(true); }, true, true},
        {"update idle", [&] { probe->Idle(true); }, false, true},
        {"update woken", [&] { probe->Idle(false); }, true, true},
        {"parent deactivated", [&] { parent.SetActive(false); }, false, false},
        {"disabled under the inactive parent", [&] { probe->SetEnabled(false); }, false, false},
        {"parent reactivated, still disabled", [&] { parent.SetActive(true); }, false, false},
        {"enabled again", [&] { probe->SetEnabled(true); }, true, true},
        {"own object deactivated", [&] { child.SetActive(false); }, false, false},
        {"own object reactivated", [&] { child.SetActive(true); }, true, true},
        {"moved under an inactive object", [&] { child.transform().SetParent(&shelf.transform()); }, false,
         false},
        {"moved to the root", [&] { child.transform().SetParent(nullptr); }, true, true},
        {"moved back under the parent", [&] { child.transform().SetParent(&parent.transform()); }, true,
         true},
        {"parent destroyed", [&] { Destroy(parent); }, false, false},
        {"on a spawned clone, not started", spawn, false, false},
        {"clone started", [&] { w.RunStarts(); }, true, true},
        {"clone destroyed: in play to the frame's end", [&] { Destroy(*clone); }, true, true},
        {"clone parked", [&] { w.ApplyRemovals(); }, false, false},
        {"clone handed out again", spawn, false, false},
        {"clone started again", [&] { w.RunStarts(); }, true, true},
        {"component destroyed", [&] { Destroy(*probe); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        driver.step = [&] {
            step.change();
            probe->updates = 0;
            probe->lateUpdates = 0;
        };
        w.RunUpdates();
        w.RunLateUpdates();
        EXPECT_EQ(UpdateRuns(*probe), step.update);
        EXPECT_EQ(LateUpdateRuns(*probe), step.lateUpdate);
        EXPECT_EQ(probe->updates, step.update ? 1 : 0);
        EXPECT_EQ(probe->lateUpdates, step.lateUpdate ? 1 : 0);
    }
}

}  // namespace
