// Frame order and component lifecycle: what runs when, within one frame and across frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/main_thread_dispatcher.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/sequence.hpp"
#include "tests/platform/scene/event_log.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;
using SceneTests::Events;
using SceneTests::Log;

// Each entry reads "label.hook", e.g. "a.Update". Most tests compare the whole log with ==, so a
// missing, extra or misplaced call fails them alike.
void Record(const std::string& label, const char* hook) { Events().push_back(label + "." + hook); }

class Recorder : public Component {
public:
    // The name comes in through AddComponent's arguments, so the label is already set when Awake
    // logs it.
    explicit Recorder(std::string name = "r") : label(std::move(name)) {}
    std::string label;
    bool startSequence = false;
    void Awake() override { Record(label, "Awake"); }
    void OnEnable() override { Record(label, "OnEnable"); }
    void OnDisable() override { Record(label, "OnDisable"); }
    void Start() override {
        Record(label, "Start");
        // Start runs once per component, so re-enabling it does not launch a second sequence.
        if (startSequence) StartSequence(Tick(label));
    }
    void Update() override { Record(label, "Update"); }
    void LateUpdate() override { Record(label, "LateUpdate"); }
    void OnDestroy() override { Record(label, "OnDestroy"); }
    void OnApplicationPause(bool paused) override { Record(label, paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { Record(label, focused ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Record(label, "Quit"); }

    // The label is taken by value: the coroutine then holds its own copy and does not read the
    // component when it resumes.
    static Sequence Tick(std::string label) {
        for (;;) {
            // Waiting comes before recording, so the frame that runs Start logs no "Sequence"; the
            // first entry appears one frame later. The loop has no exit of its own and ends only
            // when the sequence is removed from outside.
            co_await NextFrame();
            Record(label, "Sequence");
        }
    }
};

Recorder& MakeRecorder(TestWorld& world, const std::string& label, bool withSequence = false) {
    GameObject& object = world.Create(label);
    // Set up before AddComponent returns: Awake runs inside it.
    auto& r = object.AddComponent<Recorder>(label);
    // Awake has already run by now, but this is still in time: only Start reads the flag, and
    // Start waits for the next Step.
    r.startSequence = withSequence;
    return r;
}

// Records the frame steps that happen outside components.
class StepProbe : public EngineSystem {
public:
    // Inside a fixed step Time::deltaTime() must read the fixed 0.02 s, not the 1/60 s of the
    // frame around it.
    void FixedStep(float dt) override {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
        Events().push_back("FixedStep");
    }
    void OnFrameEnd() override { Events().push_back("FrameEnd"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    // The log is a static shared by all tests, and destroying a world logs OnDisable and OnDestroy
    // for what it still held, so entries of an earlier test can be left in it.
    void SetUp() override { Events().clear(); }
    TestWorld _world;
};

TEST_F(LifecycleTest, AFrameRunsItsStepsInOrder) {
    _world.engine().AddSystem<StepProbe>();
    Recorder& a = MakeRecorder(_world, "a", true);
    MakeRecorder(_world, "b");
    Input::OnFingerUp().Add([](const Finger&) { Events().push_back("FingerUp"); });
    // Neither the posted call nor the finger handler runs here: the next check finds only Awake
    // and OnEnable, and both show up inside the Step.
    MainThreadDispatcher::Post([] { Events().push_back("Posted"); });
    EXPECT_EQ(Events(), (Log{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

    Events().clear();
    _world.Tap();
    _world.Step();  // 1/60 s: no whole fixed step yet
    EXPECT_EQ(Events(), (Log{"FingerUp", "Posted", "a.Start", "b.Start", "a.Update", "b.Update",
                             "a.LateUpdate", "b.LateUpdate", "FrameEnd"}));

    Events().clear();
    Destroy(a.gameObject());
    _world.Step();  // 2/60 s: one fixed step; a destroyed object gets no more frame calls, its
                    // sequences run until it is removed at the very end of the frame
    EXPECT_EQ(Events(), (Log{"FixedStep", "b.Update", "a.Sequence", "b.LateUpdate", "a.OnDisable",
                             "a.OnDestroy", "FrameEnd"}));

    Events().clear();
    // Of the 2/60 s so far 0.0133 s is left after one fixed step; adding 0.0167 s gives 0.03 s,
    // enough for exactly one more. Nothing of "a" may appear now, not even its sequence.
    _world.Step();
    EXPECT_EQ(Events(), (Log{"FixedStep", "b.Update", "b.LateUpdate", "FrameEnd"}));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    _world.engine().AddSystem<StepProbe>();
    _world.Step(60);  // one second at 60 fps
    // 60 frames of 1/60 s make 1 s of game time, and 1 s / 0.02 s = 50 steps.
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "FixedStep"), 50);
    Events().clear();
    // At scale 0 the 30 frames add no game time, so no fixed step comes due although the frames
    // still run.
    Time::SetTimeScale(0.0f);
    _world.Step(30);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "FixedStep"), 0);
}

// Creates a Recorder from its Update, once.
class Spawner : public Component {
public:
    void Update() override {
        // Without this guard each later frame would create another "late" object and add its Awake
        // and OnEnable to the second log.
        if (_spawned) return;
        _spawned = true;
        MakeChild();
    }

private:
    void MakeChild() { GameObject::Create("late").AddComponent<Recorder>("late"); }
    bool _spawned = false;
};

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartInTheNextFrame) {
    _world.CreateWith<Spawner>("spawner");
    _world.Step();
    // Awake and OnEnable at once; no Update in the frame of creation.
    EXPECT_EQ(Events(), (Log{"late.Awake", "late.OnEnable"}));
    Events().clear();
    _world.Step();
    EXPECT_EQ(Events(), (Log{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentsGetNoFrameCallsButTheirSequencesRun) {
    Recorder& r = MakeRecorder(_world, "r", true);
    _world.Step();
    Events().clear();
    // OnDisable runs inside SetEnabled, which is why it is logged before any Step.
    r.SetEnabled(false);
    EXPECT_EQ(Events(), (Log{"r.OnDisable"}));
    Events().clear();
    _world.Step();
    EXPECT_EQ(Events(), (Log{"r.Sequence"}));
    Events().clear();
    // Coming back brings OnEnable but no second Start, since Start already ran in the first frame.
    r.SetEnabled(true);
    r.SetEnabled(true);  // no change, no second hook
    _world.Step();
    EXPECT_EQ(Events(), (Log{"r.OnEnable", "r.Update", "r.Sequence", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, StartWaitsForTheFirstFrameInWhichTheComponentIsEnabledAndActive) {
    Recorder& r = MakeRecorder(_world, "r");
    r.SetEnabled(false);
    // Three frames pass without a Start: a disabled component keeps waiting for it instead of
    // losing it.
    _world.Step(3);
    EXPECT_EQ(Events(), (Log{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    Events().clear();
    r.SetEnabled(true);
    _world.Step();
    EXPECT_EQ(Events(), (Log{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ActivationWalksTheHierarchyAndAwakeWaitsForIt) {
    GameObject& parent = _world.Create("parent");
    GameObject& child = _world.Create("child");
    child.transform().SetParent(&parent.transform());
    // The parent goes inactive before the component is added, so AddComponent on the child must
    // hold Awake back.
    parent.SetActive(false);
    child.AddComponent<Recorder>("c");
    // activeSelf is the child's own flag, which nobody changed; activeInHierarchy also depends on
    // its ancestors.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    _world.Step();
    EXPECT_TRUE(Events().empty());  // no Awake on an inactive object

    // The held-back Awake runs inside this call, without a Step. Later activations give OnEnable
    // alone, because Awake happens once.
    parent.SetActive(true);
    EXPECT_EQ(Events(), (Log{"c.Awake", "c.OnEnable"}));
    Events().clear();
    parent.SetActive(false);
    EXPECT_EQ(Events(), (Log{"c.OnDisable"}));
    Events().clear();
    // Re-parenting under an active object activates it.
    child.transform().SetParent(nullptr);
    EXPECT_EQ(Events(), (Log{"c.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    Recorder& r = MakeRecorder(_world, "r");
    // Taken now because r is gone after the next Step, while the object lives on.
    GameObject& object = r.gameObject();
    _world.Step();
    Events().clear();
    Destroy(r);
    EXPECT_EQ(object.GetComponent<Recorder>(), &r);  // still there until the frame ends
    _world.Step();
    EXPECT_EQ(Events(), (Log{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::Find("r"), &object);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    Recorder& r = MakeRecorder(_world, "r");
    // A Ref turns false once its object is destroyed, so it can still be tested afterwards; a
    // plain reference would dangle.
    Ref<GameObject> object = r.gameObject();
    Destroy(r.gameObject(), 0.5f);
    // 29 frames are 29/60 = 0.483 s, just short of the 0.5 s delay.
    _world.Step(29);
    EXPECT_TRUE(object);
    _world.Step();  // 30 frames = 0.5 s
    EXPECT_FALSE(object);
}

TEST_F(LifecycleTest, AppNotificationsReachComponentsOfActiveObjects) {
    MakeRecorder(_world, "on");
    Recorder& off = MakeRecorder(_world, "off");
    // Deactivating logs "off.OnDisable", so the log is cleared after this and not before.
    off.gameObject().SetActive(false);
    Events().clear();
    _world.engine().SendApplicationPause(true);
    _world.engine().SendApplicationPause(false);
    _world.engine().SendApplicationFocus(false);
    _world.engine().SendApplicationQuit();
    _world.engine().SendApplicationQuit();  // once only
    EXPECT_EQ(Events(), (Log{"on.Pause", "on.Resume", "on.Blur", "on.Quit"}));
}

class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("broken component"); }
};

TEST_F(LifecycleTest, AThrowingUpdateDoesNotStopTheOthers) {
    // Created first, so it throws before "good" has its turn; if the exception ended the loop,
    // "good.Update" would be missing.
    _world.CreateWith<Thrower>("bad");
    MakeRecorder(_world, "good");
    _world.Step();
    EXPECT_NE(std::find(Events().begin(), Events().end(), "good.Update"), Events().end());
}

// Adds to its own object while it is being destroyed.
class LastWords : public Component {
public:
    // Both additions come while the object is already being torn down: a component on the object
    // itself, and a new object that becomes its child.
    void OnDestroy() override {
        gameObject().AddComponent<Recorder>("late");
        GameObject& orphan = GameObject::Create("orphan");
        orphan.transform().SetParent(&transform());
    }
};

TEST_F(LifecycleTest, ThingsAddedToAnObjectDuringItsDestructionDoNotOutliveIt) {
    GameObject& doomed = _world.CreateWith<LastWords>("doomed").gameObject();
    _world.Step();
    Destroy(doomed);
    _world.Step();
    // Both went with the object (the child got its OnDestroy like any child would).
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::Find("orphan"), nullptr);
    // Not even an unnamed leftover may stay: the world's object list must be empty, and the Step
    // below must still run a frame over it.
    EXPECT_TRUE(_world.world().objects().empty());
    _world.Step();
}

TEST(EngineLifetimeTest, ShutdownDestroysEverythingAndOnlyOneEngineRuns) {
    Events().clear();
    // Declared outside the block so that it outlives the world and can show that shutdown cleared
    // it.
    Ref<GameObject> kept;
    {
        TestWorld world;
        EXPECT_THROW(Engine second, std::logic_error);
        Recorder& r = MakeRecorder(world, "k");
        // This keeps an object across scene loads, but not past the engine's shutdown.
        DontDestroyOnLoad(r.gameObject());
        kept = r.gameObject();
        // Drops Awake and OnEnable, leaving only what shutdown logs. No frame ran, so the
        // component never started, yet it still gets OnDisable and OnDestroy.
        Events().clear();
    }
    EXPECT_EQ(Events(), (Log{"k.OnDisable", "k.OnDestroy"}));
    EXPECT_FALSE(kept);
    EXPECT_EQ(Engine::TryCurrent(), nullptr);
}

}  // namespace
