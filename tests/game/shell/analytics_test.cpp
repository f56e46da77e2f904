/*
 * Checks a component that counts play time, reports the first ten minutes as events and keeps its
 * totals in the save data. Events are read back from the file the SDK writes, and records through
 * separate save managers that share one preference store, so the tests see what was really
 * written. Initialize connects the two sides: it takes over the stored record from the current
 * save manager and starts the SDK, which is ready a frame later. Hence tests load the manager's
 * data before Initialize and step a frame before they expect events.
 */
#include "game/shell/analytics.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/codec/json.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/log.hpp"
#include "platform/system/preference_store.hpp"
#include "tests/support/test_world.hpp"

namespace {

using Fennowcraft::SaveDataWrapper;
using Fennowcraft::SaveGameManager;
using Game::Analytics;
using Platform::AnalyticsSdk;
using Platform::Testing::TestWorld;

constexpr const char* KEY2 = "ShellTestKey";

// What the SDK wrote: the minutes of "firstTimeMinutes" events and the number of activations.
struct Sent {
    std::vector<int> minutes;
    int activations = 0;
    std::vector<std::string> order;  // "activation" or "minute N", line by line
};

// Reads the file from its start on each call, so the result covers the events written so far and
// not just the new ones. A missing file gives an empty result. A line that is not an activation
// must be a minute event with a single parameter.
Sent ReadSent() {
    Sent sent;
    std::ifstream in(AnalyticsSdk::EventsFile());
    for (std::string line; std::getline(in, line);) {
        const Platform::Json entry = Platform::Json::parse(line);
        if (entry["type"] == "activation") {
            ++sent.activations;
            sent.order.emplace_back("activation");
        } else {
            EXPECT_EQ(entry["name"], "firstTimeMinutes");
            EXPECT_EQ(entry["parameters"].size(), 1U);
            const int minute = entry["parameters"]["minute"].get<int>();
            sent.minutes.push_back(minute);
            sent.order.push_back("minute " + std::to_string(minute));
        }
    }
    return sent;
}

// A headless world with quarter-second frames, a save manager as the running Core would have it
// (test keys, a preference store in the world's data folder), and a fresh SDK.
class AnalyticsTest : public ::testing::Test {
protected:
    // The SDK and the current manager are process-wide, so both are set here and undone in the
    // destructor, before the members they refer to go away.
    AnalyticsTest() {
        AnalyticsSdk::Reset();
        ConfigureManager(_manager);
        SaveGameManager::SetCurrent(&_manager);
    }
    ~AnalyticsTest() override {
        SaveGameManager::SetCurrent(nullptr);
        AnalyticsSdk::Reset();
    }

    void ConfigureManager(SaveGameManager& manager) {
        // Static, so that the managers set up here share one key: a record stored by one must be
        // readable by the next.
        static const std::string key1 = Fennowcraft::AESEncryption::CreateKeyMaterial(KEY2);
        manager.secure.key1 = key1;
        manager.secure.key2 = KEY2;
        manager.secure.saveOnQuit = false;
        manager.secure.SetPreferenceStore(&_store);
    }

    // Stores a "Minutes" record as an earlier run would have.
    void StoreRecord(const std::string& json) {
        // A separate manager plays the earlier run. The fixture's own manager sees the record
        // after its next CreateOrLoadSaveData, so call this first. The assertion at the end leaves
        // just this helper; the calling test goes on.
        SaveGameManager earlier;
        ConfigureManager(earlier);
        earlier.CreateOrLoadSaveData(false);
        earlier.secure.SetObject(Analytics::SAVE_DATA_KEY, SaveDataWrapper(json, 1));
        ASSERT_TRUE(earlier.SaveGame());
    }

    // The "Minutes" record in the storage now, as a fresh reader sees it.
    std::optional<SaveDataWrapper> StoredRecord() {
        // Loading through a new manager shows what reached the storage, not what the running
        // manager holds in memory.
        SaveGameManager reader;
        ConfigureManager(reader);
        reader.CreateOrLoadSaveData(false);
        return reader.secure.GetObject<std::optional<SaveDataWrapper>>(Analytics::SAVE_DATA_KEY,
                                                                       std::nullopt);
    }

    Analytics& CreateAnalytics() { return _world.CreateWith<Analytics>("Analytics"); }

    TestWorld _world{{.frameDuration = 0.25}};
    // The order of these members matters: the store's file lies in the world's data folder and the
    // manager points at the store, so destruction has to run from the manager back to the world.
    Platform::PreferenceStore _store{_world.dataDirectory() / "preferences.sqlite"};
    SaveGameManager _manager;
};

TEST_F(AnalyticsTest, ANewPlayerGetsTheFirstTenMinutesOnceEachInOrder) {
    _manager.CreateOrLoadSaveData(false);
    Analytics& analytics = CreateAnalytics();
    // Eight frames of 0.25 s are the two seconds that Initialize then discards.
    _world.Step(8);
    analytics.Initialize();  // no stored record: the two seconds counted so far are dropped
    EXPECT_EQ(analytics.currentTime, 0.0F);
    Platform::Time::SetTimeScale(0.0F);  // game speed does not matter

    // Stops one frame short: 59.75 s sends nothing, and the next frame makes it exactly 60 s.
    // Quarter seconds add up without rounding, so the limit is hit to the frame.
    _world.StepSeconds(59.75);
    EXPECT_TRUE(ReadSent().minutes.empty());
    _world.Step();
    EXPECT_EQ(ReadSent().minutes, std::vector<int>{1});
    _world.StepSeconds(60.0);
    EXPECT_EQ(ReadSent().minutes, (std::vector<int>{1, 2}));

    // 120 + 600 = 720 s passes the marks of minutes 11 and 12, yet the last minute sent stays 10
    // while the time goes on counting.
    _world.StepSeconds(600.0);  // to 720 s: minute 11 and later are never sent
    const Sent sent = ReadSent();
    EXPECT_EQ(sent.minutes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(sent.activations, 1);
    EXPECT_EQ(analytics.lastMinuteSent, 10);
    EXPECT_FLOAT_EQ(analytics.currentTime, 720.0F);
}

TEST_F(AnalyticsTest, AMinuteWaitsForTheSdkAndIsSentTheFrameItIsReady) {
    Analytics& analytics = CreateAnalytics();
    // Minute 1 is due after 60 s, but it must not be marked as sent while the SDK cannot take it,
    // or it would be lost.
    _world.StepSeconds(61.0);  // counting from the first frame, but the SDK has not started
    EXPECT_EQ(analytics.lastMinuteSent, 0);
    EXPECT_FALSE(std::filesystem::exists(AnalyticsSdk::EventsFile()));

    _world.engine().SendApplicationPause(false);  // a resume starts the SDK
    EXPECT_FALSE(AnalyticsSdk::IsInitialized());
    _world.Step();
    // The order counts: the activation is written first, and the waiting minute follows in the
    // same frame.
    EXPECT_EQ(ReadSent().order, (std::vector<std::string>{"activation", "minute 1"}));
    EXPECT_EQ(analytics.lastMinuteSent, 1);
}

TEST_F(AnalyticsTest, MinutesTheSavedTimeJumpsOverAreNeverSent) {
    struct Case {
        const char* record;
        std::vector<int> minutes;  // sent within the next 70 s
    };
    // The current minute is the whole part of time / 60, and just that one is sent if it is above
    // the last sent and at most 10. From 185 s that is 3, so 2 is skipped, and 4 follows at 240 s.
    // 661 s is already in minute 11. From 300 s the run passes minutes 5 and 6, both below 7.
    const std::vector<Case> cases{
        {R"({"time":185.0,"lastMinuteSent":1})", {3, 4}},
        {R"({"time":661.0,"lastMinuteSent":0})", {}},
        {R"({"time":300.0,"lastMinuteSent":7})", {}},  // 5 and 6 are below what was sent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // The loop shares one world, so the events file and the SDK are cleared before each case,
        // and the component is destroyed at the end so that it neither counts nor saves during the
        // next.
        std::filesystem::remove(AnalyticsSdk::EventsFile());
        AnalyticsSdk::Reset();
        StoreRecord(c.record);
        _manager.CreateOrLoadSaveData(false);
        Analytics& analytics = CreateAnalytics();
        analytics.Initialize();
        _world.Step();
        _world.StepSeconds(70.0);
        EXPECT_EQ(ReadSent().minutes, c.minutes);
        Platform::Destroy(analytics.gameObject());
        _world.Step();
    }
}

TEST_F(AnalyticsTest, ActivationOnInitializeAndOnResumeOnly) {
    Analytics& analytics = CreateAnalytics();
    _world.Step();
    analytics.Initialize();
    _world.Step();
    EXPECT_EQ(ReadSent().activations, 1);
    // Pausing and changes of focus must add nothing. The frame that follows gives a wrongly queued
    // activation the chance to show up.
    _world.engine().SendApplicationPause(true);
    _world.engine().SendApplicationFocus(false);
    _world.engine().SendApplicationFocus(true);
    _world.Step();
    EXPECT_EQ(ReadSent().activations, 1);
    _world.engine().SendApplicationPause(false);  // the SDK is up: reported at once
    EXPECT_EQ(ReadSent().activations, 2);
}

TEST_F(AnalyticsTest, TheRecordIsWrittenOnEverySaveAsExactJson) {
    _manager.CreateOrLoadSaveData(false);
    Analytics& analytics = CreateAnalytics();
    analytics.Initialize();
    EXPECT_EQ(analytics.SaveDataKey(), "Minutes");
    EXPECT_EQ(analytics.SaveDataVersion(), 1);
    // Clearing the flag has no effect: the component still reports itself as changed, which is
    // what gets its record written on every save.
    analytics.SetIsDirtySaveData(false);
    EXPECT_TRUE(analytics.IsDirtySaveData());

    analytics.currentTime = 185.0F;
    analytics.lastMinuteSent = 1;
    // Compared as text, so the order of the fields and the ".0" of a whole number are part of the
    // stored format.
    EXPECT_EQ(analytics.GetSaveData(), R"({"time":185.0,"lastMinuteSent":1})");
    ASSERT_TRUE(_manager.SaveGame());
    EXPECT_EQ(StoredRecord(), SaveDataWrapper(R"({"time":185.0,"lastMinuteSent":1})", 1));

    // Nothing changed, and it is written again; a later change is picked up by the next save.
    ASSERT_TRUE(_manager.SaveGame());
    EXPECT_EQ(StoredRecord(), SaveDataWrapper(R"({"time":185.0,"lastMinuteSent":1})", 1));
    // The field is changed directly and no one is told, so the save has to ask the component for
    // its current values.
    analytics.currentTime = 200.5F;
    ASSERT_TRUE(_manager.SaveGame());
    EXPECT_EQ(StoredRecord(), SaveDataWrapper(R"({"time":200.5,"lastMinuteSent":1})", 1));
}

TEST_F(AnalyticsTest, ReloadTakesTheStoredTotalsAndKeepsThemWhenNoneAreStored) {
    StoreRecord(R"({"time":90.5,"lastMinuteSent":1})");
    _manager.CreateOrLoadSaveData(false);
    Analytics& analytics = CreateAnalytics();
    analytics.Initialize();
    EXPECT_EQ(analytics.currentTime, 90.5F);
    EXPECT_EQ(analytics.lastMinuteSent, 1);

    // Values that were never saved; the reload must throw them away in favour of the stored 90.5
    // and 1.
    analytics.currentTime = 400.0F;
    analytics.lastMinuteSent = 6;
    _manager.Reload();
    EXPECT_EQ(analytics.currentTime, 90.5F);
    EXPECT_EQ(analytics.lastMinuteSent, 1);

    // A reload without a record leaves the totals alone, whereas creating new save data sets them
    // to zero.
    analytics.ReloadSaveDataWrapper(std::nullopt);
    EXPECT_EQ(analytics.currentTime, 90.5F);
    analytics.CreateNewSaveData();
    EXPECT_EQ(analytics.currentTime, 0.0F);
    EXPECT_EQ(analytics.lastMinuteSent, 0);
}

TEST_F(AnalyticsTest, ADamagedRecordCountsAsNoRecord) {
    Analytics& analytics = CreateAnalytics();
    for (const std::optional<std::string>& data :
         {std::optional<std::string>{"{\"time\":"}, std::optional<std::string>{"garbage"},
          std::optional<std::string>{}}) {
        // Set to nonzero values each time round, so that the zeros below can come only from the
        // load. The three inputs are cut-off JSON, text that is no JSON, and no data at all.
        analytics.currentTime = 123.0F;
        analytics.lastMinuteSent = 2;
        analytics.LoadSaveDataWrapper(SaveDataWrapper(data, 1));
        EXPECT_EQ(analytics.currentTime, 0.0F) << data.value_or("<none>");
        EXPECT_EQ(analytics.lastMinuteSent, 0);
    }
    // In JSON that parses, the fields are judged one by one: the time is not a number and becomes
    // 0, while the valid 3 is kept.
    analytics.LoadSaveDataWrapper(SaveDataWrapper(R"({"time":"bad","lastMinuteSent":3})", 1));
    EXPECT_EQ(analytics.currentTime, 0.0F);
    EXPECT_EQ(analytics.lastMinuteSent, 3);
}

TEST_F(AnalyticsTest, SurvivesSceneLoadsAndKeepsCounting) {
    Analytics& analytics = CreateAnalytics();
    _world.Step(4);
    _world.LoadSceneFromText(R"({"objects": [{"name": "Level"}]})", "level.json", "Level");
    _world.Step(4);
    ASSERT_NE(Platform::FindObjectOfType<Analytics>(), nullptr);
    EXPECT_EQ(Platform::FindObjectOfType<Analytics>(), &analytics);
    // Four frames before the load and four after it make 8 * 0.25 = 2 s, so the load neither reset
    // the count nor added to it.
    EXPECT_FLOAT_EQ(analytics.currentTime, 2.0F);
}

TEST_F(AnalyticsTest, ADestroyedComponentLeavesItsRecordToTheSaveNotADanglingHandler) {
    _manager.CreateOrLoadSaveData(false);
    Analytics& analytics = CreateAnalytics();
    analytics.Initialize();
    analytics.currentTime = 300.0F;
    analytics.lastMinuteSent = 5;
    // The totals were changed after the last load and not saved, so on its way out the component
    // must hand them to the manager. The reference is dead after the next frame.
    Platform::Destroy(analytics.gameObject());
    _world.Step();
    ASSERT_EQ(Platform::FindObjectOfType<Analytics>(), nullptr);
    ASSERT_TRUE(_manager.SaveGame());  // would use the destroyed component otherwise
    EXPECT_EQ(StoredRecord(), SaveDataWrapper(R"({"time":300.0,"lastMinuteSent":5})", 1));

    // A new component takes the record over again.
    Analytics& next = CreateAnalytics();
    next.Initialize();
    EXPECT_EQ(next.currentTime, 300.0F);
    // The entry under "Minutes" now points at the new component, so later saves ask that one.
    EXPECT_EQ(*_manager.DataHandlers().Find("Minutes"), &next);
}

TEST_F(AnalyticsTest, WithoutASaveManagerOnlyTheSdkStarts) {
    SaveGameManager::SetCurrent(nullptr);
    Analytics& analytics = CreateAnalytics();
    analytics.currentTime = 42.0F;
    {
        Platform::ScopedLogCapture log;
        analytics.Initialize();
        EXPECT_NE(log.Text().find("No save manager is running"), std::string::npos);
    }
    // Checked before the next step, which would add a quarter of a second. Without a manager
    // Initialize does not reset the time either.
    EXPECT_EQ(analytics.currentTime, 42.0F);
    _world.Step();
    EXPECT_EQ(ReadSent().activations, 1);
}

// Needs no world: the lookup by name and the one by type must give the same entry, which also has
// to count as a save data handler.
TEST(AnalyticsRegistration, IsARegisteredComponentAndSaveHandler) {
    const Platform::TypeInfo* type = Platform::TypeRegistry::Find("Analytics");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, &Platform::TypeRegistry::Of<Analytics>());
    EXPECT_EQ(type->kind(), Platform::TypeKind::Component);
    EXPECT_TRUE(type->CanCreate());
    EXPECT_TRUE(type->IsA(Platform::TypeRegistry::Of<Fennowcraft::ISaveDataHandler>()));
}

}  // namespace
