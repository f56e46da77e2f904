#pragma once
// The loading scene as an app start sees it: a headless test world over a data folder that can
// be carried into the next start (an app restart over the same saved game), the real Core asset
// with its real keys, a clock that never reaches the network and a fresh analytics SDK.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/consent/user_consent_service.hpp"
#include "framework/core/core.hpp"
#include "framework/time/unbiased_time.hpp"
#include "game/shell/gdpr_popup.hpp"
#include "game/shell/main_loader.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/net/async_task.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/preference_store.hpp"
#include "tests/support/temporary_directory.hpp"
#include "tests/support/test_world.hpp"

namespace ShellTest {

class BootFixture : public ::testing::Test {
protected:
    BootFixture() {
        Fennowcraft::UnbiasedTime::SetNetworkTimeQuery(
            [](std::string_view, int, float, Platform::TaskGroup&) {
                return Platform::AsyncTask<std::optional<std::int64_t>>::FromResult(std::nullopt);
            });
    }
    ~BootFixture() override {
        EndRun();
        Fennowcraft::UnbiasedTime::SetNetworkTimeQuery({});
    }

    // A new app start: a fresh engine over the saved data of the last run (none at first).
    Platform::Testing::TestWorld& StartRun() {
        EndRun();
        Platform::AnalyticsSdk::Reset();
        _world = std::make_unique<Platform::Testing::TestWorld>();
        for (const auto& entry : std::filesystem::directory_iterator(_carried.path())) {
            std::filesystem::copy(entry.path(), _world->dataDirectory() / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
        }
        return *_world;
    }

    // Quits the app as the executable does (the game is saved), and keeps its data for the next
    // start.
    void QuitRun() {
        if (!_world) return;
        _world->engine().SendApplicationQuit();
        EndRun();
    }

    // The build's loading scene and settings, in a temporary assets folder whose build list goes
    // on to an empty scene "Main" instead of the levels (the tests need not run a level).
    void UseLoadingAssets() {
        const std::filesystem::path source = Platform::Testing::SourceAssetsDirectory();
        _world->UseTemporaryAssets();
        for (const auto& entry : std::filesystem::directory_iterator(source / "settings")) {
            _world->WriteAsset("settings/" + entry.path().filename().string(), ReadFile(entry.path()));
        }
        _world->WriteAsset("scenes/Loading.json", ReadFile(source / "scenes" / "Loading.json"));
        _world->WriteAsset("scenes/Main.json", R"({"objects": [{"name": "Marker"}]})");
        _world->WriteAsset("build_list.json", R"({"scenes": ["Loading", "Main"]})");
    }

    // The loading scene (see UseLoadingAssets), with the loader sent to "Main".
    Game::MainLoader& LoadLoadingScene() {
        UseLoadingAssets();
        _world->LoadScene("Loading");
        Game::MainLoader* loader = Platform::FindObjectOfType<Game::MainLoader>();
        EXPECT_NE(loader, nullptr);
        loader->mainScene = "Main";
        return *loader;
    }

    static Fennowcraft::UserConsent::UserConsentService& Consent() {
        auto* service = Fennowcraft::Core::GetService<Fennowcraft::UserConsent::UserConsentService>();
        EXPECT_NE(service, nullptr);
        return *service;
    }

    // The popup, also while it is hidden.
    static Game::GDPRPopup* Popup() { return Platform::FindObjectOfType<Game::GDPRPopup>(true); }

    Platform::Testing::TestWorld& world() { return *_world; }

    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void EndRun() {
        if (!_world) return;
        // The store is closed (and so complete on disk) before its file is carried over; the
        // world's own folder goes with the world.
        Platform::PreferenceStore::CloseDefault();
        std::filesystem::remove_all(_carried.path());
        std::filesystem::create_directories(_carried.path());
        for (const auto& entry : std::filesystem::directory_iterator(_world->dataDirectory())) {
            std::filesystem::copy(entry.path(), _carried.path() / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
        }
        _world.reset();
        Platform::PreferenceStore::CloseDefault();
    }

    Platform::Testing::TemporaryDirectory _carried{"zh-shell-carried"};
    std::unique_ptr<Platform::Testing::TestWorld> _world;
};

}  // namespace ShellTest
