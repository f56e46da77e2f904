#pragma once
// Shared pieces of the Core, services and consent tests: a headless engine over a fresh data
// folder and preference store, a clock that never reaches the network, a recorder of severe
// developer-log lines, and scripted services, creators, listeners and save handlers that write
// what happens to them into one journal.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/core.hpp"
#include "framework/core/i_restartable.hpp"
#include "framework/core/i_updatable.hpp"
#include "framework/core/service_creator.hpp"
#include "framework/log/dev_log.hpp"
#include "framework/serialization/i_save_data_handler.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/time/unbiased_time.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/net/async_task.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/settings_asset.hpp"
#include "platform/system/log.hpp"
#include "platform/system/preference_store.hpp"
#include "tests/support/dev_log_recorder.hpp"
#include "tests/support/temporary_directory.hpp"

namespace CoreTest {

using Fennowcraft::Testing::LogRecorder;
using TempDir = Platform::Testing::TemporaryDirectory;

using Journal = std::vector<std::string>;

// A service that journals its calls as "<name>.<call>".
class JournalService : public Fennowcraft::IFennowService {
public:
    JournalService(std::string serviceName, Journal& journal)
        : name(std::move(serviceName)), _journal(&journal) {}

    void Initialize() override {
        _journal->push_back(name + ".Initialize");
        if (onInitialize) onInitialize();
        _initialized = true;
    }
    void Disable() override {
        _journal->push_back(name + ".Disable");
        _initialized = false;
    }
    bool IsInitialized() const override { return _initialized; }

    std::string name;
    std::function<void()> onInitialize;

protected:
    Journal& journal() const { return *_journal; }

private:
    Journal* _journal;
    bool _initialized = false;
};

class UpdatableService : public JournalService, public Fennowcraft::IUpdatable {
public:
    using JournalService::JournalService;
    void Update() override { journal().push_back(name + ".Update"); }
};

class RestartableService : public JournalService, public Fennowcraft::IRestartable {
public:
    using JournalService::JournalService;
    void Restart() override {
        journal().push_back(name + ".Restart");
        if (onRestart) onRestart();
    }
    std::function<void()> onRestart;
};

// A creator handing out a service made by the test.
class FixedCreator : public Fennowcraft::ServiceCreator {
public:
    explicit FixedCreator(std::shared_ptr<Fennowcraft::IFennowService> made = nullptr)
        : service(std::move(made)) {}
    std::shared_ptr<Fennowcraft::IFennowService> CreateService() override { return service; }
    std::shared_ptr<Fennowcraft::IFennowService> service;
};

// A listener that runs the test's action with the booting Core.
class ActionListener : public Fennowcraft::CoreInitializedEventListener {
public:
    explicit ActionListener(std::function<void(Fennowcraft::Core&)> run = nullptr) : action(std::move(run)) {}
    void OnInitialize(Fennowcraft::Core& core) override {
        if (action) action(core);
    }
    std::function<void(Fennowcraft::Core&)> action;
};

// A save handler that journals its calls as "<key>.<call>" and writes a fixed record.
class JournalHandler : public Fennowcraft::ISaveDataHandler {
public:
    JournalHandler(std::string key, Journal& journal) : _key(std::move(key)), _journal(&journal) {}

    std::string SaveDataKey() const override { return _key; }
    std::int32_t SaveDataVersion() const override { return 1; }
    bool IsDirtySaveData() const override { return true; }
    void SetIsDirtySaveData(bool) override {}
    void CreateNewSaveData() override {
        _journal->push_back(_key + ".CreateNewSaveData");
        if (onLoad) onLoad();
    }
    std::optional<std::string> GetSaveData() override {
        _journal->push_back(_key + ".GetSaveData");
        if (onSave) onSave();
        return record;
    }
    void LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper& loaded) override {
        _journal->push_back(_key + ".LoadSaveDataWrapper");
        record = loaded.data.value_or("");
        if (onLoad) onLoad();
    }
    void ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>& loaded) override {
        _journal->push_back(_key + ".ReloadSaveDataWrapper");
        if (loaded) record = loaded->data.value_or("");
    }

    std::string record = "record";
    std::function<void()> onLoad;
    std::function<void()> onSave;

private:
    std::string _key;
    Journal* _journal;
};

// The recorded query every clock attempt makes: it never touches the network and answers none
// (the clock then falls back to the device clock).
struct FakeTimeServer {
    std::vector<std::string> servers;  // the server of every attempt
    std::function<void()> onQuery;
};

// A headless engine over a fresh data folder, with its own preference store for the saves.
// Every Core made by `MakeCore` lives in the settings store and saves into `prefs`.
class CoreFixture : public ::testing::Test {
protected:
    CoreFixture() {
        Platform::AppPaths::SetDataDirectory(_dir.path());
        _prefs = std::make_unique<Platform::PreferenceStore>(_dir.path() / "test-prefs.sqlite");
        Fennowcraft::UnbiasedTime::SetNetworkTimeQuery(
            [this](std::string_view server, int, float, Platform::TaskGroup&) {
                _timeServer.servers.emplace_back(server);
                if (_timeServer.onQuery) _timeServer.onQuery();
                return Platform::AsyncTask<std::optional<std::int64_t>>::FromResult(std::nullopt);
            });
        _engine = std::make_unique<Platform::Engine>();
    }

    ~CoreFixture() override {
        _engine.reset();  // destroys the objects, then the settings assets (and their Cores)
        _prefs.reset();
        Fennowcraft::UnbiasedTime::SetNetworkTimeQuery({});
        Fennowcraft::UnbiasedTime::SetDefaultNtpServer("");
        Fennowcraft::Core::SetNtpServerOverride("");
        Fennowcraft::StackTraceVerbosity{}.Apply();
        Platform::PreferenceStore::CloseDefault();
    }

    // A new Core asset in the settings store, unencrypted, saving into `prefs()`.
    Fennowcraft::Core& MakeCore(std::string_view name = "Core") {
        auto core = std::make_unique<Fennowcraft::Core>();
        core->save.secure.encrypted = false;
        core->save.secure.SetPreferenceStore(_prefs.get());
        return Platform::SettingsAssets::Add(name, std::move(core));
    }

    // Adds a creator of `service` to the Core's list.
    static void AddCreator(Fennowcraft::Core& core, std::shared_ptr<Fennowcraft::IFennowService> service) {
        core.serviceCreators.emplace_back(std::make_unique<FixedCreator>(std::move(service)));
    }
    static ActionListener& AddListener(Fennowcraft::Core& core,
                                       std::function<void(Fennowcraft::Core&)> action) {
        auto listener = std::make_unique<ActionListener>(std::move(action));
        ActionListener& result = *listener;
        core.onInitialize.emplace_back(std::move(listener));
        return result;
    }

    Platform::Engine& engine() { return *_engine; }
    Platform::PreferenceStore& prefs() { return *_prefs; }
    const std::filesystem::path& dataDir() const { return _dir.path(); }

    // Ends this run's engine and starts a fresh one over the same data (a restart of the app).
    void RestartEngine() {
        _engine.reset();
        _engine = std::make_unique<Platform::Engine>();
    }

    LogRecorder _log;
    FakeTimeServer _timeServer;
    Journal _journal;

private:
    TempDir _dir;
    std::unique_ptr<Platform::PreferenceStore> _prefs;
    std::unique_ptr<Platform::Engine> _engine;
};

inline std::string StateName(const Fennowcraft::Core& core) { return Fennowcraft::ToString(core.State()); }

}  // namespace CoreTest
