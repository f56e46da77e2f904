#include "platform/scene/engine.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/random.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/presentation/tween.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/system/log.hpp"

namespace {

using namespace Platform;

class FirstSystem : public EngineSystem {};
class SecondSystem : public EngineSystem {};

TEST(EngineSystems, KeepTheListedOrderWhicheverIsAskedForFirst) {
    Engine engine;
    engine.ListSystem<FirstSystem>();
    engine.ListSystem<SecondSystem>();
    EXPECT_TRUE(engine.Systems().empty()) << "a listed system is built when it is first needed";
    EXPECT_EQ(engine.GetSystem<SecondSystem>(), nullptr);

    SecondSystem* second = engine.System<SecondSystem>();
    FirstSystem* first = engine.System<FirstSystem>();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine.Systems(), (std::vector<EngineSystem*>{first, second}));
    EXPECT_EQ(engine.System<SecondSystem>(), second);
    EXPECT_THROW(engine.ListSystem<FirstSystem>(), std::logic_error);
    EXPECT_THROW(engine.AddSystem<SecondSystem>(), std::logic_error);
}

// What used to add a system when it was first asked for finds none in an engine that lists none.
TEST(EngineSystems, AskingForOneThatIsNotListedAddsNothing) {
    Engine engine;
    EXPECT_EQ(engine.System<FirstSystem>(), nullptr);
    EXPECT_EQ(PhysicsSystem::Current(), nullptr);
    GameObject& target = GameObject::Create("Target");
    EXPECT_THROW(Tween::PunchScale(target, {1.0f, 1.0f, 1.0f}, 0.5f), std::logic_error);
    EXPECT_TRUE(engine.Systems().empty());
}

std::vector<std::string>& SystemCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Overrides every per-frame hook; the later one is listed, so that the earlier one builds it
// in the middle of a fixed step.
class LoudSystem : public EngineSystem {
public:
    void FixedStep(float dt) override;
    void Render() override { SystemCalls().push_back("Loud.Render"); }
    void OnFrameEnd() override { SystemCalls().push_back("Loud.FrameEnd"); }
};

class ListedLoudSystem : public EngineSystem {
public:
    void FixedStep(float dt) override {
        (void)dt;
        SystemCalls().push_back("Listed.FixedStep");
    }
    void OnFrameEnd() override { SystemCalls().push_back("Listed.FrameEnd"); }
};

void LoudSystem::FixedStep(float dt) {
    (void)dt;
    SystemCalls().push_back("Loud.FixedStep");
    Engine::Current().System<ListedLoudSystem>();
}

// Only the frame end: the other hooks are never called (the base versions do nothing anyway).
class FrameEndSystem : public EngineSystem {
public:
    void OnFrameEnd() override { SystemCalls().push_back("End.FrameEnd"); }
};

TEST(EngineSystems, RunTheirHooksInTheListedOrderAndALaterOneBuiltMidStepJoinsThatStep) {
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "windowed" : "headless");
        SystemCalls().clear();
        EngineOptions options;
        options.frameDuration = 0.02;  // one fixed step per frame
        options.windowed = windowed;
        Engine engine(options);
        engine.AddSystem<LoudSystem>();
        engine.ListSystem<ListedLoudSystem>();
        engine.AddSystem<FrameEndSystem>();
        engine.Step();
        engine.Step();
        std::vector<std::string> frame = {"Loud.FixedStep", "Listed.FixedStep"};
        if (windowed) frame.push_back("Loud.Render");
        frame.insert(frame.end(), {"Loud.FrameEnd", "Listed.FrameEnd", "End.FrameEnd"});
        std::vector<std::string> expected = frame;
        expected.insert(expected.end(), frame.begin(), frame.end());
        EXPECT_EQ(SystemCalls(), expected);
    }
}

TEST(EngineRun, EachEngineStartsTheSharedRandomSourceAtItsSeed) {
    const auto firstDraws = [](std::uint64_t seed) {
        EngineOptions options;
        options.seed = seed;
        const Engine engine(options);
        return std::array<float, 3>{Random::Value(), Random::Value(), Random::Value()};
    };
    const auto seven = firstDraws(7);
    EXPECT_EQ(firstDraws(7), seven);
    EXPECT_NE(firstDraws(8), seven);
    const auto unseeded = [] {
        const Engine engine;
        return Random::Value();
    };
    EXPECT_EQ(unseeded(), unseeded());
}

// A run that lowered the log filter or changed a stack-trace mode leaves the next run the
// defaults; the output and the debug channel stay the process's.
TEST(EngineRun, EachEngineStartsWithTheDefaultLogLevels) {
    const ScopedLogCapture capture;
    const ScopedDebugChannel debug;
    {
        const Engine engine;
        Log::SetFilter(LogKind::Error);
        Log::SetStackTraceMode(LogKind::Warning, StackTraceMode::Full);
    }
    const Engine engine;
    EXPECT_EQ(Log::Filter(), LogKind::Log);
    EXPECT_EQ(Log::GetStackTraceMode(LogKind::Warning), StackTraceMode::ScriptOnly);
    EXPECT_TRUE(Log::DebugChannel());
    Log::Write(LogKind::Log, "tag", "line");
    EXPECT_EQ(capture.Text(), "tag: line\n");
}

}  // namespace
