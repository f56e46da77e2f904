#pragma once
// Shared pieces of the fault tests: a save handler holding one text record, a save manager wired
// to a preference-store file, a recorder of severe developer-log lines, and a runner of the real
// game (or any command) that tells a hang from a slow run.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "framework/log/dev_log.hpp"
#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/i_save_data_handler.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "platform/system/log.hpp"
#include "platform/system/preference_store.hpp"

extern char** environ;

namespace Faults {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct ProcessRun {
    int exitCode = -1;  // 128 + n when killed by signal n; -1 when it could not start
    bool hung = false;  // it outlived its time limit and was killed
    std::string out;
    std::string err;
};

// Runs `command` (no shell; the first word is looked up on PATH) with its output streams in
// files in `scratch`; a run that outlives `limit` is killed as hung.
inline ProcessRun RunProcess(std::vector<std::string> command, const std::filesystem::path& scratch,
                             std::chrono::seconds limit = std::chrono::seconds(120)) {
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::filesystem::path out = scratch / "run.out";
    const std::filesystem::path err = scratch / "run.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProcessRun run;
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

// Runs the game with `arguments`, `prefix` (e.g. a privilege drop) before it.
inline ProcessRun RunGame(const std::vector<std::string>& arguments, const std::filesystem::path& scratch,
                          std::vector<std::string> prefix = {}) {
    prefix.emplace_back(ZH_GAME_EXE);
    prefix.insert(prefix.end(), arguments.begin(), arguments.end());
    return RunProcess(std::move(prefix), scratch);
}

inline constexpr std::string_view MIXING = "FaultMixing";

// Key material made once per run, like a project's.
inline const std::string& KeyMaterial() {
    static const std::string material = Fennowcraft::AESEncryption::CreateKeyMaterial(MIXING);
    return material;
}

inline void UseKeys(Fennowcraft::SecureStorage& storage) {
    storage.key1 = KeyMaterial();
    storage.key2 = std::string(MIXING);
}

// The game's progress as one text record.
class ProgressHandler final : public Fennowcraft::ISaveDataHandler {
public:
    std::string SaveDataKey() const override { return "Progress"; }
    std::int32_t SaveDataVersion() const override { return 1; }
    bool IsDirtySaveData() const override { return dirty; }
    void SetIsDirtySaveData(bool value) override { dirty = value; }
    void CreateNewSaveData() override { record = "new game"; }
    std::optional<std::string> GetSaveData() override { return record; }
    void LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper& loaded) override {
        record = loaded.data.value_or("new game");
    }
    void ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>& loaded) override {
        record = loaded && loaded->data ? *loaded->data : "new game";
    }

    // The player made progress: the record changes and must be saved.
    void Progress(std::string text) {
        record = std::move(text);
        dirty = true;
    }

    std::string record = "new game";
    bool dirty = false;
};

// A save manager with one handler, on the preference store given; `configure` may change the
// storage settings before anything loads.
struct SavedGame {
    explicit SavedGame(Platform::PreferenceStore& store,
                       const std::function<void(Fennowcraft::SecureStorage&)>& configure = {}) {
        manager.autoSaveInterval = 0.0F;  // saves happen when the test says
        manager.secure.SetPreferenceStore(&store);
        UseKeys(manager.secure);
        if (configure) configure(manager.secure);
        manager.Initialize();
        manager.RegisterSaveGameHandler(progress);
        manager.CreateOrLoadSaveData(false);
    }

    ProgressHandler progress;
    Fennowcraft::SaveGameManager manager;
};

// The progress record stored in the store's file, as a fresh start of the game would load it.
inline std::string StoredProgress(const std::filesystem::path& file) {
    Platform::PreferenceStore store(file, Platform::PreferenceStore::Mode::ReadOnly);
    SavedGame game(store);
    return game.progress.record;
}

// Records severe developer-log lines and keeps them off the test output.
class SevereLog {
public:
    SevereLog() {
        _token = Fennowcraft::DevLog::OnSevereLog().Add(
            [this](Fennowcraft::LogKind, const std::string&, const std::string& message) {
                lines.push_back(message);
            });
    }
    ~SevereLog() { Fennowcraft::DevLog::OnSevereLog().Remove(_token); }
    SevereLog(const SevereLog&) = delete;
    SevereLog& operator=(const SevereLog&) = delete;

    bool Contains(std::string_view fragment) const {
        for (const std::string& line : lines) {
            if (line.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    // Everything the platform log got meanwhile (the developer log's severe lines among it).
    std::string PlatformText() const { return _capture.Text(); }

    std::vector<std::string> lines;

private:
    Platform::ScopedLogCapture _capture;
    Platform::EventToken _token;
};

}  // namespace Faults
