// The scene and template file loader: any text, loaded as a scene (replacing the current one)
// and built as a template, either loads or raises `LoadError`; a failed scene load keeps the
// scene that was there. The component types are the scene tests' types, which have a field of
// every kind; fuzz/assets holds a template and settings assets that inputs may name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_manager.hpp"

namespace {

// The engine lives for the whole run and is never destroyed: libFuzzer ends the process with
// exit(), and an engine torn down among the other static objects would outlive the engine's own
// bookkeeping (an engine is meant to live on the stack of main or a test).
Platform::Engine& TheEngine() {
    static Platform::Engine& engine = *new Platform::Engine();
    return engine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    Platform::AppPaths::SetAssetsDirectory(ZH_SOURCE_DIR "/fuzz/assets");
    TheEngine().LoadSceneImmediately("Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Platform::Engine& engine = TheEngine();
    const std::string text(Fuzz::Text(data, size));

    const std::string before = Platform::SceneManager::GetActiveScene().name;
    try {
        engine.LoadSceneFromText(text, "fuzz.json", "Loaded");
        engine.Step();
        ZH_FUZZ_CHECK(Platform::SceneManager::GetActiveScene().name == "Loaded");
        engine.LoadSceneImmediately("Fuzz");  // back to the small scene for the next input
    } catch (const Platform::LoadError& error) {
        ZH_FUZZ_CHECK(!error.problem().empty());
        ZH_FUZZ_CHECK(Platform::SceneManager::GetActiveScene().name == before);
    }

    try {
        const auto objects = Platform::Detail::BuildTemplate(
            Platform::Detail::ParseJsonText(text, "fuzz-template.json"), "fuzz-template.json");
        ZH_FUZZ_CHECK(!objects.empty());
    } catch (const Platform::LoadError& error) {
        ZH_FUZZ_CHECK(!error.problem().empty());
    }
    return 0;
}
