/*
 * Checks how SaveGameManager moves records between registered handlers and its secure storage. A
 * load hands stored wrappers to the handlers or asks them to create new data; a save asks the
 * dirty ones for a record and writes a slot. The tests play this through with FakeHandler, which
 * notes the calls it gets, and look at the result in the store's cells or through a second manager
 * on the same store. App time is global and set by hand, so the timer test runs without waiting.
 */
#include "framework/serialization/save_game_manager.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "platform/core/time.hpp"
#include "platform/system/preference_store.hpp"
#include "save_test_support.hpp"

namespace {

using Fennowcraft::SaveDataWrapper;
using Fennowcraft::SaveGameManager;
using Platform::PreferenceStore;
using SaveTest::FakeHandler;

class SaveGameManagerTest : public ::testing::Test {
protected:
    // The app time is global, so it is reset before and after each test to keep a time set in one
    // test out of the next.
    void SetUp() override { Platform::Time::Reset(); }
    void TearDown() override { Platform::Time::Reset(); }

    // The manager's storage points to _store, so the manager must be gone before the fixture is.
    // Nothing is loaded yet, which leaves room to change keys, interval or handlers before
    // CreateOrLoadSaveData.
    std::unique_ptr<SaveGameManager> MakeManager() {
        auto manager = std::make_unique<SaveGameManager>();
        SaveTest::UseTestKeys(manager->secure);
        manager->secure.SetPreferenceStore(&_store);
        return manager;
    }

    // The wrapper stored under `key` in the current slot, as a fresh process would read it.
    std::optional<SaveDataWrapper> Stored(std::string_view key) {
        auto reader = MakeManager();
        // A reader must not write, or it could move the slot pointer that some tests compare.
        reader->secure.saveOnQuit = false;
        reader->CreateOrLoadSaveData(false);
        return reader->secure.GetObject<std::optional<SaveDataWrapper>>(key, std::nullopt);
    }

    // The value is the absolute app time, not a step: the timer test passes 10.0, 10.5, 11.0 and
    // so on.
    static void SetAppTime(double seconds) { Platform::Time::AdvanceFrame(0.0, seconds); }

    SaveTest::TempDir _dir;
    SaveTest::LogRecorder _log;
    PreferenceStore _store{_dir.path() / "preferences.sqlite"};
};

TEST_F(SaveGameManagerTest, HandlersRegisteredBeforeTheFirstLoadAreLoadedByIt) {
    {
        auto manager = MakeManager();
        FakeHandler consent("UserConsent", std::string(R"({"GdprAccepted":1})"));
        manager->RegisterSaveGameHandler(consent);
        EXPECT_EQ(consent.created, 0);  // the storage is not loaded yet
        // Saving before the first load is refused and leaves no slot behind. A slot written now
        // could not contain what the store already holds.
        EXPECT_FALSE(manager->SaveGame());
        EXPECT_FALSE(_store.HasKey("_secured__1"));
        manager->CreateOrLoadSaveData(true);
        EXPECT_EQ(consent.created, 1);
        EXPECT_TRUE(manager->EnableSaveGame());
        // The core version belongs to the saved data: it reads 0 until a save has been made and 1
        // after it.
        EXPECT_EQ(manager->GetCoreVersion(), 0);
        ASSERT_TRUE(manager->SaveGame());
        EXPECT_EQ(manager->GetCoreVersion(), 1);
        manager->CreateOrLoadSaveData(true);  // already loaded: nothing happens
        EXPECT_EQ(consent.created, 1);
        EXPECT_TRUE(consent.loaded.empty());
    }
    // The first manager is gone, so the record can come only from the store. This handler starts
    // without a record and receives the wrapper with the version it was saved under.
    auto manager = MakeManager();
    FakeHandler consent("UserConsent", std::nullopt);
    manager->RegisterSaveGameHandler(consent);
    manager->CreateOrLoadSaveData(true);
    ASSERT_EQ(consent.loaded.size(), 1U);
    EXPECT_EQ(consent.loaded[0], SaveDataWrapper(std::string(R"({"GdprAccepted":1})"), 1));
    EXPECT_EQ(consent.created, 0);
}

TEST_F(SaveGameManagerTest, OnlyDirtyHandlersWithARecordAreWrittenAndTheyStayDirty) {
    auto manager = MakeManager();
    FakeHandler clean("Clean", std::string("old"));
    FakeHandler dirty("Dirty", std::string("v1"));
    // Dirty like the other two but with no record to give, so a save passes over it and Stored
    // finds nothing.
    FakeHandler empty("Empty", std::nullopt);
    for (FakeHandler* h : {&clean, &dirty, &empty}) {
        manager->RegisterSaveGameHandler(*h);
    }
    manager->CreateOrLoadSaveData(false);
    ASSERT_TRUE(manager->SaveGame());
    EXPECT_TRUE(dirty.dirty);  // the manager never clears the flag
    EXPECT_EQ(Stored("Clean"), SaveDataWrapper(std::string("old"), 1));

    // The changed record of a handler that is not dirty is not taken over. The storage still has
    // the earlier entry and writes it again with the rest, so "old" survives the second save.
    clean.dirty = false;
    clean.record = "new, never written";
    dirty.record = "v2";
    dirty.version = 2;
    empty.record = std::nullopt;
    ASSERT_TRUE(manager->SaveGame());
    EXPECT_EQ(Stored("Clean"), SaveDataWrapper(std::string("old"), 1));
    EXPECT_EQ(Stored("Dirty"), SaveDataWrapper(std::string("v2"), 2));
    EXPECT_EQ(Stored("Empty"), std::nullopt);

    // Every save writes a slot, even with nothing dirty.
    dirty.dirty = false;
    // With one backup the pointer alternates. The two saves above went to slots 1 and 0, so a
    // third one shows as a move back to 1.
    const std::int32_t slotBefore = _store.GetInt("_secured__LastSlot");
    ASSERT_TRUE(manager->SaveGame());
    EXPECT_NE(_store.GetInt("_secured__LastSlot"), slotBefore);
}

TEST_F(SaveGameManagerTest, LateHandlersLoadAtRegistrationAndTheLastOfAKeyWins) {
    auto manager = MakeManager();
    FakeHandler first("Minutes", std::string("3"));
    manager->RegisterSaveGameHandler(first);
    manager->CreateOrLoadSaveData(false);
    ASSERT_TRUE(manager->SaveGame());

    // The storage is already loaded, so registration itself delivers the record and "3" replaces
    // "unsaved" in the handler. Because the key is the same, this handler also takes the place of
    // first, and the number of handlers stays 1.
    FakeHandler late("Minutes", std::string("unsaved"));
    late.dirty = false;
    manager->RegisterSaveGameHandler(late);
    ASSERT_EQ(late.loaded.size(), 1U);
    EXPECT_EQ(late.loaded[0].data, "3");
    EXPECT_EQ(manager->DataHandlers().size(), 1U);

    // No record is stored under this key, so registration leads to CreateNewSaveData instead of a
    // load.
    FakeHandler fresh("Other");
    manager->RegisterSaveGameHandler(fresh);
    EXPECT_EQ(fresh.created, 1);

    // first is still dirty, so if it were still registered this save would store "9".
    first.record = "9";
    ASSERT_TRUE(manager->SaveGame());  // only the replacement is asked
    EXPECT_EQ(Stored("Minutes")->data, "3");
}

TEST_F(SaveGameManagerTest, ReloadHandsEveryHandlerItsRecordOrNoneAndRefusesRegistration) {
    auto manager = MakeManager();
    FakeHandler stored("Stored", std::string("kept"));
    FakeHandler missing("Missing", std::nullopt);
    manager->RegisterSaveGameHandler(stored);
    manager->RegisterSaveGameHandler(missing);
    manager->CreateOrLoadSaveData(false);
    ASSERT_TRUE(manager->SaveGame());

    FakeHandler intruder("Intruder");
    // FakeHandler runs onLoad from ReloadSaveDataWrapper, so this registration happens in the
    // middle of Reload. It has to be refused with a logged error and without adding the handler.
    stored.onLoad = [&] { manager->RegisterSaveGameHandler(intruder); };
    manager->Reload();
    stored.onLoad = nullptr;
    ASSERT_EQ(stored.reloaded.size(), 1U);
    EXPECT_EQ(stored.reloaded[0], SaveDataWrapper(std::string("kept"), 1));
    // A handler without a stored record is told so with nullopt, unlike at the first load, where
    // it gets a CreateNewSaveData call.
    ASSERT_EQ(missing.reloaded.size(), 1U);
    EXPECT_EQ(missing.reloaded[0], std::nullopt);
    EXPECT_FALSE(manager->DataHandlers().Contains("Intruder"));
    ASSERT_EQ(_log.Count("RegisterSaveGameHandler not allowed to be called during Reload / ReloadSaveData"),
              1U);
    EXPECT_NE(_log.lines.back().tag.find("][Intruder]"), std::string::npos);

    // A handler that throws still ends the reload state.
    stored.onLoad = [] { throw std::runtime_error("handler failed"); };
    // If the exception left the reload state set, the registration below would be refused like the
    // one before.
    EXPECT_THROW(manager->Reload(), std::runtime_error);
    stored.onLoad = nullptr;
    manager->RegisterSaveGameHandler(intruder);
    EXPECT_TRUE(manager->DataHandlers().Contains("Intruder"));
}

TEST_F(SaveGameManagerTest, TheTimerSavesAfterTheIntervalOfAppTime) {
    struct Case {
        float interval;
        double firstFrameAfter;  // app time of the first frame that saves, or 0 for never
    };
    // The interval runs from the load at 10.0, and the due time must be passed, not just reached:
    // the frame at 10 + 120 = 130 does not save, the one at 130.5 does. Intervals of 1 and 0.5
    // seconds turn the timer off.
    for (const Case& c : {Case{120.0F, 130.5}, Case{1.0F, 0.0}, Case{0.5F, 0.0}}) {
        // Removes the pointer and slots of the case before, whose manager was destroyed at the end
        // of its pass.
        _store.DeleteAll();
        auto manager = MakeManager();
        manager->autoSaveInterval = c.interval;
        SetAppTime(10.0);
        manager->CreateOrLoadSaveData(false);
        if (c.firstFrameAfter == 0.0) {
            EXPECT_EQ(manager->NextAutoSaveTime(), std::numeric_limits<float>::max());
        }
        int saves = 0;
        double savedAt = 0.0;
        // Steps of 0.5 are exact in binary, so savedAt can be compared for equality. The second
        // save counts from 130.5: due at 250.5, made at 251. A third would be due at 371, past the
        // end of the loop.
        for (double t = 10.0; t < 300.0; t += 0.5) {
            SetAppTime(t);
            // A save is recognised by the pointer moving between 1 and 0. The default of -1 stands
            // for no pointer yet, so that the first save counts too.
            const std::int32_t before = _store.GetInt("_secured__LastSlot", -1);
            manager->HandleAutoSave();
            if (_store.GetInt("_secured__LastSlot", -1) != before) {
                if (++saves == 1) {
                    savedAt = t;
                }
            }
        }
        EXPECT_EQ(savedAt, c.firstFrameAfter) << c.interval;
        EXPECT_EQ(saves, c.firstFrameAfter == 0.0 ? 0 : 2) << c.interval;  // 130.5, 251
    }
}

TEST_F(SaveGameManagerTest, ExportThenImportRestoresTheSameRecords) {
    auto manager = MakeManager();
    FakeHandler consent("UserConsent", std::string("answers"));
    manager->RegisterSaveGameHandler(consent);
    manager->CreateOrLoadSaveData(false);
    // No save has been made at this point, so the exported record has to come from the handler and
    // not from a slot.
    const std::string exported = manager->ExportSaveData();
    ASSERT_FALSE(exported.empty());

    consent.record = "changed later";
    ASSERT_TRUE(manager->SaveGame());
    const std::string previousKey = manager->PreferenceKey();
    const std::string previous = _store.GetString(previousKey);
    consent.loaded.clear();
    // The import hands its records to the handlers, so the handler's record turns back from
    // "changed later" to "answers", and the next SaveGame writes that.
    ASSERT_TRUE(manager->ImportSaveData(exported));
    ASSERT_EQ(consent.loaded.size(), 1U);
    EXPECT_EQ(consent.loaded[0].data, "answers");
    EXPECT_EQ(_store.GetString(previousKey), previous);  // nothing written yet

    // The import is saved like any save: to the next slot, the save before kept as the backup.
    ASSERT_TRUE(manager->SaveGame());
    EXPECT_NE(manager->PreferenceKey(), previousKey);
    EXPECT_EQ(_store.GetString(previousKey), previous);
    EXPECT_EQ(Stored("UserConsent")->data, "answers");

    // A text pasted from a mail or a chat comes wrapped into lines and with blanks around it.
    std::string wrapped;
    // 76 characters is the line length MIME uses for Base64. The last piece gets a line break as
    // well.
    for (std::size_t at = 0; at < exported.size(); at += 76) {
        wrapped += exported.substr(at, 76) + "\r\n";
    }
    const std::pair<const char*, std::string> pasted[] = {
        {"wrapped into lines", wrapped},
        {"with blanks around it", " \n" + exported + "\n "},
    };
    for (const auto& [name, text] : pasted) {
        // Puts a different record into the handler and the store first, so that "answers" can come
        // only from the pasted text.
        consent.record = "changed later";
        ASSERT_TRUE(manager->SaveGame());
        consent.loaded.clear();
        ASSERT_TRUE(manager->ImportSaveData(text)) << name;
        ASSERT_EQ(consent.loaded.size(), 1U) << name;
        EXPECT_EQ(consent.loaded[0].data, "answers") << name;
    }
}

TEST_F(SaveGameManagerTest, ImportRefusesTextItCannotReadAndChangesNothing) {
    auto manager = MakeManager();
    FakeHandler consent("UserConsent", std::string("answers"));
    manager->RegisterSaveGameHandler(consent);
    manager->CreateOrLoadSaveData(false);
    ASSERT_TRUE(manager->SaveGame());
    const std::string slot = _store.GetString(manager->PreferenceKey());

    SaveGameManager other;
    // The mixing word is the same but the key differs, so this manager's saves are well formed and
    // yet cannot be decoded by the first one. Its own preferenceKey keeps its slots and pointer
    // apart in the shared store.
    other.secure.key1 = Fennowcraft::AESEncryption::CreateKeyMaterial(SaveTest::KEY2);
    other.secure.key2 = SaveTest::KEY2;
    other.secure.SetPreferenceStore(&_store);
    other.secure.saveOnQuit = false;
    other.secure.preferenceKey = "other";
    other.CreateOrLoadSaveData(false);
    ASSERT_TRUE(other.SaveGame());
    const std::string foreign = _store.GetString(other.PreferenceKey());

    consent.loaded.clear();
    // An empty text, two that hold no save and a whole save made under another key are refused
    // alike: one logged line each, no handler called and the slot unchanged.
    for (const std::string& bad : {std::string(), std::string("not a save"), std::string("QUJD"), foreign}) {
        EXPECT_FALSE(manager->ImportSaveData(bad));
        EXPECT_EQ(_store.GetString(manager->PreferenceKey()), slot);
        EXPECT_TRUE(consent.loaded.empty());
    }
    EXPECT_EQ(_log.Count("ImportSaveData"), 4U);
    EXPECT_EQ(Stored("UserConsent")->data, "answers");
}

// Key material that gives no key: the game goes on with fresh records, and nothing it does
// writes to the store, not even after Core's restart switches saving back on.
TEST_F(SaveGameManagerTest, KeyMaterialWithoutAKeyLeavesSavingOffAndTheStoreAlone) {
    {
        auto writer = MakeManager();
        FakeHandler consent("UserConsent", std::string("answers"));
        writer->RegisterSaveGameHandler(consent);
        writer->CreateOrLoadSaveData(false);
        ASSERT_TRUE(writer->SaveGame());
    }
    const std::string slot = _store.GetString("_secured__1");
    auto manager = MakeManager();
    // SecureStorage raises a ConfigurationError for such material. The manager must not pass it
    // on: it switches saving off and lets the handlers create new data.
    manager->secure.key1 = "AAAA";
    FakeHandler consent("UserConsent", std::string("fresh"));
    manager->RegisterSaveGameHandler(consent);
    ASSERT_NO_THROW(manager->CreateOrLoadSaveData(false));
    EXPECT_EQ(consent.created, 1);
    EXPECT_TRUE(consent.loaded.empty());
    EXPECT_FALSE(manager->EnableSaveGame());
    EXPECT_EQ(_log.Count("does not unmix with key2"), 1U) << _log.Text();
    EXPECT_FALSE(manager->SaveGame());
    manager->SetEnableSaveGame(true);  // as Core's restart does
    EXPECT_FALSE(manager->SaveGame());
    // The text is a good save, but without a key there is nothing to decode it with.
    EXPECT_FALSE(manager->ImportSaveData(slot));
    // Destroying the manager here runs its save on quit, so the checks below cover that path too.
    // Stored then reads with the proper keys.
    manager.reset();
    EXPECT_EQ(_store.GetString("_secured__1"), slot);
    EXPECT_FALSE(_store.HasKey("_secured_"));
    EXPECT_FALSE(_store.HasPendingChanges());
    EXPECT_EQ(Stored("UserConsent")->data, "answers");
}

TEST_F(SaveGameManagerTest, SavingWhileDisabledWritesNothing) {
    auto manager = MakeManager();
    manager->CreateOrLoadSaveData(false);
    // Switched off after a load with good keys, so the switch alone explains the refusal.
    manager->SetEnableSaveGame(false);
    EXPECT_FALSE(manager->SaveGame());
    EXPECT_FALSE(_store.HasKey("_secured__1"));
    EXPECT_TRUE(_log.lines.empty());  // the warning is discarded by the developer log
}

}  // namespace
