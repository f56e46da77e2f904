/*
 * Checks the move of an old save, one JSON string under its own preference key, into the encrypted
 * slot storage. Each test prepares the preference file, runs Boot as one app start and then calls
 * Restart, so the checks see what reached the file and not what was still in memory. Boot copies
 * its findings into the fixture because its manager is gone when it returns. The old entry may
 * disappear only after a complete conversion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/serialization/core_save_upgrade_4_0_0.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "platform/system/preference_store.hpp"
#include "save_test_support.hpp"

namespace {

using Fennowcraft::CoreSaveUpgrade_4_0_0;
using Fennowcraft::SaveDataWrapper;
using Fennowcraft::SaveGameManager;
using Platform::PreferenceStore;
using SaveTest::FakeHandler;

// The outer document is valid, but the text of "Broken" is not JSON, so two of the three entries
// can be converted.
const std::string LEGACY = R"({"UserConsent":"{\"data\":\"legacy consent\",\"version\":1}",)"
                           R"("Minutes":"{\"data\":\"7\",\"version\":1}",)"
                           R"("Broken":"{oops"})";
const std::string LEGACY_GOOD = R"({"UserConsent":"{\"data\":\"legacy consent\",\"version\":1}",)"
                                R"("Minutes":"{\"data\":\"7\",\"version\":1}"})";

class MigrationTest : public ::testing::Test {
protected:
    // One app start: the consent handler registers, then the migration runs.
    void Boot() {
        SaveGameManager manager;
        SaveTest::UseTestKeys(manager.secure);
        // Replaces the key that UseTestKeys has just set, so it has to come after that call.
        if (!key1_.empty()) manager.secure.key1 = key1_;
        manager.secure.SetPreferenceStore(store_.get());
        // Each boot gets a new handler, so its created and loaded records cover that boot alone.
        consent_ = std::make_unique<FakeHandler>("UserConsent", std::string("fresh consent"));
        manager.RegisterSaveGameHandler(*consent_);
        CoreSaveUpgrade_4_0_0 upgrade;
        upgrade.OnInitialize(manager);
        coreVersion_ = manager.GetCoreVersion();
        // The default of none separates an entry that is not stored from one that is.
        minutes_ = manager.secure.GetObject<std::optional<SaveDataWrapper>>("Minutes", std::nullopt);
        consentStored_ =
            manager.secure.GetObject<std::optional<SaveDataWrapper>>("UserConsent", std::nullopt);
        entries_ = manager.secure.Data() ? manager.secure.Data()->size() : 0;
    }
    // Reopens the file as the next start would see it.
    void Restart() { store_ = std::make_unique<PreferenceStore>(dir_.path() / "preferences.sqlite"); }

    // The directory is declared before the store because the store's initializer uses its path;
    // destruction runs the other way, so the store goes first.
    SaveTest::TempDir dir_;
    SaveTest::LogRecorder log_;
    std::unique_ptr<PreferenceStore> store_ =
        std::make_unique<PreferenceStore>(dir_.path() / "preferences.sqlite");
    std::unique_ptr<FakeHandler> consent_;
    // A value that no boot is expected to leave, so a boot that did not get this far shows up.
    std::int32_t coreVersion_ = -1;
    std::optional<SaveDataWrapper> minutes_;
    std::optional<SaveDataWrapper> consentStored_;
    std::size_t entries_ = 0;
    std::string key1_;  // empty: the test key
};

TEST_F(MigrationTest, ALegacySaveMovesIntoTheSlotStorageOnce) {
    store_->SetString("_SaveKey_", LEGACY_GOOD);
    ASSERT_TRUE(store_->Flush());
    Boot();
    Restart();
    EXPECT_FALSE(store_->HasKey("_SaveKey_"));
    EXPECT_EQ(coreVersion_, 1);
    // Every converted entry survives: the consent handler, loaded from the empty storage before
    // the conversion, takes its converted record, so the save does not write a fresh one over it.
    EXPECT_EQ(minutes_, SaveDataWrapper(std::string("7"), 1));
    EXPECT_EQ(consentStored_->data, "legacy consent");
    // The handler made one fresh record when the storage was still empty, then loaded the
    // converted one in its place.
    EXPECT_EQ(consent_->created, 1);
    ASSERT_EQ(consent_->loaded.size(), 1U);
    EXPECT_EQ(consent_->loaded[0].data, "legacy consent");
    EXPECT_TRUE(log_.lines.empty());

    // A later start leaves a legacy entry alone, whoever wrote it.
    store_->SetString("_SaveKey_", LEGACY_GOOD);
    ASSERT_TRUE(store_->Flush());
    Boot();
    Restart();
    EXPECT_TRUE(store_->HasKey("_SaveKey_"));
    // This record comes from the slots written by the first boot, since the old entry was not
    // touched again.
    ASSERT_EQ(consent_->loaded.size(), 1U);
    EXPECT_EQ(consent_->loaded[0].data, "legacy consent");
}

TEST_F(MigrationTest, AFreshInstallationWritesOneSaveDuringBoot) {
    Boot();
    Restart();
    EXPECT_EQ(coreVersion_, 1);
    // The slot number shows that a single save was made: the first one goes to slot 1.
    EXPECT_EQ(store_->GetInt("_secured__LastSlot"), 1);
    EXPECT_TRUE(store_->HasKey("_secured__1"));
    EXPECT_FALSE(store_->HasKey("_secured_"));
    EXPECT_EQ(entries_, 2U);  // the consent record and "CoreVersion"
}

TEST_F(MigrationTest, WithoutAKeyTheLegacySaveStaysForALaterStart) {
    store_->SetString("_SaveKey_", LEGACY_GOOD);
    ASSERT_TRUE(store_->Flush());
    key1_ = "AAAA";
    ASSERT_NO_THROW(Boot());
    Restart();
    // No slot could be written, so the old entry is the only copy of the data and must stay
    // unchanged.
    EXPECT_EQ(store_->GetString("_SaveKey_"), LEGACY_GOOD);
    EXPECT_FALSE(store_->HasKey("_secured__1"));
    EXPECT_FALSE(store_->HasKey("_secured_"));
}

TEST_F(MigrationTest, UnreadableLegacyDataIsKeptAndTheBootGoesOn) {
    struct Case {
        std::string legacy;
        bool minutesConverted;
    };
    for (const Case& c : {Case{LEGACY, true}, Case{"{\"truncated\":", false}, Case{"[1,2,3]", false}}) {
        // Also removes the core version stored by the case before; with it in place the migration
        // would leave the old entry alone.
        store_->DeleteAll();
        store_->SetString("_SaveKey_", c.legacy);
        ASSERT_TRUE(store_->Flush());
        log_.lines.clear();
        ASSERT_NO_THROW(Boot());
        Restart();
        // Even when two of three entries were converted, the whole text stays, so the part that
        // failed is not lost.
        EXPECT_EQ(store_->GetString("_SaveKey_"), c.legacy);
        // The version advances although the old data was not fully readable, so the boot is
        // complete.
        EXPECT_EQ(coreVersion_, 1);
        EXPECT_EQ(minutes_.has_value(), c.minutesConverted);
        EXPECT_EQ(log_.Count("is kept"), 1U);
    }
}

}  // namespace
