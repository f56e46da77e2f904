#pragma once
// Headless test world: an engine with a fixed clock (1/60 s frames unless set otherwise), a
// fresh temporary data directory, the real assets/ folder (or a temporary one for bad-data
// tests), and helpers to build objects, load scenes, step frames and inject input.
//
//   Platform::Testing::TestWorld world;
//   auto& mover = world.CreateWith<Mover>("Mover");
//   world.StepSeconds(1.0);
//
// One TestWorld at a time (it owns the one engine). Everything it changed (paths, engine state)
// is restored or torn down when it goes away.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/math.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"
#include "tests/support/temporary_directory.hpp"

namespace Platform::Testing {

struct TestWorldOptions {
    double frameDuration = 1.0 / 60.0;
    std::uint64_t seed = 12345;
};

class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    Engine& engine() { return *_engine; }
    World& world() { return _engine->world(); }

    // --- Objects -----------------------------------------------------------------------------
    GameObject& Create(std::string name = "GameObject", const Vector3& position = {});
    template <typename T, typename... Args>
    T& CreateWith(std::string name, Args&&... args) {
        return Create(std::move(name)).AddComponent<T>(std::forward<Args>(args)...);
    }

    // --- Scenes and assets -------------------------------------------------------------------
    // Loads a scene now (build-list name or file under assets/scenes/). Throws LoadError.
    void LoadScene(std::string_view name);
    // Loads a scene from JSON text now; `fileName` appears in error messages.
    void LoadSceneFromText(std::string_view json, std::string_view fileName = "test-scene.json",
                           std::string_view sceneName = "Test");
    // Switches the assets directory to a fresh, empty temporary folder (kept for the test's
    // life) and returns it; WriteAsset fills it.
    const std::filesystem::path& UseTemporaryAssets();
    // Writes a file below the temporary assets folder ("scenes/Bad.json"), switching to it first
    // if needed.
    std::filesystem::path WriteAsset(std::string_view relativePath, std::string_view text);
    const std::filesystem::path& dataDirectory() const { return _data.path(); }

    // --- Time --------------------------------------------------------------------------------
    void Step(int frames = 1);
    // Steps whole frames until at least `seconds` of unscaled frame time have passed.
    void StepSeconds(double seconds);
    // Steps until `done()` holds (tested after each frame); false if `maxFrames` pass first.
    template <typename Predicate>
    bool StepUntil(Predicate done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            Step();
            if (done()) return true;
        }
        return false;
    }
    void SetFrameDuration(double seconds);
    double frameDuration() const { return _engine->options().frameDuration; }

    // --- Input (applied by the next frame's poll) ----------------------------------------------
    void PressKey(Key key) { Input::InjectKeyPress(key); }
    void Tap(Vector2 screenPosition = {540.0f, 960.0f}) { Input::InjectTap(screenPosition); }

private:
    TemporaryDirectory _data;
    std::optional<TemporaryDirectory> _assets;
    std::filesystem::path _previousDataDirectory;
    std::filesystem::path _previousAssetsDirectory;
    std::unique_ptr<Engine> _engine;
};

// The repository's assets/ folder.
std::filesystem::path SourceAssetsDirectory();

}  // namespace Platform::Testing
