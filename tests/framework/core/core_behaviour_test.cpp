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
        auto service = std::make_shared<UpdatableService>("U", journal);
        service->onInitialize = [this, &core] { core.save.RegisterSaveGameHandler(handler); };
        AddCreator(core, service);
        return core;
    }

    static CoreBehaviour* Behaviour() { return Platform::FindObjectOfType<CoreBehaviour>(); }

    JournalHandler handler{"Handler", journal};
};

TEST_F(CoreBehaviourTest, BootsKeepsItsObjectAndForwardsFramesPausesAndQuit) {
    Core& core = MakeBootableCore();
    engine().LoadSceneFromText(BOOT_SCENE, "Boot.json", "Boot");
    EXPECT_TRUE(core.IsInitialized());
    CoreBehaviour* behaviour = Behaviour();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_TRUE(behaviour->IsForwarding());
    EXPECT_EQ(behaviour->transform().parent(), nullptr) << "detached from its parent";

    engine().LoadSceneFromText(EMPTY_SCENE, "Level.json", "Level");
    ASSERT_EQ(Behaviour(), behaviour) << "kept across scene loads";
    EXPECT_EQ(Platform::GameObject::Find("Root"), nullptr);

    journal.clear();
    engine().Step();
    EXPECT_EQ(journal, (Journal{"U.Update"}));

    journal.clear();
    engine().SendApplicationPause(false);
    EXPECT_TRUE(journal.empty()) << "resuming saves nothing";
    engine().SendApplicationPause(true);
    EXPECT_EQ(journal, (Journal{"Handler.GetSaveData"}));

    journal.clear();
    engine().SendApplicationQuit();
    EXPECT_EQ(journal, (Journal{"Handler.GetSaveData", "U.Disable"}));
    EXPECT_EQ(core.State(), InitializationState::ShutDown);
    EXPECT_FALSE(Core::Instance());
    EXPECT_TRUE(log.lines.empty()) << log.Text();
}

TEST_F(CoreBehaviourTest, LaterSceneCopyRemovesItselfAndLeavesTheRunningCoreAlone) {
    Core& core = MakeBootableCore();
    engine().LoadSceneFromText(BOOT_SCENE, "Boot.json", "Boot");
    CoreBehaviour* first = Behaviour();
    journal.clear();

    engine().LoadSceneFromText(BOOT_SCENE, "Boot.json", "Boot");
    engine().Step();  // removals take effect at the end of the frame
    const std::vector<CoreBehaviour*> behaviours = Platform::FindObjectsOfType<CoreBehaviour>(true);
    ASSERT_EQ(behaviours.size(), 1U);
    EXPECT_EQ(behaviours[0], first);
    EXPECT_EQ(journal, (Journal{"U.Update"})) << "one Core, ticked once";
    EXPECT_EQ(core.State(), InitializationState::Initialized);
    EXPECT_TRUE(log.lines.empty()) << log.Text();
}

TEST_F(CoreBehaviourTest, WithoutCoreItLogsOnceAndStaysInert) {
    engine().LoadSceneFromText(
        R"({"objects": [{"name": "Boot", "components": [{"type": "CoreBehaviour"}]}]})", "Boot.json", "Boot");
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].message, CoreBehaviour::MISSING_CORE_MESSAGE);
    EXPECT_NE(log.lines[0].tag.find("][Core]"), std::string::npos);
    ASSERT_NE(Behaviour(), nullptr);
    EXPECT_FALSE(Behaviour()->IsForwarding());

    engine().Step();
    engine().SendApplicationPause(true);
    engine().SendApplicationQuit();
    EXPECT_EQ(log.lines.size(), 1U) << log.Text();
    EXPECT_FALSE(Core::Instance());
}

TEST_F(CoreBehaviourTest, FailedBootIsLoggedAsAnExceptionWithItsCause) {
    Core& core = MakeCore();
    auto failing = std::make_shared<JournalService>("Failing", journal);
    failing->onInitialize = [] { throw std::runtime_error("no disk"); };
    AddCreator(core, failing);
    engine().LoadSceneFromText(BOOT_SCENE, "Boot.json", "Boot");

    ASSERT_EQ(log.lines.size(), 1U) << log.Text();
    EXPECT_EQ(log.lines[0].kind, LogKind::Exception);
    EXPECT_NE(log.lines[0].message.find("Core Service failed to initialize: JournalService"),
              std::string::npos);
    EXPECT_NE(log.lines[0].message.find("no disk"), std::string::npos) << log.lines[0].message;
    EXPECT_EQ(core.State(), InitializationState::Initializing);
    engine().Step();  // keeps forwarding without further errors
    EXPECT_EQ(log.lines.size(), 1U) << log.Text();
}

}  // namespace
}  // namespace Fennowcraft
