// Timed sequences: when they resume, how they nest and wait on each other, and how they end.

#include "platform/scene/sequence.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/time.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/templates.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

// Exercises coroutine sequences started on a component. Each test builds a TestWorld, starts one
// or more sequences on a Host and steps frames, while the sequence bodies report back through
// Note. Note appends to the log and to the frame list together, so the same index in both
// describes one event. Between steps the frame count stays at the last frame stepped, so a note
// made right after StartSequence carries that number.
class Host : public Component {
public:
    std::vector<std::string> log;
    std::vector<std::int64_t> frames;  // frame numbers at which something was logged
    void Note(const std::string& what) {
        log.push_back(what);
        frames.push_back(Time::frameCount());
    }
};

// Parameters are taken by value because the coroutine keeps its own copies across the wait; a
// reference to a caller's temporary would dangle on resuming. The Ref is tested after the wait,
// since the component may have gone meanwhile.
Sequence WaitThenNote(Ref<Host> host, float seconds) {
    co_await WaitForSeconds(seconds);
    if (host) host->Note("done");
}

// Starts WaitThenNote from its Update in the frame given.
class StartsInUpdate : public Host {
public:
    float seconds = 0.1f;
    std::int64_t startFrame = 1;
    void Update() override {
        // Comparing with == starts the sequence in one frame only, which is why the tests can
        // demand exactly one logged frame.
        if (Time::frameCount() == startFrame) StartSequence(WaitThenNote(this, seconds));
    }
};

TEST(SequenceTest, WaitForSecondsResumesOnTheRightFrame) {
    struct Case {
        float seconds;
        std::int64_t framesLater;
    };
    // At 1/60 s frames: 0.1 s is exactly 6 frames; zero and negative waits take one frame.
    const Case cases[] = {{0.1f, 6}, {0.5f, 30}, {1.0f / 60.0f, 1}, {0.02f, 2}, {0.0f, 1}, {-3.0f, 1}};
    // A new world for each case lets the start in frame 2 happen again. The longest wait, 0.5 s,
    // ends in frame 2 + 30 = 32, within the 40 stepped; 0.02 s is a little over one frame of 1/60
    // s, so it takes two.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wait " << c.seconds);
        TestWorld world;
        auto& host = world.CreateWith<StartsInUpdate>("host");
        host.seconds = c.seconds;
        host.startFrame = 2;
        world.Step(40);
        ASSERT_EQ(host.frames.size(), 1u);
        EXPECT_EQ(host.frames[0], 2 + c.framesLater);
    }
}

TEST(SequenceTest, TimeScaleStretchesWaits) {
    TestWorld world;
    auto& host = world.CreateWith<StartsInUpdate>("host");
    host.seconds = 0.1f;
    Time::SetTimeScale(0.5f);
    world.Step(30);
    ASSERT_EQ(host.frames.size(), 1u);
    // At half speed a frame advances scaled time by 1/120 s, so 0.1 s takes 12 frames, counted
    // from the start in frame 1.
    EXPECT_EQ(host.frames[0], 1 + 12);
}

Sequence Steps(Ref<Host> host) {
    host->Note("start");
    co_await NextFrame();
    host->Note("next");
    co_await NextFrame();
    host->Note("end");
}

TEST(SequenceTest, StartRunsToTheFirstWaitAndNextFrameWaitsOneFrame) {
    TestWorld world;
    auto& host = world.CreateWith<Host>("host");
    world.Step();
    SequenceHandle handle = host.StartSequence(Steps(&host));
    EXPECT_EQ(host.log, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(handle.IsRunning());
    world.Step();
    world.Step();
    EXPECT_EQ(host.log, (std::vector<std::string>{"start", "next", "end"}));
    // The first note has frame 1 because the sequence was started after that step had finished;
    // each NextFrame then adds one.
    EXPECT_EQ(host.frames, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_FALSE(handle.IsRunning());
}

Sequence UntilFlag(Ref<Host> host, const bool* flag) {
    // The lambda copies the pointer, not the bool, so each test reads the current value. The bool
    // must therefore outlive the sequence.
    co_await WaitUntil([flag] { return *flag; });
    host->Note("flag");
}

TEST(SequenceTest, WaitUntilIsTestedAtOnceThenOncePerFrame) {
    TestWorld world;
    auto& host = world.CreateWith<Host>("host");
    static bool flag = true;
    flag = true;
    host.StartSequence(UntilFlag(&host, &flag));
    EXPECT_EQ(host.log.size(), 1u);  // held at once: no wait at all

    flag = false;
    host.StartSequence(UntilFlag(&host, &flag));
    // Three frames with the flag false must add nothing; the note comes in the first frame stepped
    // after the flag is set.
    world.Step(3);
    EXPECT_EQ(host.log.size(), 1u);
    flag = true;
    world.Step();
    EXPECT_EQ(host.log.size(), 2u);
}

Sequence Child(Ref<Host> host, std::string name, int frames) {
    host->Note(name + " begins");
    // With frames at 0 the loop never suspends, so both notes are logged in one go.
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    host->Note(name + " ends");
}

Sequence Parent(Ref<Host> host) {
    co_await Child(host, "quick", 0);
    host->Note("after quick");
    co_await Child(host, "slow", 2);
    host->Note("after slow");
}

TEST(SequenceTest, NestedSequencesRunInlineAndResumeTheirParentAtOnce) {
    TestWorld world;
    auto& host = world.CreateWith<Host>("host");
    world.Step();
    host.StartSequence(Parent(&host));
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"quick begins", "quick ends", "after quick", "slow begins"}));
    // The slow child begins in frame 1 and waits twice, so it ends in frame 3, and its parent must
    // continue there without losing a frame.
    world.Step(2);
    EXPECT_EQ(host.log.back(), "after slow");
    EXPECT_EQ(host.frames.back(), 3);  // the same frame in which the child ended
}

Sequence AwaitHandle(Ref<Host> host, SequenceHandle other) {
    co_await other;
    host->Note("other finished");
}

TEST(SequenceTest, AwaitingAHandleWaitsForThatSequence) {
    TestWorld world;
    auto& host = world.CreateWith<Host>("host");
    world.Step();
    SequenceHandle slow = host.StartSequence(Child(&host, "slow", 3));
    host.StartSequence(AwaitHandle(&host, slow));
    world.Step(2);
    EXPECT_EQ(host.log.back(), "slow begins");
    world.Step();
    // The awaited sequence began in frame 1 and waits three frames, so it ends in frame 4. The
    // waiter's note is already last after that same step.
    EXPECT_EQ(host.log.back(), "other finished");
    // A handle that is not running does not wait at all.
    host.StartSequence(AwaitHandle(&host, slow));
    EXPECT_EQ(host.frames.back(), 4);
    // Two notes from the slow child and one from each waiter.
    EXPECT_EQ(host.log.size(), 4u);
}

Sequence Forever(Ref<Host> host) {
    for (;;) {
        // Waiting before the first note means that starting logs nothing and each resumed frame
        // adds exactly one tick, so the tests can count frames by ticks.
        co_await NextFrame();
        host->Note("tick");
    }
}

TEST(SequenceTest, StopEndsOneSequenceAndStopAllEndsTheRest) {
    TestWorld world;
    auto& host = world.CreateWith<Host>("host");
    SequenceHandle a = host.StartSequence(Forever(&host));
    SequenceHandle b = host.StartSequence(Forever(&host));
    world.Step();
    EXPECT_EQ(host.log.size(), 2u);
    host.StopSequence(a);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning());
    world.Step();
    EXPECT_EQ(host.log.size(), 3u);
    host.StopAllSequences();
    world.Step();
    EXPECT_EQ(host.log.size(), 3u);
    EXPECT_FALSE(b.IsRunning());
    a.Stop();  // stopping twice is harmless
}

Sequence StopsItself(Ref<Host> host, SequenceHandle* self) {
    co_await NextFrame();
    host->Note("before stop");
    // The handle is reached through a pointer because it is assigned only when StartSequence
    // returns, after the body was created. The wait above ensures that it is set before this call.
    self->Stop();
    co_await NextFrame();
    host->Note("never");
}

TEST(SequenceTest, ASequenceCanStopItself) {
    TestWorld world;
    auto& host = world.CreateWith<Host>("host");
    static SequenceHandle self;
    self = host.StartSequence(StopsItself(&host, &self));
    world.Step(3);
    EXPECT_EQ(host.log, (std::vector<std::string>{"before stop"}));
    EXPECT_FALSE(self.IsRunning());
}

Sequence Throws(Ref<Host> host) {
    co_await NextFrame();
    host->Note("about to throw");
    throw std::runtime_error("sequence fault");
}

TEST(SequenceTest, AnExceptionEndsOnlyThatSequence) {
    TestWorld world;
    auto& host = world.CreateWith<Host>("host");
    SequenceHandle bad = host.StartSequence(Throws(&host));
    SequenceHandle good = host.StartSequence(Forever(&host));
    world.Step(3);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    // Ticks are counted by name because the failing sequence also logs a line. Three ticks in
    // three steps show that the other sequence missed no frame.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "tick"), 3);
}

TEST(SequenceTest, SequencesEndWithTheirComponentAndKeepRunningWhileItIsDisabled) {
    TestWorld world;
    auto& host = world.CreateWith<Host>("host");
    auto& other = host.gameObject().AddComponent<Host>();
    // The sequence belongs to host but writes to a second component on the same object, so its
    // ticks can still be read once host is destroyed.
    SequenceHandle mine = host.StartSequence(Forever(&other));
    host.SetEnabled(false);
    world.Step(2);
    EXPECT_EQ(other.log.size(), 2u);
    Destroy(host);
    world.Step();  // still resumed in the frame of the Destroy call
    EXPECT_EQ(other.log.size(), 3u);
    EXPECT_FALSE(mine.IsRunning());
    world.Step();
    EXPECT_EQ(other.log.size(), 3u);
}

TEST(SequenceTest, StartingOnATemplateIsRefused) {
    TestWorld world;
    GameObject& prototype = Templates::Create("Proto");
    auto& host = prototype.AddComponent<Host>();
    EXPECT_THROW(host.StartSequence(Forever(&host)), std::logic_error);
}

}  // namespace
