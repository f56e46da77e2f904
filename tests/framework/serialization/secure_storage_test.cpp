/*
 * Checks how SecureStorage keeps a dictionary of texts in a ring of slots inside a
 * PreferenceStore, and which slot it picks when loading. A save with the backup step writes the
 * slot after the one in use and points a separate cell at it; a load turns to another slot where
 * the pointer or its slot is unusable. The tests write slots with one storage, damage cells in the
 * store and load with another storage or with ReloadedValue. Unsaved changes are written on
 * destruction unless saveOnQuit is off, so tests switch it off where that would disturb them.
 */
#include "framework/serialization/secure_storage.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/codec/base64.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/system/preference_store.hpp"
#include "save_test_support.hpp"

namespace {

using Fennowcraft::SecureStorage;
using Platform::PreferenceStore;

class SecureStorageTest : public ::testing::Test {
protected:
    void SetUp() override { _store = std::make_unique<PreferenceStore>(File()); }

    std::filesystem::path File() const { return _dir.path() / "preferences.sqlite"; }

    // The storage is configured but not initialised, so a test can still change keys and flags
    // before Initialize uses them. It points to _store and may write to it from its destructor, so
    // it has to be destroyed before the fixture.
    std::unique_ptr<SecureStorage> MakeStorage(std::int32_t backupSlots = 1) {
        auto storage = std::make_unique<SecureStorage>();
        SaveTest::UseTestKeys(*storage);
        storage->backupSlots = backupSlots;
        storage->SetPreferenceStore(_store.get());
        return storage;
    }

    // What a fresh process would load from the file.
    std::string ReloadedValue(std::string_view key, std::int32_t backupSlots = 1) {
        // A second store on the same file sees only what the first one has written out, so a value
        // found here has reached the disk. backupSlots should match the writer's, because it
        // decides which slots exist for the reader.
        PreferenceStore reopened(File());
        SecureStorage storage;
        SaveTest::UseTestKeys(storage);
        storage.backupSlots = backupSlots;
        storage.saveOnQuit = false;
        storage.SetPreferenceStore(&reopened);
        storage.Initialize();
        return storage.GetString(key, "<missing>");
    }

    SaveTest::TempDir _dir;
    SaveTest::LogRecorder _log;
    std::unique_ptr<PreferenceStore> _store;
};

// With N backups there are N + 1 slots, and each save goes to (current + 1) mod (N + 1), where a
// store without a pointer counts as being at slot 0. Two backups give 1, 2, 0, 1. A negative count
// acts like 0, so the single slot is rewritten each time.
TEST_F(SecureStorageTest, SavesWalkTheSlotRingAndMoveThePointerAfterwards) {
    struct Case {
        std::int32_t backupSlots;
        std::vector<std::int32_t> slots;  // slot written by save 1, 2, ...
    };
    for (const Case& c :
         {Case{0, {0, 0, 0}}, Case{1, {1, 0, 1, 0}}, Case{2, {1, 2, 0, 1}}, Case{-3, {0, 0}}}) {
        _store->DeleteAll();
        auto storage = MakeStorage(c.backupSlots);
        storage->Initialize();
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            storage->SetInt("n", static_cast<std::int32_t>(i));
            ASSERT_TRUE(storage->Save(true));
            // Slot 0 uses the bare preference key and the others append their number, so slot 1 is
            // "_secured__1".
            const std::string key = SecureStorage::SlotKey("_secured_", c.slots[i]);
            EXPECT_EQ(_store->GetInt("_secured__LastSlot", -1), c.slots[i]) << c.backupSlots << " save " << i;
            EXPECT_TRUE(_store->HasKey(key));
            EXPECT_EQ(storage->PreferenceKey(), key);
            EXPECT_EQ(ReloadedValue("n", c.backupSlots), std::to_string(i));
        }
        // With a backup, the slot not pointed at holds the save before the last.
        if (c.backupSlots == 1) {
            SecureStorage::Dictionary previous =
                SecureStorage::DeserializeData(_store->GetString("_secured__1"), true, storage->Key())
                    .value_or(SecureStorage::Dictionary());
            // The four saves wrote 0, 1, 2 and 3 to slots 1, 0, 1 and 0, so slot 1 still holds 2.
            EXPECT_EQ(SaveTest::ValueOf(previous, "n"), "2");
        }
        // The values are saved already, and the next pass starts from an emptied store.
        storage->saveOnQuit = false;
    }
    EXPECT_FALSE(_store->HasKey("_secured__3"));
}

TEST_F(SecureStorageTest, SavesOnlyWhatChanged) {
    auto storage = MakeStorage();
    storage->Initialize();
    EXPECT_FALSE(storage->Save(true));  // nothing changed yet
    EXPECT_FALSE(_store->HasKey("_secured__1"));
    storage->SetString("a", "1");
    EXPECT_TRUE(storage->Save(true));
    // Save returns false when there is nothing to write, and the pointer stays put: a second write
    // would have moved it to 0.
    EXPECT_FALSE(storage->Save(true));
    EXPECT_EQ(_store->GetInt("_secured__LastSlot"), 1);

    // Without the backup step the current slot is rewritten in place.
    storage->SetString("a", "2");
    EXPECT_TRUE(storage->Save(false));
    EXPECT_EQ(_store->GetInt("_secured__LastSlot"), 1);
    // Slot 0 would be next in the ring, so its absence shows that no step was taken.
    EXPECT_FALSE(_store->HasKey("_secured_"));
    EXPECT_EQ(ReloadedValue("a"), "2");
}

TEST_F(SecureStorageTest, ClearSaveEmptiesTheCurrentSlotOnly) {
    auto storage = MakeStorage();
    storage->Initialize();
    storage->SetString("a", "first");
    ASSERT_TRUE(storage->Save(true));  // slot 1
    const std::string backup = _store->GetString("_secured__1");
    storage->SetString("a", "second");
    ASSERT_TRUE(storage->Save(true));  // slot 0
    // Slot 0 is current here. A cleared slot has to be told apart from a missing one: for a
    // missing one loading falls back to slot 1, and "first" would return.
    storage->ClearSave();
    EXPECT_FALSE(storage->HasChanged());
    EXPECT_EQ(storage->Data()->size(), 0U);
    // Makes sure that the cleared slot is in the file, where ReloadedValue looks for it.
    ASSERT_TRUE(_store->Flush());
    // A cleared save stays cleared: the backup does not come back.
    EXPECT_EQ(ReloadedValue("a"), "<missing>");
    storage->Load();
    EXPECT_EQ(storage->Data()->size(), 0U);
    EXPECT_EQ(_store->GetString("_secured__1"), backup);
    EXPECT_TRUE(_log.lines.empty());  // a cleared slot is not an error
}

TEST_F(SecureStorageTest, GetIntReadsOnlyDecimal32BitIntegers) {
    auto storage = MakeStorage();
    storage->Initialize();
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // Blanks around the number and a plus sign are accepted. 2147483648 is one above the 32-bit
    // maximum and gives the default, as do trailing letters, hex and fractions: a value is neither
    // clamped nor read in part.
    for (const Case& c : {Case{"42", 42}, Case{"-7", -7}, Case{" +5 ", 5}, Case{"2147483648", 99},
                          Case{"4x", 99}, Case{"", 99}, Case{"0x10", 99}, Case{"1.5", 99}}) {
        storage->SetString("k", c.text);
        EXPECT_EQ(storage->GetInt("k", 99), c.expected) << c.text;
    }
    EXPECT_EQ(storage->GetInt("absent", 3), 3);
    EXPECT_EQ(storage->GetString("absent", "d"), "d");
    storage->saveOnQuit = false;
}

TEST_F(SecureStorageTest, PlainSettingsStoreTheBase64OfThePlainXml) {
    auto storage = MakeStorage();
    // Both flags must be off for the slot to be readable here, since compression and encryption
    // would each hide the XML.
    storage->compressed = false;
    storage->encrypted = false;
    storage->Initialize();
    storage->SetString("a", "b");
    ASSERT_TRUE(storage->Save(true));
    const Platform::Bytes xml = Platform::Base64::Decode(_store->GetString("_secured__1"));
    // The XML starts with the UTF-8 byte order mark and is indented with tabs. Besides "a" it
    // holds SaveGeneration, which the storage adds by itself and which is 1 after the first save.
    // Changing this text changes the stored format.
    EXPECT_EQ(
        std::string(Platform::AsText(xml)),
        "\xEF\xBB\xBF<dictionary>\n\t<item>\n\t\t<key>\n\t\t\t<string>a</string>\n\t\t</key>\n\t\t<value>\n"
        "\t\t\t<string>b</string>\n\t\t</value>\n\t</item>\n\t<item>\n\t\t<key>\n"
        "\t\t\t<string>SaveGeneration</string>\n\t\t</key>\n\t\t<value>\n\t\t\t<string>1</string>\n"
        "\t\t</value>\n\t</item>\n</dictionary>");
    // The storage's own entry is hidden from the normal lookup, so the default comes back although
    // the slot holds a value.
    EXPECT_EQ(storage->GetString("SaveGeneration", "<hidden>"), "<hidden>");
}

// Key material that gives no key is a configuration fault: nothing is read, and nothing is ever
// written, least of all in the clear, so that the stored saves wait for the mended key.
TEST_F(SecureStorageTest, KeyMaterialThatGivesNoKeyIsAConfigurationErrorAndWritesNothing) {
    {
        // Leaves "1" in slot 1 and "2" in slot 0 with the pointer at 0, the state that each case
        // below has to leave unchanged.
        auto writer = MakeStorage();
        writer->Initialize();
        for (const char* n : {"1", "2"}) {
            writer->SetString("n", n);
            ASSERT_TRUE(writer->Save(true));
        }
    }
    const std::string slot0 = _store->GetString("_secured_");
    const std::string slot1 = _store->GetString("_secured__1");
    struct Case {
        std::string key1;
        std::string key2;
        std::string message;
    };
    // The cases cover a blank or empty part, a key1 that is no Base64, Base64 whose bytes do not
    // unmix, and a good key1 with the wrong mixing word.
    const Case cases[] = {
        {"   ", SaveTest::KEY2, std::string(SecureStorage::MISSING_KEY_MESSAGE)},
        {SaveTest::Key1(), "", std::string(SecureStorage::MISSING_KEY_MESSAGE)},
        {"not*base64", SaveTest::KEY2, "is not valid Base64"},
        {"AAAA", SaveTest::KEY2, "does not unmix with key2"},
        {Platform::Base64::Encode(Platform::AsBytes("no separator here")), SaveTest::KEY2, "does not unmix"},
        {SaveTest::Key1(), "WrongWords", "does not unmix"},
    };
    for (const Case& c : cases) {
        _log.lines.clear();
        {
            auto storage = MakeStorage();
            storage->key1 = c.key1;
            storage->key2 = c.key2;
            try {
                // Initialize raises, yet afterwards the storage counts as initialised with empty
                // data, and KeyError keeps the message. A caller that catches the exception can
                // therefore go on working, only without saving.
                storage->Initialize();
                ADD_FAILURE() << c.key1 << " / " << c.key2 << " must raise";
            } catch (const Fennowcraft::ConfigurationError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
            EXPECT_NE(storage->KeyError().find(c.message), std::string::npos);
            ASSERT_TRUE(storage->IsInitialized());
            EXPECT_EQ(storage->Data()->size(), 0U);
            storage->SetString("n", "3");
            EXPECT_FALSE(storage->Save(true));
            storage->ClearSave();
            // Set again after ClearSave so that a change is pending when the destructor runs;
            // otherwise the save on quit would have nothing to refuse.
            storage->SetString("n", "4");
        }  // and saving on quit writes nothing either
        EXPECT_EQ(_store->GetString("_secured_"), slot0) << c.key1;
        EXPECT_EQ(_store->GetString("_secured__1"), slot1) << c.key1;
        EXPECT_EQ(_store->GetInt("_secured__LastSlot", -1), 0);
        EXPECT_FALSE(_store->HasPendingChanges());
        EXPECT_EQ(_log.Count("No save slot"), 0U);  // the slots were not read as damaged
    }
    // Read with the proper keys, the newest save is still there.
    EXPECT_EQ(ReloadedValue("n"), "2");
    // Encryption off: no key material needed at all.
    auto plain = MakeStorage();
    plain->encrypted = false;
    plain->key1.clear();
    plain->key2.clear();
    EXPECT_NO_THROW(plain->Initialize());
    plain->saveOnQuit = false;
}

TEST_F(SecureStorageTest, ADamagedCurrentSlotFallsBackToTheNewestReadableBackup) {
    struct Case {
        std::int32_t backupSlots;
        int saves;
        std::vector<std::int32_t> damaged;  // slots overwritten with junk afterwards
        std::string loaded;                 // value of "n" after loading, or "<missing>"
        std::int32_t nextSlot;
    };
    // Four saves with two backups put 0, 1, 2 and 3 into slots 1, 2, 0 and 1, so slot 1 ends with
    // 3, slot 0 with 2 and slot 2 with 1. Damaging slots 1 and 0 leaves "1" in slot 2, and the
    // next write goes to (2 + 1) mod 3 = 0.
    const Case cases[] = {
        {1, 3, {1}, "1", 1},  // current slot 1 damaged: the save before (slot 0) loads; next write goes to 1
        {2, 4, {1}, "2", 1},  // ring of 3, current 1 (save 3) damaged: slot 0 (save 2) loads
        {2, 4, {1, 0}, "1", 0},          // both newest damaged: slot 2 (save 1)
        {1, 2, {0, 1}, "<missing>", 1},  // nothing readable: empty
        {0, 2, {0}, "<missing>", 0},
    };
    for (const Case& c : cases) {
        _store->DeleteAll();
        {
            auto writer = MakeStorage(c.backupSlots);
            writer->Initialize();
            for (int i = 0; i < c.saves; ++i) {
                writer->SetInt("n", i);
                ASSERT_TRUE(writer->Save(true));
            }
        }
        for (const std::int32_t slot : c.damaged) {
            _store->SetString(SecureStorage::SlotKey("_secured_", slot), "R2FyYmFnZQ==");
        }
        // Drops what was logged before, so that the count below belongs to the reader alone.
        _log.lines.clear();
        auto reader = MakeStorage(c.backupSlots);
        reader->Initialize();
        EXPECT_EQ(reader->GetString("n", "<missing>"), c.loaded) << c.backupSlots << "/" << c.saves;
        // The next slot follows from the slot that was loaded, not from the pointer. In the first
        // case the pointer reads 1, which would lead to slot 0, the only good save.
        EXPECT_EQ(reader->NextSlot(), c.nextSlot) << c.backupSlots << "/" << c.saves;
        // One error stands for the whole load, whether one slot was damaged or two.
        EXPECT_EQ(_log.lines.size(), 1U);
        reader->saveOnQuit = false;
    }
}

// Whatever is wrong with the pointer or the current slot, the newest readable slot loads, one
// error says what was wrong, and the next save leaves that slot alone.
TEST_F(SecureStorageTest, AnUnusablePointerOrCurrentSlotLoadsTheNewestReadableSlot) {
    using Damage = std::function<void(PreferenceStore&, const std::string&)>;
    struct Case {
        const char* name;
        bool pointer;  // the pointer cell is damaged, else the current slot's cell
        Damage damage;
        std::size_t errors;
    };
    // Each case damages one cell. A damaged pointer loses nothing, because the generations in the
    // slots still show which save is newest; a damaged current slot loses one save. A pointer that
    // is absent is not an error, unlike one that holds a wrong value.
    const Case cases[] = {
        {"pointer 5", true, [](PreferenceStore& s, const std::string& k) { s.SetInt(k, 5); }, 1},
        {"pointer -1", true, [](PreferenceStore& s, const std::string& k) { s.SetInt(k, -1); }, 1},
        {"pointer 2147483647", true,
         [](PreferenceStore& s, const std::string& k) { s.SetInt(k, 2147483647); }, 1},
        {"pointer text", true, [](PreferenceStore& s, const std::string& k) { s.SetString(k, "x"); }, 1},
        {"pointer empty text (NULL)", true,
         [](PreferenceStore& s, const std::string& k) { s.SetString(k, ""); }, 1},
        {"pointer missing", true, [](PreferenceStore& s, const std::string& k) { s.DeleteKey(k); }, 0},
        {"slot missing", false, [](PreferenceStore& s, const std::string& k) { s.DeleteKey(k); }, 1},
        {"slot empty text (NULL)", false,
         [](PreferenceStore& s, const std::string& k) { s.SetString(k, ""); }, 1},
        {"slot holds an integer", false, [](PreferenceStore& s, const std::string& k) { s.SetInt(k, 7); }, 1},
        {"slot not Base64", false,
         [](PreferenceStore& s, const std::string& k) { s.SetString(k, "not a save"); }, 1},
        {"slot undecodable", false,
         [](PreferenceStore& s, const std::string& k) { s.SetString(k, "R2FyYmFnZQ=="); }, 1},
    };
    // Both runs are needed. A bad pointer that is simply taken as 0 would find the newest save by
    // chance when it lies in slot 0, so only the run with slot 1 shows that the generation
    // decides.
    for (const int saves : {2, 3}) {  // the newest save in slot 0, then in slot 1
        const std::int32_t newestSlot = saves % 2 == 0 ? 0 : 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", newest save in slot " + std::to_string(newestSlot));
            _store->DeleteAll();
            {
                auto writer = MakeStorage();
                writer->Initialize();
                for (int n = 1; n <= saves; ++n) {
                    writer->SetInt("n", n);
                    ASSERT_TRUE(writer->Save(true));
                }
            }
            ASSERT_EQ(_store->GetInt("_secured__LastSlot", -1), newestSlot);
            // With two slots, 1 - newestSlot is the other one, which holds the save before.
            const std::int32_t loadedSlot = c.pointer ? newestSlot : 1 - newestSlot;
            const std::string loadedKey = SecureStorage::SlotKey("_secured_", loadedSlot);
            const std::string survivor = _store->GetString(loadedKey);
            // The pointer cases damage the pointer cell, and the others the cell of the newest
            // slot, so c.damage gets the matching key.
            c.damage(*_store, c.pointer ? std::string("_secured__LastSlot")
                                        : SecureStorage::SlotKey("_secured_", newestSlot));
            _log.lines.clear();

            auto reader = MakeStorage();
            reader->Initialize();
            EXPECT_EQ(reader->GetString("n", "<missing>"), std::to_string(c.pointer ? saves : saves - 1));
            EXPECT_EQ(reader->PreferenceKey(), loadedKey);
            EXPECT_EQ(_log.lines.size(), c.errors) << _log.Text();
            // Without a change Save would write nothing. With two slots the new save must land in
            // the one that was not loaded.
            reader->SetString("n", "next");
            ASSERT_TRUE(reader->Save(true));
            EXPECT_EQ(_store->GetString(loadedKey), survivor) << "the save loaded was overwritten";
            EXPECT_EQ(ReloadedValue("n"), "next");
            reader->saveOnQuit = false;
        }
    }
}

// Slots written before saves carried a generation tie: the slot nearest at or before the pointer
// wins, and a pointer that names no slot breaks the tie as 0 would.
TEST_F(SecureStorageTest, SlotsWithoutAGenerationAreOrderedByThePointer) {
    auto keys = MakeStorage();
    // Only the key is wanted from this storage, so LoadKeys is called without Initialize.
    keys->LoadKeys();
    keys->saveOnQuit = false;
    // Builds a slot by hand with the key the reader will use, but without the SaveGeneration entry
    // that Save adds.
    const auto legacySlot = [&keys](const std::string& value) {
        SecureStorage::Dictionary map;
        map.Set("n", value);
        return Fennowcraft::SerializationUtility::SerializeToBase64(map, true, keys->Key());
    };
    struct Case {
        std::int32_t backupSlots;
        std::function<void(PreferenceStore&)> pointer;
        std::vector<std::int32_t> damaged;
        std::string loaded;
    };
    const auto pointTo = [](std::int32_t slot) {
        // slot is captured by value because the returned function outlives this call.
        return [slot](PreferenceStore& s) { s.SetInt("_secured__LastSlot", slot); };
    };
    // The search runs from the pointer downwards and wraps round. With three slots and the pointer
    // at 2, slot 1 is next when 2 is damaged; with the pointer at 0 it is slot 2. The pointers "x"
    // and 7 name no slot and count as 0.
    const Case cases[] = {
        {1, pointTo(1), {}, "slot 1"},
        {1, pointTo(0), {}, "slot 0"},
        {1, [](PreferenceStore& s) { s.SetString("_secured__LastSlot", "x"); }, {}, "slot 0"},
        {1, pointTo(7), {}, "slot 0"},
        {1, pointTo(0), {0}, "slot 1"},
        {2, pointTo(2), {2}, "slot 1"},
        {2, pointTo(0), {0}, "slot 2"},
    };
    for (const Case& c : cases) {
        _store->DeleteAll();
        for (std::int32_t slot = 0; slot <= c.backupSlots; ++slot) {
            // The value names its own slot, so the loaded text tells which slot was chosen.
            const std::string value = "slot " + std::to_string(slot);
            _store->SetString(SecureStorage::SlotKey("_secured_", slot), legacySlot(value));
        }
        for (const std::int32_t slot : c.damaged) {
            _store->SetString(SecureStorage::SlotKey("_secured_", slot), "R2FyYmFnZQ==");
        }
        c.pointer(*_store);
        auto reader = MakeStorage(c.backupSlots);
        reader->Initialize();
        EXPECT_EQ(reader->GetString("n", "<missing>"), c.loaded) << c.backupSlots << " " << c.loaded;
        reader->saveOnQuit = false;
    }
}

// A device that never saved starts empty without a word, whatever the pointer holds.
TEST_F(SecureStorageTest, AFreshDeviceStartsEmptySilently) {
    for (const bool withPointer : {false, true}) {
        _store->DeleteAll();
        // The same pointer text is an error once slots exist. With no slot at all there is no save
        // to miss, so the load reports NoSlot and logs nothing.
        if (withPointer) _store->SetString("_secured__LastSlot", "x");
        auto reader = MakeStorage();
        reader->Initialize();
        EXPECT_EQ(reader->Data()->size(), 0U);
        EXPECT_EQ(reader->LastLoad(), SecureStorage::LoadOutcome::NoSlot);
        EXPECT_TRUE(_log.lines.empty()) << _log.Text();
        reader->saveOnQuit = false;
    }
}

TEST_F(SecureStorageTest, AfterAFallbackTheGoodBackupSurvivesTheNextSave) {
    {
        auto writer = MakeStorage();
        writer->Initialize();
        writer->SetInt("n", 1);
        ASSERT_TRUE(writer->Save(true));  // slot 1
        writer->SetInt("n", 2);
        ASSERT_TRUE(writer->Save(true));  // slot 0
    }
    // The good save is now in slot 1 while the pointer reads 0. Stepping on from the pointer would
    // overwrite slot 1; stepping on from the loaded slot leads to 0, so the new save replaces the
    // damaged text and the backup stays.
    _store->SetString("_secured_", "R2FyYmFnZQ==");  // current slot damaged
    auto storage = MakeStorage();
    storage->Initialize();
    ASSERT_EQ(storage->GetInt("n", 0), 1);
    const std::string backup = _store->GetString("_secured__1");
    storage->SetInt("n", 3);
    ASSERT_TRUE(storage->Save(true));
    EXPECT_EQ(_store->GetInt("_secured__LastSlot"), 0);  // the damaged slot was rewritten
    EXPECT_EQ(_store->GetString("_secured__1"), backup);
    EXPECT_EQ(ReloadedValue("n"), "3");
}

TEST_F(SecureStorageTest, AFailedWriteReportsFailureAndTheNextSaveRetries) {
    auto storage = MakeStorage();
    storage->Initialize();
    storage->SetInt("n", 1);
    ASSERT_TRUE(storage->Save(true));

    // The same file opened read-only: every flush fails.
    PreferenceStore readOnly(File(), PreferenceStore::Mode::ReadOnly);
    storage->SetPreferenceStore(&readOnly);
    storage->SetInt("n", 2);
    EXPECT_FALSE(storage->Save(true));
    // The change stays pending after the failed write, which is why the later Save writes 2
    // without another SetInt.
    EXPECT_TRUE(storage->HasChanged());
    EXPECT_EQ(_log.Count("could not be written"), 1U);
    EXPECT_EQ(ReloadedValue("n"), "1");

    // Needed for the retry, and also because readOnly is destroyed before storage, which must not
    // be left pointing to it.
    storage->SetPreferenceStore(_store.get());
    EXPECT_TRUE(storage->Save(true));
    EXPECT_EQ(ReloadedValue("n"), "2");
}

TEST_F(SecureStorageTest, ASerializationFailureSkipsTheSaveAndKeepsTheLastSlot) {
    auto storage = MakeStorage();
    storage->Initialize();
    storage->SetInt("n", 1);
    ASSERT_TRUE(storage->Save(true));
    const std::string before = _store->GetString("_secured__1");
    // Texts XML cannot hold: a NUL, or another control character.
    const std::string bad[] = {std::string("\0", 1), std::string("\x01")};
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        storage->SetString("bad", bad[i]);
        EXPECT_FALSE(storage->Save(true));
        // The log is not cleared between the passes, so the count grows by one with each.
        EXPECT_EQ(_log.Count("Save skipped due to previous error"), i + 1);
        EXPECT_EQ(_store->GetString("_secured__1"), before);
        EXPECT_EQ(_store->GetInt("_secured__LastSlot"), 1);
    }
    // The unsavable text is still pending, and destruction would try to write it once more.
    storage->saveOnQuit = false;
}

TEST_F(SecureStorageTest, DestructionSavesPendingChangesWhenAsked) {
    {
        auto storage = MakeStorage();
        storage->Initialize();
        // Not saved explicitly: the write comes from the destructor at the end of the block, with
        // saveOnQuit left at its default.
        storage->SetInt("n", 5);
    }
    EXPECT_EQ(ReloadedValue("n"), "5");
    {
        auto storage = MakeStorage();
        storage->saveOnQuit = false;
        storage->Initialize();
        // This 6 is dropped with the storage, so the file keeps the 5 from the first block.
        storage->SetInt("n", 6);
    }
    EXPECT_EQ(ReloadedValue("n"), "5");
}

}  // namespace
