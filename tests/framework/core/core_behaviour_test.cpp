/*
 * Drives CoreBehaviour through real scene loads and engine events to check that it boots a Core
 * and passes frames, pauses and quit on to it. The scenes are JSON texts; services and handlers
 * write marks to a shared journal, so each test can compare exact calls and their order. The tests
 * also cover a second copy of the boot scene, a component with no Core assigned, and a boot that
 * throws.
 */
#include "framework/core/core_behaviour.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core_test_support.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"

namespace Fennowcraft {
namespace {

using CoreTest::Journal;
using CoreTest::JournalHandler;
using CoreTest::JournalService;
using CoreTest::UpdatableService;

// Boot sits below Root on purpose: only a nested object can show that the component detaches
// itself before Root goes away with its scene. The "core" value has to match the name of the Core
// made by MakeCore().
constexpr const char* BOOT_SCENE = R"({"objects": [
    {"name": "Root", "children": [
        {"name": "Boot", "components": [{"type": "CoreBehaviour", "core": "Core"}]}
    ]}
]})";

constexpr const char* EMPTY_SCENE = R"({"objects": [{"name": "Level"}]})";

class CoreBehaviourTest : public CoreTest::CoreFixture {
protected:
    // A Core with an updatable service that keeps a save handler.
    Core& MakeBootableCore() {
        Core& core = MakeCore();
        auto service = std::make_shared<UpdatableService>("U", _journal);
        // Registering during service initialization puts the handler in place before the boot
        // reaches its save load.
        service->onInitialize = [this, &core] { core.save.RegisterSaveGameHandler(_handler); };
        AddCreator(core, service);
        return core;
    }

    // Gives null when no CoreBehaviour is in the scene, so callers check before using the result.
    static CoreBehaviour* Behaviour() { return Platform::FindObjectOfType<CoreBehaviour>(); }

    // A member and not a local of MakeBootableCore, because it is called long after that function
    // returns, on pause and on quit.
    JournalHandler _handler{"Handler", _journal};
};

TEST_F(CoreBehaviourTest, BootsKeepsItsObjectAndForwardsFramesPausesAndQuit) {
    Core& core = MakeBootableCore();
    // Loading the scene is what boots the Core; the test does not call Initialize itself.
    engine().LoadSceneFromText(BOOT_SCENE, "Boot.json", "Boot");
    EXPECT_TRUE(core.IsInitialized());
    CoreBehaviour* behaviour = Behaviour();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_TRUE(behaviour->IsForwarding());
    EXPECT_EQ(behaviour->transform().parent(), nullptr) << "detached from its parent";

    engine().LoadSceneFromText(EMPTY_SCENE, "Level.json", "Level");
    ASSERT_EQ(Behaviour(), behaviour) << "kept across scene loads";
    EXPECT_EQ(Platform::GameObject::Find("Root"), nullptr);

    // Boot and scene loading leave their own marks, so the journal is emptied before each event to
    // compare that event alone.
    _journal.clear();
    engine().Step();
    EXPECT_EQ(_journal, (Journal{"U.Update"}));

    _journal.clear();
    engine().SendApplicationPause(false);
    EXPECT_TRUE(_journal.empty()) << "resuming saves nothing";
    engine().SendApplicationPause(true);
    EXPECT_EQ(_journal, (Journal{"Handler.GetSaveData"}));

    _journal.clear();
    engine().SendApplicationQuit();
    // Order matters: the save has to be collected before the services are disabled, as disabling
    // may drop the data that should be written.
    EXPECT_EQ(_journal, (Journal{"Handler.GetSaveData", "U.Disable"}));
    EXPECT_EQ(core.State(), InitializationState::ShutDown);
    EXPECT_FALSE(Core::Instance());
    EXPECT_TRUE(_log.lines.empty()) << _log.Text();
}

TEST_F(CoreBehaviourTest, LaterSceneCopyRemovesItselfAndLeavesTheRunningCoreAlone) {
    Core& core = MakeBootableCore();
    engine().LoadSceneFromText(BOOT_SCENE, "Boot.json", "Boot");
    // Remembered so that the test can tell which of the two copies survives, not just that one
    // does.
    CoreBehaviour* first = Behaviour();
    _journal.clear();

    engine().LoadSceneFromText(BOOT_SCENE, "Boot.json", "Boot");
    engine().Step();  // removals take effect at the end of the frame
    const std::vector<CoreBehaviour*> behaviours = Platform::FindObjectsOfType<CoreBehaviour>(true);
    ASSERT_EQ(behaviours.size(), 1U);
    EXPECT_EQ(behaviours[0], first);
    // The journal was cleared before the second load, so a second boot or a second forwarding copy
    // would show up here as extra marks.
    EXPECT_EQ(_journal, (Journal{"U.Update"})) << "one Core, ticked once";
    EXPECT_EQ(core.State(), InitializationState::Initialized);
    EXPECT_TRUE(_log.lines.empty()) << _log.Text();
}

TEST_F(CoreBehaviourTest, WithoutCoreItLogsOnceAndStaysInert) {
    // The component has no "core" field, so there is nothing to boot. It stays in the scene but
    // must not forward.
    engine().LoadSceneFromText(
        R"({"objects": [{"name": "Boot", "components": [{"type": "CoreBehaviour"}]}]})", "Boot.json", "Boot");
    ASSERT_EQ(_log.lines.size(), 1U);
    EXPECT_EQ(_log.lines[0].message, CoreBehaviour::MISSING_CORE_MESSAGE);
    EXPECT_NE(_log.lines[0].tag.find("][Core]"), std::string::npos);
    ASSERT_NE(Behaviour(), nullptr);
    EXPECT_FALSE(Behaviour()->IsForwarding());

    // Frame, pause and quit are all sent to the inert component; the count staying at 1 shows that
    // the missing Core is not reported again per event.
    engine().Step();
    engine().SendApplicationPause(true);
    engine().SendApplicationQuit();
    EXPECT_EQ(_log.lines.size(), 1U) << _log.Text();
    EXPECT_FALSE(Core::Instance());
}

// The exception must not escape into the scene load. It is turned into a single log entry that
// carries both the outer message, naming the service type, and the nested cause.
TEST_F(CoreBehaviourTest, FailedBootIsLoggedAsAnExceptionWithItsCause) {
    Core& core = MakeCore();
    auto failing = std::make_shared<JournalService>("Failing", _journal);
    failing->onInitialize = [] { throw std::runtime_error("no disk"); };
    AddCreator(core, failing);
    engine().LoadSceneFromText(BOOT_SCENE, "Boot.json", "Boot");

    ASSERT_EQ(_log.lines.size(), 1U) << _log.Text();
    EXPECT_EQ(_log.lines[0].kind, LogKind::Exception);
    EXPECT_NE(_log.lines[0].message.find("Core Service failed to initialize: JournalService"),
              std::string::npos);
    EXPECT_NE(_log.lines[0].message.find("no disk"), std::string::npos) << _log.lines[0].message;
    // A failed boot is not rolled back: the Core remains in Initializing, and later frames are
    // still forwarded to it.
    EXPECT_EQ(core.State(), InitializationState::Initializing);
    engine().Step();  // keeps forwarding without further errors
    EXPECT_EQ(_log.lines.size(), 1U) << _log.Text();
}

}  // namespace
}  // namespace Fennowcraft
