/*
 * Runs CoreSaveUpgrade_4_0_0 over a preference file and checks what becomes of a legacy save held
 * under "_SaveKey_". Boot builds a manager on the store, registers the consent handler, runs the
 * migration and copies out the results; Restart then opens the file anew, so that checks on the
 * store see what was really written. Tests with a legacy save put it in the store and flush it
 * before Boot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/core_save_upgrade_4_0_0.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "platform/system/preference_store.hpp"
#include "tests/framework/serialization/save_test_support.hpp"

namespace {

using Fennowcraft::SaveDataWrapper;
using Fennowcraft::SaveGameManager;
using Fennowcraft::CoreInitialized::CoreSaveUpgrade_4_0_0;
using Platform::PreferenceStore;
using SaveTest::FakeHandler;

// The values are themselves JSON texts, hence the escaped quotes. "Broken" is a valid string in
// the outer object, but its content "{oops" does not parse, so the outer text can be read while
// one entry fails.
const std::string LEGACY = R"({"UserConsent":"{\"data\":\"legacy consent\",\"version\":1}",)"
                           R"("Minutes":"{\"data\":\"7\",\"version\":1}",)"
                           R"("Broken":"{oops"})";
const std::string LEGACY_GOOD = R"({"UserConsent":"{\"data\":\"legacy consent\",\"version\":1}",)"
                                R"("Minutes":"{\"data\":\"7\",\"version\":1}"})";

class MigrationTest : public ::testing::Test {
protected:
    // One app start: the consent handler registers, then the migration runs.
    void Boot() {
        // The manager lives only for this call, so whatever the tests inspect is copied into the
        // fixture before it goes.
        SaveGameManager manager;
        SaveTest::UseTestKeys(manager.secure);
        // Replaces one key of the test set, so it has to follow UseTestKeys.
        if (!_key1.empty()) manager.secure.key1 = _key1;
        manager.secure.SetPreferenceStore(_store.get());
        // The fixture owns the handler: it must outlive the manager's use of it, and the tests
        // read its counters after Boot returns.
        _consent = std::make_unique<FakeHandler>("UserConsent", std::string("fresh consent"));
        manager.RegisterSaveGameHandler(*_consent);
        CoreSaveUpgrade_4_0_0 upgrade;
        upgrade.saveGameManager = &manager;
        upgrade.HandleSaveGameMigration();
        _coreVersion = manager.GetCoreVersion();
        _minutes = manager.secure.GetObject<std::optional<SaveDataWrapper>>("Minutes", std::nullopt);
        _consentStored =
            manager.secure.GetObject<std::optional<SaveDataWrapper>>("UserConsent", std::nullopt);
        _entries = manager.secure.Data() ? manager.secure.Data()->size() : 0;
    }
    // Reopens the file as the next start would see it.
    void Restart() { _store = std::make_unique<PreferenceStore>(_dir.path() / "preferences.sqlite"); }

    // Declared before _store, whose initialiser needs the path, and therefore destroyed after it.
    SaveTest::TempDir _dir;
    SaveTest::LogRecorder _log;
    std::unique_ptr<PreferenceStore> _store =
        std::make_unique<PreferenceStore>(_dir.path() / "preferences.sqlite");
    std::unique_ptr<FakeHandler> _consent;
    // Differs from the expected 1 until Boot gets as far as reading the version.
    std::int32_t _coreVersion = -1;
    std::optional<SaveDataWrapper> _minutes;
    std::optional<SaveDataWrapper> _consentStored;
    std::size_t _entries = 0;
    std::string _key1;  // empty: the test key
};

TEST_F(MigrationTest, ALegacySaveMovesIntoTheSlotStorageOnce) {
    _store->SetString("_SaveKey_", LEGACY_GOOD);
    ASSERT_TRUE(_store->Flush());
    Boot();
    Restart();
    EXPECT_FALSE(_store->HasKey("_SaveKey_"));
    EXPECT_EQ(_coreVersion, 1);
    // Every converted entry survives: the consent handler, loaded from the empty storage before
    // the conversion, takes its converted record, so the save does not write a fresh one over it.
    EXPECT_EQ(_minutes, SaveDataWrapper(std::string("7"), 1));
    EXPECT_EQ(_consentStored->data, "legacy consent");
    EXPECT_EQ(_consent->created, 1);
    ASSERT_EQ(_consent->loaded.size(), 1U);
    EXPECT_EQ(_consent->loaded[0].data, "legacy consent");
    EXPECT_TRUE(_log.lines.empty());

    // A later start leaves a legacy entry alone, whoever wrote it.
    _store->SetString("_SaveKey_", LEGACY_GOOD);
    ASSERT_TRUE(_store->Flush());
    Boot();
    Restart();
    EXPECT_TRUE(_store->HasKey("_SaveKey_"));
    // The second Boot made a new handler, so this one load comes from the slot storage and is not
    // left over from the first start.
    ASSERT_EQ(_consent->loaded.size(), 1U);
    EXPECT_EQ(_consent->loaded[0].data, "legacy consent");
}

TEST_F(MigrationTest, AFreshInstallationWritesOneSaveDuringBoot) {
    Boot();
    Restart();
    EXPECT_EQ(_coreVersion, 1);
    // The save lands in slot 1 and the last-slot entry points at it; the key without a slot number
    // stays absent.
    EXPECT_EQ(_store->GetInt("_secured__LastSlot"), 1);
    EXPECT_TRUE(_store->HasKey("_secured__1"));
    EXPECT_FALSE(_store->HasKey("_secured_"));
    EXPECT_EQ(_entries, 2U);  // the consent record and "CoreVersion"
}

TEST_F(MigrationTest, WithoutAKeyTheLegacySaveStaysForALaterStart) {
    _store->SetString("_SaveKey_", LEGACY_GOOD);
    ASSERT_TRUE(_store->Flush());
    _key1 = "AAAA";
    ASSERT_NO_THROW(Boot());
    Restart();
    // Compared as a whole, because with nothing written to the slots this text is the only copy of
    // the save.
    EXPECT_EQ(_store->GetString("_SaveKey_"), LEGACY_GOOD);
    EXPECT_FALSE(_store->HasKey("_secured__1"));
    EXPECT_FALSE(_store->HasKey("_secured_"));
}

TEST_F(MigrationTest, UnreadableLegacyDataIsKeptAndTheBootGoesOn) {
    struct Case {
        std::string legacy;
        bool minutesConverted;
    };
    // Three kinds of damage: one bad entry among good ones, a text cut short, and valid JSON that
    // is not an object. Only the first still yields Minutes, yet each case keeps its legacy text,
    // reaches version 1 and logs one line.
    for (const Case& c : {Case{LEGACY, true}, Case{"{\"truncated\":", false}, Case{"[1,2,3]", false}}) {
        // Without this, the save stored by the previous case would make the migration leave the
        // new legacy text alone.
        _store->DeleteAll();
        _store->SetString("_SaveKey_", c.legacy);
        ASSERT_TRUE(_store->Flush());
        _log.lines.clear();
        ASSERT_NO_THROW(Boot());
        Restart();
        EXPECT_EQ(_store->GetString("_SaveKey_"), c.legacy);
        EXPECT_EQ(_coreVersion, 1);
        EXPECT_EQ(_minutes.has_value(), c.minutesConverted);
        EXPECT_EQ(_log.Count("is kept"), 1U);
    }
}

}  // namespace
