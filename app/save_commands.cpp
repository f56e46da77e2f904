/*
 * Implements the `save dump`, `save export`, `save import` and `keygen` commands, which run as
 * parse callbacks. The three save commands take the same steps in the same order: settle the data
 * folder, load the save settings and keys into a fresh SaveGameManager, open the preference store
 * and hand it to the manager's storage. Dump and export open the store read-only, import opens it
 * for writing. Problems are thrown as ToolFailure from wherever they occur, and Guarded prints
 * them and turns them into the parser's runtime error, which carries the exit status.
 */
#include "app/save_commands.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/exit_status.hpp"
#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "framework/serialization/settings_json.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/codec/json.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/system/preference_store.hpp"

namespace {

namespace fs = std::filesystem;
using Fennowcraft::SaveGameManager;
using Fennowcraft::SecureStorage;

// One object serves all the commands; a field stays empty when its option was not given, and the
// code then uses the app's own folder or settings asset.
struct ToolOptions {
    std::string dataDir;
    std::string settings;
    std::string importFile;
    std::string key2;
};

// Not derived from std::exception, so handlers for library errors do not catch it on its way up to
// Guarded.
struct ToolFailure {
    std::string message;
    int status = ExitStatus::FAILURE;
};

[[noreturn]] void Fail(std::string message) { throw ToolFailure{std::move(message)}; }
// The caller's settings file is bad: a data error, reported like the game's own.
[[noreturn]] void FailOnData(std::string message) {
    throw ToolFailure{std::move(message), ExitStatus::BAD_INPUT};
}

// Refuses a missing folder instead of creating it, so a mistyped path is not mistaken for a player
// without a save. It also makes the folder the process-wide data directory; calling it again with
// the same options gives the same result.
fs::path DataDirectory(const ToolOptions& options) {
    const fs::path dir =
        options.dataDir.empty() ? Platform::AppPaths::DataDirectory() : fs::path(options.dataDir);
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
        Fail("the data directory does not exist: " + dir.string());
    }
    Platform::AppPaths::SetDataDirectory(dir);
    return dir;
}

// The save settings of the Core asset, with the key material checked.
void Configure(SaveGameManager& manager, const ToolOptions& options) {
    const fs::path settings =
        options.settings.empty() ? Fennowcraft::SettingsJson::CoreAssetPath() : fs::path(options.settings);
    try {
        Fennowcraft::SettingsJson::LoadSaveSettings(settings, manager);
    } catch (const Fennowcraft::SettingsError& e) {
        FailOnData(std::string("bad settings: ") + e.what());
    }
    SecureStorage& secure = manager.secure;
    // Set after the settings are loaded, so it holds whatever the asset says: in this tool,
    // writing is left to the explicit SaveGame call in Import.
    secure.saveOnQuit = false;
    // Without encryption no key is needed, so missing or bad key material does not stop the
    // command.
    if (!secure.encrypted) {
        return;
    }
    try {
        secure.LoadKeys();
    } catch (const Fennowcraft::ConfigurationError& e) {
        Fail(std::string("bad key: ") + e.what() + " (" + settings.string() + ")");
    }
}

// Turns a store that cannot be opened into a ToolFailure. Fail does not return, so the handler
// needs no return value.
std::unique_ptr<Platform::PreferenceStore> OpenStore(const fs::path& dataDir,
                                                     Platform::PreferenceStore::Mode mode) {
    try {
        return std::make_unique<Platform::PreferenceStore>(dataDir / Platform::PreferenceStore::FILE_NAME,
                                                           mode);
    } catch (const Platform::PreferenceStoreError& e) {
        Fail(e.what());
    }
}

// Writes the text as a JSON string, so quotes and line breaks are escaped and each dumped entry
// stays on one line.
std::string Quoted(const std::string& text) { return Platform::ToCompactJson(Platform::OrderedJson(text)); }

// Opens the store read-only and loads its newest readable slot as the game would; none when
// nothing is stored. Nothing is ever written through this path.
std::unique_ptr<Platform::PreferenceStore> ReadSave(SaveGameManager& manager, const ToolOptions& options) {
    const fs::path dataDir = DataDirectory(options);
    Configure(manager, options);
    // A missing store file means that nothing was saved yet, which is not an error here; the
    // callers decide what null means. The settings were loaded before this, so bad ones are
    // reported even then.
    if (!fs::exists(dataDir / Platform::PreferenceStore::FILE_NAME)) {
        return nullptr;
    }
    auto store = OpenStore(dataDir, Platform::PreferenceStore::Mode::ReadOnly);
    SecureStorage& secure = manager.secure;
    // The storage gets a plain pointer and must have it before Initialize reads the slots. The
    // caller owns the store and has to keep it for as long as it reads through the manager.
    secure.SetPreferenceStore(store.get());
    secure.Initialize();
    if (secure.LastLoad() == SecureStorage::LoadOutcome::NothingReadable) {
        Fail("the save slots of \"" + secure.preferenceKey +
             "\" cannot be read (damaged, or written with another key)");
    }
    return store;
}

void Dump(const ToolOptions& options, std::ostream& out) {
    SaveGameManager manager;
    const auto store = ReadSave(manager, options);
    const SecureStorage& secure = manager.secure;
    // The null test comes first: without a store, Initialize never ran and there is no load
    // outcome to ask for.
    if (!store || secure.LastLoad() == SecureStorage::LoadOutcome::NoSlot) {
        out << "No save stored in " << DataDirectory(options).string() << "\n";
        return;
    }
    const auto& data = *secure.Data();
    out << "Slot \"" << secure.PreferenceKey() << "\" (slot " << secure.CurrentSlot() << " of "
        << secure.RingSize() << "), " << data.size() << (data.size() == 1 ? " entry\n" : " entries\n");
    for (const auto& [key, value] : data) {
        // An entry that decodes as a SaveDataWrapper is shown with its version and data; one that
        // does not is printed as its stored text, so no entry is dropped from the listing.
        const auto wrapper = Fennowcraft::SerializationUtility::DeserializeFromBase64<
            std::optional<Fennowcraft::SaveDataWrapper>>(value, std::nullopt, false, nullptr);
        if (wrapper) {
            out << key << ": version " << wrapper->version << ", data "
                << (wrapper->data ? Quoted(*wrapper->data) : "none") << "\n";
        } else {
            out << key << " = " << Quoted(value) << "\n";
        }
    }
}

// The stored text of the newest readable slot, as it is: an export changes nothing.
void Export(const ToolOptions& options, std::ostream& out) {
    // Having no save is a failure here, with status 1, while Dump only says so and succeeds: a
    // script that redirects the output should not take an empty file for a save.
    SaveGameManager manager;
    const auto store = ReadSave(manager, options);
    if (!store || manager.secure.LastLoad() == SecureStorage::LoadOutcome::NoSlot) {
        Fail("no save stored in " + DataDirectory(options).string());
    }
    out << store->GetString(manager.PreferenceKey()) << "\n";
}

// Unlike ReadSave, it does not return null for a missing store file and does not load the existing
// slots. The returned store must be kept while the manager writes through it.
std::unique_ptr<Platform::PreferenceStore> OpenForWriting(SaveGameManager& manager,
                                                          const ToolOptions& options) {
    const fs::path dataDir = DataDirectory(options);
    Configure(manager, options);
    auto store = OpenStore(dataDir, Platform::PreferenceStore::Mode::ReadWrite);
    manager.secure.SetPreferenceStore(store.get());
    return store;
}

// The imported save goes to the next slot like any save, so the one before stays as the backup.
void Import(const ToolOptions& options, std::ostream& out) {
    // The input is opened before the data folder and the store are touched, so an unreadable file
    // ends the command first.
    std::ifstream file(options.importFile, std::ios::binary);
    if (!file) {
        Fail("cannot read " + options.importFile);
    }
    std::ostringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // Export adds a line break and editors may add more, so blanks at both ends are cut. For "abc"
    // plus a line break, first is 0 and the last kept character is at 2, which gives a length of
    // 3. A file of blanks becomes an empty text.
    const auto first = text.find_first_not_of(" \t\r\n");
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);

    SaveGameManager manager;
    const auto store = OpenForWriting(manager, options);
    // The text must be accepted before SaveGame runs; a refused one leaves the stored slots as
    // they were.
    if (!manager.ImportSaveData(text)) {
        Fail(options.importFile +
             " is not a save this game can read (damaged, or written with another key); nothing was changed");
    }
    if (!manager.SaveGame()) {
        Fail("the imported save could not be written: " + store->LastError());
    }
    const auto& data = manager.secure.Data();
    out << "Imported " << (data ? data->size() : 0U) << " entries into slot \"" << manager.PreferenceKey()
        << "\"\n";
}

// Only prints the new key material; putting it into the settings asset is left to the caller.
void Keygen(const ToolOptions& options, std::ostream& out) {
    try {
        out << Fennowcraft::AESEncryption::CreateKeyMaterial(options.key2) << "\n";
    } catch (const std::invalid_argument& e) {
        Fail(std::string("bad key: ") + e.what());
    } catch (const Platform::CodecError& e) {
        Fail(e.what());
    }
}

// Wraps a command as a parse callback. The status thrown here reaches the shell through ParseEnd
// in main. The action is copied into the callback but `err` is held by reference, so the stream
// must outlive the app.
template <class Action>
std::function<void()> Guarded(Action action, std::ostream& err) {
    return [action, &err] {
        try {
            action();
        } catch (const ToolFailure& failure) {
            err << "error: " << failure.message << "\n";
            throw CLI::RuntimeError(failure.status);
        } catch (const Fennowcraft::ConfigurationError& e) {
            // Reached by configuration errors that no helper turned into a ToolFailure; error
            // types not listed here pass on to main's general handler.
            err << "error: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        } catch (const Platform::PreferenceStoreError& e) {
            err << "error: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
    };
}

// The parser writes straight into `options`, so the object must still exist when the command line
// is parsed.
void AddStorageOptions(CLI::App& command, ToolOptions& options) {
    command.add_option("--data-dir", options.dataDir,
                       "Folder holding the preference store (default: the app's data folder)");
    command.add_option("--settings", options.settings,
                       "Core settings asset with the save settings and key material");
}

}  // namespace

void AddSaveCommands(CLI::App& app) { AddSaveCommands(app, std::cout, std::cerr); }

void AddSaveCommands(CLI::App& app, std::ostream& out, std::ostream& err) {
    // Parsing starts after this function has returned, so the callbacks share ownership of the
    // options. The save commands can bind the same fields because exactly one of them runs per
    // call.
    auto options = std::make_shared<ToolOptions>();

    CLI::App* save = app.add_subcommand("save", "Inspect, export or import the saved game");
    save->require_subcommand(1);

    CLI::App* dump = save->add_subcommand(
        "dump", "Print the save the game would load, decoded, without changing anything");
    AddStorageOptions(*dump, *options);
    dump->callback(Guarded([options, &out] { Dump(*options, out); }, err));

    CLI::App* exportCommand = save->add_subcommand(
        "export", "Print the stored text of the save the game would load, without changing anything");
    AddStorageOptions(*exportCommand, *options);
    exportCommand->callback(Guarded([options, &out] { Export(*options, out); }, err));

    CLI::App* importCommand = save->add_subcommand(
        "import", "Save an exported text as the newest save; the save before stays as the backup");
    importCommand->add_option("FILE", options->importFile, "File holding the exported text")->required();
    AddStorageOptions(*importCommand, *options);
    importCommand->callback(Guarded([options, &out] { Import(*options, out); }, err));

    CLI::App* keygen =
        app.add_subcommand("keygen", "Print fresh key material (key1) for the Core settings asset");
    // Required because the key material is made with this word, so it has to be the one in the
    // settings asset that will receive the key.
    keygen->add_option("--key2", options->key2, "The mixing word (key2) of the Core settings asset")
        ->required();
    keygen->callback(Guarded([options, &out] { Keygen(*options, out); }, err));
}
