/*
 * Specifies the life of a Core: the order of its boot, refusals and failures, pause, quit,
 * restart, frame ticks, time and log settings. Test services, listeners and handlers push marks
 * into one shared journal, and comparing it as a whole checks both what ran and in which order.
 * The boot creates the clock, builds the registry, injects and initializes services, calls
 * listeners and waiting actions, and loads the save before the state becomes Initialized. A
 * running Core is also reachable through static functions, so several tests check what these
 * return before boot and after quit.
 */
#include "framework/core/core.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "core_test_support.hpp"
#include "framework/core/service_locator.hpp"
#include "platform/system/log.hpp"

namespace Fennowcraft {
namespace {

using CoreTest::Journal;
using CoreTest::JournalHandler;
using CoreTest::JournalService;
using CoreTest::RestartableService;
using CoreTest::StateName;
using CoreTest::UpdatableService;
using Platform::Log;
using Platform::LogKind;
using Platform::StackTraceMode;

class CoreBoot : public CoreTest::CoreFixture {};

// Every step of the boot leaves a mark in the journal, in order.
TEST_F(CoreBoot, RunsEveryStepInOrder) {
    Core& core = MakeCore();
    core.ntpServer = "time.example.test";
    core.editorStackTraceVerbosity.log = StackTraceMode::Full;
    auto handler = std::make_shared<JournalHandler>("Handler", _journal);

    auto service = std::make_shared<JournalService>("A", _journal);
    // Runs in the middle of the boot and records what a service may rely on in its own Initialize:
    // the static instance, the current save manager and services injected earlier.
    service->onInitialize = [&] {
        _journal.push_back(std::string("Instance is this: ") + (Core::Instance() == &core ? "yes" : "no"));
        _journal.push_back(std::string("save manager is current: ") +
                           (SaveGameManager::Current() == &core.save ? "yes" : "no"));
        _journal.push_back(std::string("found injected: ") +
                           (Core::GetService<UpdatableService>() ? "yes" : "no"));
        core.save.RegisterSaveGameHandler(*handler);
    };
    AddCreator(core, service);
    // Injection happens after the creators have registered their services but before these are
    // initialized. A is therefore found here without having left its Initialize mark, and the
    // injected service is initialized after A.
    core.InjectServices().Add([&] {
        _journal.push_back(std::string("inject, finds A: ") +
                           (Core::GetService<JournalService>() == service.get() ? "yes" : "no"));
        core.AddService(std::make_shared<UpdatableService>("Injected", _journal));
    });
    // Also notes the log trace mode, to prove that the stack trace settings are applied before
    // listeners run.
    AddListener(core, [&](Core& booting) {
        _journal.push_back(
            "listener 1, " + StateName(booting) + ", log trace " +
            (Log::GetStackTraceMode(LogKind::Log) == StackTraceMode::Full ? "Full" : "not applied"));
    });
    AddListener(core, [&](Core& booting) { _journal.push_back("listener 2, " + StateName(booting)); });
    // Added before the boot, so it is kept waiting and runs after both listeners but before the
    // save is loaded.
    Core::AddOnInitialized([&] { _journal.push_back("waiting action, " + StateName(core)); });
    handler->onLoad = [&] { _journal.push_back("save loaded, " + StateName(core)); };

    core.Initialize();

    // Every mark still says Initializing, including the one from the save load; the state changes
    // to Initialized only when all of these steps are done.
    const Journal expected{
        "inject, finds A: yes",
        "A.Initialize",
        "Instance is this: yes",
        "save manager is current: yes",
        "found injected: yes",
        "Injected.Initialize",
        "listener 1, Initializing, log trace Full",
        "listener 2, Initializing",
        "waiting action, Initializing",
        "Handler.CreateNewSaveData",
        "save loaded, Initializing",
    };
    EXPECT_EQ(_journal, expected);
    EXPECT_EQ(core.State(), InitializationState::Initialized);
    EXPECT_TRUE(core.IsInitialized());
    EXPECT_TRUE(core.save.EnableSaveGame());
    ASSERT_TRUE(core.UnbiasedTimeInstance());
    // The clock held by the Core and the static UnbiasedTime instance have to be one and the same
    // object, or callers would see two different times.
    EXPECT_EQ(core.UnbiasedTimeInstance(), UnbiasedTime::Instance());
    ASSERT_FALSE(_timeServer.servers.empty());
    EXPECT_EQ(_timeServer.servers.front(), "time.example.test");
    EXPECT_TRUE(_log.lines.empty()) << _log.Text();
}

// A listener may need the save early and load it itself. The boot must then skip its own load,
// since a second one would ask the handler for new data again and replace what the listener had
// set up.
TEST_F(CoreBoot, ListenerThatLoadsTheSaveKeepsCoreFromLoadingItAgain) {
    Core& core = MakeCore();
    JournalHandler handler("Handler", _journal);
    AddCreator(core, std::make_shared<JournalService>("A", _journal));
    AddListener(core, [&](Core& booting) {
        booting.save.RegisterSaveGameHandler(handler);
        // Called while the Core is still initializing; the single CreateNewSaveData mark below
        // comes from this call.
        booting.save.CreateOrLoadSaveData(true);
    });
    core.Initialize();
    EXPECT_EQ(_journal, (Journal{"A.Initialize", "Handler.CreateNewSaveData"}));
}

TEST_F(CoreBoot, CommandLineServerWinsOverTheAsset) {
    Core& core = MakeCore();
    core.ntpServer = "asset.example.test";
    // Set before Initialize, because the server is chosen when the clock is created during the
    // boot.
    Core::SetNtpServerOverride("option.example.test");
    core.Initialize();
    ASSERT_FALSE(_timeServer.servers.empty());
    EXPECT_EQ(_timeServer.servers.front(), "option.example.test");
    // The override also shows in the clock's own field, not just in the first query.
    EXPECT_EQ(core.UnbiasedTimeInstance()->ntpServer, "option.example.test");
}

// Before the registry exists (the clock is created in step 4, before step 6) a lookup says so.
TEST_F(CoreBoot, LookupsBeforeTheRegistryAndWithoutCoreAreRefused) {
    EXPECT_EQ(Core::GetService<JournalService>(), nullptr);
    EXPECT_EQ(_log.Count("Core instance could not be found!"), 1U);

    Core& core = MakeCore();
    AddCreator(core, std::make_shared<JournalService>("A", _journal));
    // The fake time server calls back while the clock is being created. At that point the instance
    // exists but has no registry, so the message differs from the one logged without a Core.
    _timeServer.onQuery = [&] { EXPECT_EQ(Core::GetService<JournalService>(), nullptr); };
    core.Initialize();
    EXPECT_EQ(_log.Count("Core has not been initialized!"), 1U) << _log.Text();
    EXPECT_NE(Core::GetService<JournalService>(), nullptr);
    ASSERT_FALSE(_log.lines.empty());
    // The tag has to end in "[Core]", which is six characters long.
    EXPECT_EQ(_log.lines.back().tag.substr(_log.lines.back().tag.size() - 6), "[Core]");
}

// One way to bring a Core into a state in which Initialize must be refused. The prepare step does
// the work, error is the exact message expected, and stateAfter is the state that the refusal must
// leave untouched.
struct RefusalCase {
    const char* name;
    std::function<void(Core&)> prepare;
    const char* error;
    InitializationState stateAfter;
};

TEST_F(CoreBoot, RefusesToBootTwiceOrAfterShutdown) {
    // The message depends on whether the Core is still the static instance. A booted or
    // half-booted one is, so it "already exists"; a shut down one has been removed, so its own
    // state is what refuses the call.
    const RefusalCase cases[] = {
        {"booted already", [](Core& core) { core.Initialize(); }, "Core already exists!",
         InitializationState::Initialized},
        {"shut down",
         [](Core& core) {
             core.Initialize();
             core.OnQuit();
         },
         "Core has already been initialized!", InitializationState::ShutDown},
        {"failed part-way",
         [this](Core& core) {
             auto failing = std::make_shared<JournalService>("Failing", _journal);
             failing->onInitialize = [] { throw std::runtime_error("boom"); };
             AddCreator(core, failing);
             // The failure is expected and caught here, so that the row can go on to test the next
             // Initialize call.
             EXPECT_THROW(core.Initialize(), ServiceInitializationError);
         },
         "Core already exists!", InitializationState::Initializing},
    };
    int index = 0;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Core& core = MakeCore("Core" + std::to_string(index++));
        c.prepare(core);
        // Preparation leaves marks and may log, so both are cleared; what follows then belongs to
        // the refused call alone.
        _journal.clear();
        _log.lines.clear();
        // Services() can be null, which counts as zero. The same expression is used afterwards to
        // show that no service was added by the refused boot.
        const std::size_t servicesBefore = core.Services() ? core.Services()->Services().size() : 0;
        core.Initialize();
        ASSERT_EQ(_log.lines.size(), 1U) << _log.Text();
        EXPECT_EQ(_log.lines[0].kind, LogKind::Error);
        EXPECT_EQ(_log.lines[0].message, c.error);
        EXPECT_EQ(core.State(), c.stateAfter);
        EXPECT_TRUE(_journal.empty());
        EXPECT_EQ(core.Services() ? core.Services()->Services().size() : 0, servicesBefore);
        if (c.stateAfter == InitializationState::ShutDown) {
            EXPECT_FALSE(Core::Instance());
        } else {
            EXPECT_EQ(Core::Instance(), &core);
        }
    }
}

TEST_F(CoreBoot, FailingServiceStopsTheBootWithTheWrappedError) {
    Core& core = MakeCore();
    JournalHandler handler("Handler", _journal);
    auto first = std::make_shared<UpdatableService>("First", _journal);
    first->onInitialize = [&] { core.save.RegisterSaveGameHandler(handler); };
    auto failing = std::make_shared<JournalService>("Failing", _journal);
    failing->onInitialize = [] { throw std::runtime_error("disk on fire"); };
    // The failing service sits between two others: First shows that earlier work is kept, Last
    // shows that nothing after the failure is started.
    AddCreator(core, first);
    AddCreator(core, failing);
    AddCreator(core, std::make_shared<JournalService>("Last", _journal));
    AddListener(core, [&](Core&) { _journal.push_back("listener"); });
    const Platform::EventToken waiting =
        Core::AddOnInitialized([&] { _journal.push_back("waiting action"); });

    // Written out instead of using EXPECT_THROW because the nested cause has to be examined as
    // well.
    try {
        core.Initialize();
        FAIL() << "the boot should fail";
    } catch (const ServiceInitializationError& error) {
        EXPECT_STREQ(error.what(), "Core Service failed to initialize: JournalService");
        try {
            // std::rethrow_if_nested simply returns when no cause is attached, so reaching the
            // next line means that the original error was lost.
            std::rethrow_if_nested(error);
            FAIL() << "the cause should be attached";
        } catch (const std::runtime_error& cause) {
            EXPECT_STREQ(cause.what(), "disk on fire");
        }
    }

    // Neither Last nor the listener nor the waiting action appears: the error ends the boot at
    // once.
    EXPECT_EQ(_journal, (Journal{"First.Initialize", "Failing.Initialize"}));
    EXPECT_EQ(core.State(), InitializationState::Initializing);
    EXPECT_FALSE(core.IsInitialized());
    EXPECT_EQ(Core::Instance(), &core);
    EXPECT_EQ(Core::GetService<UpdatableService>(), first.get()) << "lookups keep working";
    // The save was never loaded, so saving stays off; writing at this point could replace a good
    // save with incomplete data.
    EXPECT_FALSE(core.save.EnableSaveGame());
    EXPECT_FALSE(core.save.SaveGame());
    // The waiting action was not run and still waits.
    EXPECT_TRUE(Core::RemoveOnInitialized(waiting));
}

// An action can be added at four moments with different results: before the boot it waits, while
// the waiting list runs it is discarded, during the save load it is kept but not run, and after
// the boot it runs at once. The counters and the journal tell these apart.
TEST_F(CoreBoot, OnInitializedActionsRunOnceAtTheRightTime) {
    int early = 0;
    // Removed again before the boot, so only the second action counts and early ends at 1, not 2.
    const Platform::EventToken removed = Core::AddOnInitialized([&] { ++early; });
    EXPECT_TRUE(Core::RemoveOnInitialized(removed));
    Core::AddOnInitialized([&] {
        ++early;
        // Added while the waiting list runs: discarded with the list.
        Core::AddOnInitialized([&] { _journal.push_back("added during the list"); });
    });

    Core& core = MakeCore();
    JournalHandler handler("Handler", _journal);
    AddCreator(core, std::make_shared<JournalService>("A", _journal));
    AddListener(core, [&](Core& booting) { booting.save.RegisterSaveGameHandler(handler); });
    // Added after step 10, before step 12: kept, never run by this boot.
    Platform::EventToken tooLate;
    handler.onLoad = [&] {
        tooLate = Core::AddOnInitialized([&] { _journal.push_back("added during the save load"); });
    };
    core.Initialize();
    EXPECT_EQ(early, 1);

    int late = 0;
    const Platform::EventToken token = Core::AddOnInitialized([&] { ++late; });
    EXPECT_EQ(late, 1);
    // There is nothing left to remove after an immediate run, so the token is empty.
    EXPECT_FALSE(token) << "an action run at once is not kept";

    // A second boot is refused, so nothing runs twice.
    core.Initialize();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(_journal, (Journal{"A.Initialize", "Handler.CreateNewSaveData"}));
    EXPECT_TRUE(Core::RemoveOnInitialized(tooLate))
        << "an action added after the listener step stays waiting";
}

TEST_F(CoreBoot, PauseSavesAndResumeDoesNot) {
    Core& core = MakeCore();
    JournalHandler handler("Handler", _journal);
    // Registering from a listener is still early enough, because the save load comes later in the
    // boot.
    AddListener(core, [&](Core& booting) { booting.save.RegisterSaveGameHandler(handler); });
    core.Initialize();
    _journal.clear();

    core.OnPause(false);
    EXPECT_TRUE(_journal.empty());
    core.OnPause(true);
    EXPECT_EQ(_journal, (Journal{"Handler.GetSaveData"}));
    // Shows that the pause completed a save with the present core version, beyond merely asking
    // the handler for its data.
    EXPECT_EQ(core.save.GetCoreVersion(), SaveGameManager::CurrentVersion);
}

TEST_F(CoreBoot, QuitSavesThenShutsDownEvenWhenTheSaveFails) {
    // Both passes expect the same journal and the same final state. Only the log and the saved
    // version differ, so a save that throws must not keep services from being disabled.
    for (const bool saveFails : {false, true}) {
        SCOPED_TRACE(saveFails ? "save fails" : "save works");
        Core& core = MakeCore(saveFails ? "Failing" : "Working");
        auto handler = std::make_shared<JournalHandler>("Handler", _journal);
        // Throws from inside the save, after the handler has left its GetSaveData mark, which is
        // why the journal is equal in both passes.
        if (saveFails) handler->onSave = [] { throw std::runtime_error("no space left"); };
        auto service = std::make_shared<JournalService>("A", _journal);
        service->onInitialize = [&] { core.save.RegisterSaveGameHandler(*handler); };
        AddCreator(core, service);
        core.Initialize();
        _journal.clear();
        // Also removes the error that the lookup at the end of the previous pass logged; without
        // this the count below would be off.
        _log.lines.clear();

        core.OnQuit();

        EXPECT_EQ(_journal, (Journal{"Handler.GetSaveData", "A.Disable"}));
        EXPECT_EQ(core.State(), InitializationState::ShutDown);
        EXPECT_FALSE(Core::Instance());
        EXPECT_EQ(SaveGameManager::Current(), nullptr);
        if (saveFails) {
            ASSERT_EQ(_log.lines.size(), 1U) << _log.Text();
            EXPECT_EQ(_log.lines[0].kind, LogKind::Exception);
            EXPECT_NE(_log.lines[0].tag.find("[Core]"), std::string::npos);
            EXPECT_NE(_log.lines[0].message.find("no space left"), std::string::npos);
        } else {
            EXPECT_TRUE(_log.lines.empty()) << _log.Text();
            EXPECT_EQ(core.save.GetCoreVersion(), SaveGameManager::CurrentVersion);
        }
        // Once shut down, even a service that had been registered can no longer be looked up
        // through the static function.
        EXPECT_EQ(Core::GetService<JournalService>(), nullptr);
    }
}

TEST_F(CoreBoot, RestartReloadsWithSavingOffAndEndsInitialized) {
    Core& core = MakeCore();
    JournalHandler handler("Handler", _journal);
    auto restartable = std::make_shared<RestartableService>("R", _journal);
    restartable->onInitialize = [&] { core.save.RegisterSaveGameHandler(handler); };
    // Records the state and the save switch from within the restart, since both have changed back
    // by the time Restart returns.
    restartable->onRestart = [&] {
        _journal.push_back(StateName(core) + (core.save.EnableSaveGame() ? ", saving on" : ", saving off"));
    };
    AddCreator(core, restartable);
    // An ordinary service in the same Core. It leaves no mark below, which shows that Restart
    // neither calls nor initializes it again.
    AddCreator(core, std::make_shared<JournalService>("Plain", _journal));
    core.Initialize();
    // Writes a save first, so that the restart has stored data to reload and does not create a new
    // record.
    core.save.SaveGame();

    // Saving ends up on whatever it was before: the pass that starts with it off also expects it
    // on, so Restart does not bring back the earlier setting.
    for (const bool savingBefore : {true, false}) {
        core.save.SetEnableSaveGame(savingBefore);
        _journal.clear();
        Core::Restart();
        // The service restarts first with saving off, and the handler reloads after that. Saving
        // in between could overwrite the stored record that is about to be read.
        EXPECT_EQ(_journal,
                  (Journal{"R.Restart", "Restarting, saving off", "Handler.ReloadSaveDataWrapper"}));
        EXPECT_TRUE(core.save.EnableSaveGame());
        EXPECT_EQ(core.State(), InitializationState::Initialized);
    }
    EXPECT_EQ(handler.record, "record");
}

TEST_F(CoreBoot, RestartWithoutCoreLogsAndDoesNothing) {
    Core::Restart();
    EXPECT_EQ(_log.Count("Core instance could not be found!"), 1U);
}

// Two kinds of work hang on one frame. Services tick first and the autosave timer follows, so that
// a save includes what the services changed in the same frame.
TEST_F(CoreBoot, FrameTicksUpdatableServicesThenTheAutosaveTimer) {
    Core& core = MakeCore();
    core.save.autoSaveInterval = 2.0F;
    JournalHandler handler("Handler", _journal);
    auto ticking = std::make_shared<UpdatableService>("U", _journal);
    ticking->onInitialize = [&] { core.save.RegisterSaveGameHandler(handler); };
    AddCreator(core, ticking);
    AddCreator(core, std::make_shared<JournalService>("Quiet", _journal));
    core.Initialize();
    _journal.clear();

    // Hardly any app time has passed since the boot, so the 2 s timer does not fire and only the
    // service is ticked.
    core.OnUpdate();
    EXPECT_EQ(_journal, (Journal{"U.Update"}));
    // 2 s of app time later the timer saves, after the services' tick.
    for (int frame = 0; frame < 130; ++frame) engine().Step();
    _journal.clear();
    core.OnUpdate();
    EXPECT_EQ(_journal, (Journal{"U.Update", "Handler.GetSaveData"}));
}

TEST_F(CoreBoot, TimeComesFromTheClockOnceBooted) {
    Core& core = MakeCore();
    // Before the boot there is no clock to ask; the time reads as 0 ticks with low confidence
    // instead of failing.
    EXPECT_EQ(core.CurrentTimeUtc().Ticks(), 0);
    EXPECT_FALSE(core.TimeConfidenceHigh());
    core.Initialize();
    for (int frame = 0; frame < 5; ++frame) engine().Step();
    // The fake server never answers: the device clock seeds the time, with low confidence.
    const UnbiasedTime& clock = *core.UnbiasedTimeInstance();
    // Both sides are read within the same frame and must match to the tick, so the Core has to
    // pass the clock's value on unchanged.
    EXPECT_EQ(core.CurrentTimeLocal().Ticks(), clock.Now().Ticks());
    EXPECT_EQ(core.CurrentTimeUtc().Ticks(), clock.UtcNow().Ticks());
    EXPECT_EQ(core.CurrentTimeUtc().Kind(), Platform::DateTimeKind::Utc);
    EXPECT_GT(core.CurrentTimeUtc().Ticks(), 0);
    EXPECT_FALSE(core.TimeConfidenceHigh());
}

TEST_F(CoreBoot, StackTraceSettingsOfThisPlatformAreApplied) {
    Core& core = MakeCore();
    // The five values apply to log, warning, error, assert and exception in this order, as the
    // checks below spell out.
    core.editorStackTraceVerbosity = {StackTraceMode::None, StackTraceMode::ScriptOnly, StackTraceMode::Full,
                                      StackTraceMode::None, StackTraceMode::Full};
    // A decoy: errors are None here but Full in the editor set. Reading Full below proves that the
    // Android set was not the one applied.
    core.androidStackTraceVerbosity.error = StackTraceMode::None;
    core.Initialize();
    EXPECT_EQ(Log::GetStackTraceMode(LogKind::Log), StackTraceMode::None);
    EXPECT_EQ(Log::GetStackTraceMode(LogKind::Warning), StackTraceMode::ScriptOnly);
    EXPECT_EQ(Log::GetStackTraceMode(LogKind::Error), StackTraceMode::Full);
    EXPECT_EQ(Log::GetStackTraceMode(LogKind::Assert), StackTraceMode::None);
    EXPECT_EQ(Log::GetStackTraceMode(LogKind::Exception), StackTraceMode::Full);
}

}  // namespace
}  // namespace Fennowcraft
