// The settings assets the game loads by name: "Core" (services, listeners, save settings and key
// material), "GameData" (the start abilities) and "Physics" (layers, collision pairs, gravity).
// The first byte picks the asset, the rest is its file. Any file either loads or raises
// `LoadError` naming the file; a loaded asset writes its fields back in a form that loads again
// to the same fields; the physics lookups agree with the layer table, and the game's own access
// to the physics settings (`PhysicsSettings::Current`) gives the same settings, or raises
// `LoadError` for a file that does not load, every time it is asked.
//
// Every registered type is linked in, as in the game binary, so that a file may name any of them.

#include "platform/scene/settings_asset.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "framework/core/core.hpp"
#include "framework/serialization/secure_storage.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/actors/game_data.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/physics/physics_settings.hpp"
#include "platform/scene/field_json.hpp"
#include "platform/scene/load_error.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::SettingsAssets;

fs::path settingsFolder;

void WriteAsset(std::string_view name, std::string_view text) {
    Fuzz::WriteFile(settingsFolder / (std::string(name) + ".json"), text);
    SettingsAssets::UnloadAll();
}

template <typename T>
T* TryLoad(std::string_view name) {
    try {
        return &SettingsAssets::Load<T>(name);
    } catch (const Platform::LoadError& error) {
        ZH_FUZZ_CHECK(!error.problem().empty() && !error.file().empty());
        ZH_FUZZ_CHECK(SettingsAssets::FindLoaded(name) == nullptr);
        return nullptr;
    }
}

// What a loaded asset writes is a file that loads to the same fields.
template <typename T>
void CheckWritesBack(std::string_view name, T& asset) {
    const nlohmann::json fields = Platform::FieldsToJson(asset);
    nlohmann::json file = fields;
    file["type"] = asset.type().name();
    WriteAsset(name, file.dump());  // unloads `asset`
    T* again = TryLoad<T>(name);
    ZH_FUZZ_CHECK(again != nullptr);
    ZH_FUZZ_CHECK(Platform::FieldsToJson(*again) == fields);
}

void CheckCore(Fennowcraft::Core& core) {
    // The key material as the boot reads it; a bad one is a configuration error, not a crash.
    Fennowcraft::SecureStorage& secure = core.save.secure;
    secure.saveOnQuit = false;
    try {
        secure.LoadKeys();
    } catch (const Fennowcraft::ConfigurationError&) {
    } catch (const Platform::CodecError&) {
    }
}

void CheckGameData(const Game::GameData& data) {
    ZH_FUZZ_CHECK(data.Abilities[0] == data.startAbility1);
    ZH_FUZZ_CHECK(data.Abilities[1] == data.startAbility2);
}

void CheckPhysics(const Platform::PhysicsSettings& settings) {
    for (const Platform::PhysicsLayerName& entry : settings.layers) {
        ZH_FUZZ_CHECK(entry.layer >= 0 && entry.layer < 32 && !entry.name.empty());
        ZH_FUZZ_CHECK(settings.NameToLayer(entry.name) == entry.layer);
        ZH_FUZZ_CHECK(settings.LayerToName(entry.layer) == entry.name);
    }
    for (const Platform::PhysicsLayerPair& pair : settings.ignoredCollisions) {
        ZH_FUZZ_CHECK(settings.NameToLayer(pair.first) >= 0 && settings.NameToLayer(pair.second) >= 0);
    }
    (void)settings.ToWorldSettings();
}

template <typename T, typename Check>
void FuzzAsset(std::string_view name, std::string_view text, Check check) {
    WriteAsset(name, text);
    if (T* asset = TryLoad<T>(name)) {
        check(*asset);
        CheckWritesBack(name, *asset);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    Fuzz::SilenceStreams();
    const fs::path assets = Fuzz::ScratchDirectory() / "assets";
    settingsFolder = assets / "settings";
    fs::create_directories(settingsFolder);
    Platform::AppPaths::SetAssetsDirectory(assets);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Moded input = Fuzz::SplitMode(data, size);
    const std::string_view text = Platform::AsText(input.rest);
    switch (input.mode % 3) {
        case 0:
            FuzzAsset<Fennowcraft::Core>(Fennowcraft::Core::ASSET_NAME, text, CheckCore);
            break;
        case 1:
            FuzzAsset<Game::GameData>("GameData", text, CheckGameData);
            break;
        default: {
            const std::string_view name = Platform::PhysicsSettings::ASSET_NAME;
            FuzzAsset<Platform::PhysicsSettings>(name, text, CheckPhysics);
            // The game's way in: the file's settings, or its load error at every use.
            WriteAsset(name, text);
            const bool loads = TryLoad<Platform::PhysicsSettings>(name) != nullptr;
            std::optional<nlohmann::json> fields;
            if (loads) fields = Platform::FieldsToJson(*SettingsAssets::FindLoaded(name));
            SettingsAssets::UnloadAll();
            for (int use = 0; use < 2; ++use) {
                try {
                    const Platform::PhysicsSettings& current = Platform::PhysicsSettings::Current();
                    Platform::SettingsAsset* kept = SettingsAssets::FindLoaded(name);
                    ZH_FUZZ_CHECK(loads && kept == &current && Platform::FieldsToJson(*kept) == *fields);
                    CheckPhysics(current);
                } catch (const Platform::LoadError& error) {
                    ZH_FUZZ_CHECK(!loads && !error.problem().empty() && !error.file().empty());
                }
            }
            break;
        }
    }
    SettingsAssets::UnloadAll();
    return 0;
}
