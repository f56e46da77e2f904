/*
 * Runs the command-line save tools (dump, export, import and keygen) in-process against a
 * temporary data folder and checks their text, exit codes and effect on the stored saves. The
 * fixture writes a settings file and produces saves with a real SaveGameManager, so the commands
 * read what that manager stored. They find both through the paths that Options builds, and each
 * run comes back as captured text and a code. The last two tests leave the commands aside and load
 * settings JSON straight into a manager, once from the project's asset and then from faulty texts.
 */
#include "app/save_commands.hpp"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/serialization/save_game_manager.hpp"
#include "framework/serialization/settings_json.hpp"
#include "platform/system/preference_store.hpp"
#include "save_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using Fennowcraft::SaveGameManager;
using Platform::PreferenceStore;

struct Result {
    int code = 0;
    std::string out;
    std::string err;
};

// The false passed to parse says that the string holds no program name, so arguments starts with
// the subcommand. A nonzero code comes only from the catch block: a failing command has to surface
// as a CLI::ParseError, which app.exit prints to the captured streams and turns into the exit
// code.
Result RunTool(const std::string& arguments) {
    CLI::App app{"tools"};
    std::ostringstream out;
    std::ostringstream err;
    AddSaveCommands(app, out, err);
    Result result;
    try {
        app.parse(arguments, false);
    } catch (const CLI::ParseError& e) {
        result.code = app.exit(e, out, err);
    }
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Reads the bytes unchanged, so that two calls can be compared to show that a file was not
// touched. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SaveCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(_data);
        WriteSettings(SaveTest::Key1(), SaveTest::KEY2);
    }

    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // a command opens them. Each call replaces the former file. The keys go into the JSON without
    // escaping, so they must hold no quote or backslash.
    void WriteSettings(const std::string& key1, const std::string& key2) {
        std::ofstream(_settings) << R"({"save":{"secure":{"key1":")" << key1 << R"(","key2":")" << key2
                                 << R"("},"autoSaveInterval":120},"services":[]})";
    }

    // Saves one consent record the way the game does.
    void SaveGame(const std::string& record) {
        // Declared before the manager so that it is destroyed after it, because the manager's
        // storage points to it.
        PreferenceStore store(_data / PreferenceStore::FILE_NAME);
        SaveGameManager manager;
        SaveTest::UseTestKeys(manager.secure);
        manager.secure.SetPreferenceStore(&store);
        SaveTest::FakeHandler consent("UserConsent", record);
        manager.RegisterSaveGameHandler(consent);
        // FakeHandler takes over the data of a wrapper it is given, so if _data already holds a
        // UserConsent record, that one is saved again and the argument is lost.
        manager.CreateOrLoadSaveData(false);
        ASSERT_TRUE(manager.SaveGame());
    }

    // Reads the members at the time of the call, so a test switches to another folder by assigning
    // _data. The settings path comes last, which lets a test append a suffix to it.
    std::string Options() const {
        return " --data-dir " + _data.string() + " --settings " + _settings.string();
    }

    // Must stay ahead of _data and _settings, whose initialisers build on its path.
    SaveTest::TempDir _dir;
    SaveTest::LogRecorder _log;
    fs::path _data = _dir.path() / "data";
    fs::path _settings = _dir.path() / "Core.json";
};

TEST_F(SaveCommandsTest, DumpPrintsEveryEntryDecodedAndChangesNothing) {
    EXPECT_EQ(RunTool("save dump" + Options()).out, "No save stored in " + _data.string() + "\n");
    SaveGame(R"({"GdprAccepted":1})");
    const std::string before = ReadFile(_data / PreferenceStore::FILE_NAME);
    const Result result = RunTool("save dump" + Options());
    EXPECT_EQ(result.code, 0) << result.err;
    // A first save goes to slot 1, because a store without a pointer counts as being at slot 0.
    // The count of 2 leaves out the SaveGeneration value that the storage keeps in the slot for
    // itself.
    EXPECT_EQ(result.out,
              "Slot \"_secured__1\" (slot 1 of 2), 2 entries\n"
              "UserConsent: version 1, data \"{\\\"GdprAccepted\\\":1}\"\n"
              "CoreVersion = \"1\"\n");
    EXPECT_EQ(ReadFile(_data / PreferenceStore::FILE_NAME), before);
    EXPECT_FALSE(fs::exists(_data / "preferences.sqlite-wal"));
}

TEST_F(SaveCommandsTest, ExportedTextImportsIntoAnotherDevice) {
    SaveGame("answers");
    const Result exported = RunTool("save export" + Options());
    ASSERT_EQ(exported.code, 0) << exported.err;
    std::ofstream(_dir.path() / "export.txt") << exported.out;

    // The other device is just another data folder. The settings, and with them the keys, stay the
    // same, which the import needs to decode the text.
    const fs::path original = _data;
    _data = _dir.path() / "other-device";
    fs::create_directories(_data);
    const Result imported = RunTool("save import " + (_dir.path() / "export.txt").string() + Options());
    ASSERT_EQ(imported.code, 0) << imported.err;
    const std::string dumpHere = RunTool("save dump" + Options()).out;
    _data = original;
    const std::string dumpThere = RunTool("save dump" + Options()).out;
    EXPECT_NE(dumpHere.find("UserConsent: version 1, data \"answers\""), std::string::npos) << dumpHere;
    // The heading describes the slot and not the records, so the comparison starts at the first
    // line break.
    EXPECT_EQ(dumpHere.substr(dumpHere.find('\n')), dumpThere.substr(dumpThere.find('\n')));
}

TEST_F(SaveCommandsTest, ExportPrintsTheStoredSlotAndChangesNothing) {
    SaveGame("answers");
    const std::string before = ReadFile(_data / PreferenceStore::FILE_NAME);
    const Result exported = RunTool("save export" + Options());
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(ReadFile(_data / PreferenceStore::FILE_NAME), before);
    EXPECT_EQ(exported.out,
              PreferenceStore(_data / PreferenceStore::FILE_NAME).GetString("_secured__1") + "\n");
}

TEST_F(SaveCommandsTest, ImportKeepsThePreviousSaveAsTheBackup) {
    SaveGame("theirs");
    const Result exported = RunTool("save export" + Options());
    ASSERT_EQ(exported.code, 0) << exported.err;
    std::ofstream(_dir.path() / "export.txt") << exported.out;
    // Without this the next SaveGame would load "theirs" into its handler and save that again
    // instead of "mine".
    fs::remove(_data / PreferenceStore::FILE_NAME);
    SaveGame("mine");
    SaveGame("mine");  // now in both slots, the newest in slot 0

    // The two saves went to slots 1 and 0, so the import is due for slot 1 and has to leave slot 0
    // alone. Afterwards the pointer reads 1, and "_secured_", the key of slot 0, still holds
    // "mine".
    const Result imported = RunTool("save import " + (_dir.path() / "export.txt").string() + Options());
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(RunTool("save dump" + Options()).out.find("data \"theirs\""), std::string::npos);
    PreferenceStore store(_data / PreferenceStore::FILE_NAME);
    EXPECT_EQ(store.GetInt("_secured__LastSlot"), 1);
    Fennowcraft::SecureStorage keys;
    SaveTest::UseTestKeys(keys);
    keys.saveOnQuit = false;
    keys.LoadKeys();
    const auto backup =
        Fennowcraft::SecureStorage::DeserializeData(store.GetString("_secured_"), true, keys.Key());
    ASSERT_TRUE(backup.has_value()) << "the save before the import is gone";
    // Decoding the slot gives a map of texts. The value of a record is Base64 again, holding its
    // wrapper, so it takes a second decode, this time without a key.
    const auto consent =
        Fennowcraft::SerializationUtility::DeserializeFromBase64<std::optional<Fennowcraft::SaveDataWrapper>>(
            SaveTest::ValueOf(*backup, "UserConsent"), std::nullopt, false, nullptr);
    ASSERT_TRUE(consent.has_value());
    EXPECT_EQ(consent->data, "mine");
}

TEST_F(SaveCommandsTest, FailuresAreClearErrorsAndLeaveTheSaveAlone) {
    SaveGame("answers");
    std::ofstream(_dir.path() / "garbage.txt") << "this is not an exported save";
    const std::string slotBefore =
        PreferenceStore(_data / PreferenceStore::FILE_NAME).GetString("_secured__1");

    struct Case {
        std::string arguments;
        std::string error;
        int code;  // a runtime failure is 1, a bad data file 2
    };
    // The suffix in the last case lands on the settings path, because Options ends with it, and so
    // names a file Core.json.missing that does not exist.
    const Case cases[] = {
        {"save dump --data-dir " + (_dir.path() / "absent").string(), "the data directory does not exist", 1},
        {"save import " + (_dir.path() / "garbage.txt").string() + Options(),
         "is not a save this game can read", 1},
        {"save import " + (_dir.path() / "missing.txt").string() + Options(), "cannot read", 1},
        {"save dump" + Options() + ".missing", "bad settings", 2},
    };
    for (const Case& c : cases) {
        const Result result = RunTool(c.arguments);
        EXPECT_EQ(result.code, c.code) << c.arguments;
        // A search from position 0 backwards can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(result.err.rfind("error: ", 0), 0U) << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }

    // From here on the settings change and the save stays. The last key material unmixes properly
    // but belongs to another key, so it passes the key check and fails only when the slot is
    // decoded, hence the different message.
    WriteSettings("not base64!", SaveTest::KEY2);
    EXPECT_NE(RunTool("save dump" + Options())
                  .err.find("error: bad key: The save key material (key1) is not valid Base64"),
              std::string::npos);
    WriteSettings(SaveTest::Key1(), "WrongWords");
    EXPECT_NE(RunTool("save export" + Options()).err.find("error: bad key"), std::string::npos);
    WriteSettings(SaveTest::Key1(), "");
    EXPECT_EQ(RunTool("save dump" + Options()).code, 1);
    WriteSettings(Fennowcraft::AESEncryption::CreateKeyMaterial(SaveTest::KEY2),
                  SaveTest::KEY2);  // another project's key
    for (const char* command : {"save dump", "save export"}) {
        const Result result = RunTool(command + Options());
        EXPECT_EQ(result.code, 1) << command;
        EXPECT_NE(result.err.find("cannot be read"), std::string::npos) << result.err;
    }

    EXPECT_EQ(PreferenceStore(_data / PreferenceStore::FILE_NAME).GetString("_secured__1"), slotBefore);
}

TEST_F(SaveCommandsTest, KeygenPrintsKeyMaterialForItsMixingWord) {
    const Result result = RunTool("keygen --key2 HordeMixer");
    ASSERT_EQ(result.code, 0) << result.err;
    ASSERT_EQ(result.out.back(), '\n');
    Fennowcraft::AESEncryption aes;
    // The newline is cut off first because it is not part of the key material. 32 bytes is the key
    // length of AES-256.
    EXPECT_TRUE(aes.LoadData(result.out.substr(0, result.out.size() - 1), "HordeMixer"));
    EXPECT_EQ(aes.encryption->Key.size(), 32U);

    // The quotes make the two words one argument, so it is the space inside the value that is
    // refused.
    EXPECT_EQ(RunTool("keygen --key2 \"two words\"").code, 1);
    EXPECT_NE(RunTool("keygen").code, 0);
}

TEST(CoreSettingsAsset, HoldsWorkingKeyMaterial) {
    SaveGameManager manager;
    Fennowcraft::SettingsJson::LoadSaveSettings(fs::path(ZH_SOURCE_DIR) / "assets" / "settings" / "Core.json",
                                                manager);
    // This manager only receives settings, so its destruction should not attempt a save.
    manager.secure.saveOnQuit = false;
    EXPECT_EQ(manager.secure.key2.size(), 10U);
    Fennowcraft::AESEncryption aes;
    EXPECT_TRUE(aes.LoadData(manager.secure.key1, manager.secure.key2));
    EXPECT_EQ(manager.autoSaveInterval, 120.0F);
    EXPECT_EQ(manager.secure.backupSlots, 1);
    EXPECT_EQ(manager.secure.preferenceKey, "_secured_");
}

TEST(CoreSettingsAsset, BadFieldsAreErrorsNamingTheField) {
    SaveTest::TempDir dir;
    const fs::path file = dir.path() / "Core.json";
    struct Case {
        const char* json;
        const char* error;
    };
    // The numbers fail at different widths. 9999999999 fits 64 bits but not 32,
    // 18446744073709551615 fits only an unsigned 64-bit integer, and the long negative one fits
    // neither. 1e39 is a valid double above the float maximum of about 3.4e38, while 1e400
    // overflows a double as well.
    for (const Case& c :
         {Case{R"({"save":{"secure":{"backupSlots":"one"}}})",
               "save.secure.backupSlots: expected an integer"},
          Case{R"({"save":{"secure":{"encrypted":1}}})", "save.secure.encrypted: expected true or false"},
          Case{R"({"save":{"autoSave":3}})", "save.autoSave: unknown field"},
          Case{R"({"save":{"secure":{"backupSlots":9999999999}}})", "integer out of range"},
          Case{R"({"save":{"secure":{"backupSlots":18446744073709551615}}})",
               "save.secure.backupSlots: integer out of range"},
          Case{R"({"save":{"secure":{"backupSlots":-99999999999999999999999}}})",
               "save.secure.backupSlots: integer out of range"},
          Case{R"({"save":{"autoSaveInterval":1e39}})", "save.autoSaveInterval: number out of range"},
          Case{R"({"save":{"autoSaveInterval":1e400}})", "save.autoSaveInterval: number out of range"},
          Case{R"({"save":{"secure":{"key1":"k"},"autoSaveInterval":-1e400}})",
               "save.autoSaveInterval: number out of range"},
          Case{R"({"save":)", "malformed JSON"}}) {
        std::ofstream(file) << c.json;
        SaveGameManager manager;
        manager.secure.saveOnQuit = false;
        try {
            Fennowcraft::SettingsJson::LoadSaveSettings(file, manager);
            // Reached only when loading raised nothing, which means that the bad text was
            // accepted.
            ADD_FAILURE() << c.json;
        } catch (const Fennowcraft::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

}  // namespace
