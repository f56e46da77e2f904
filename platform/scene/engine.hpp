#pragma once
// The engine: owns the world, the registered systems and the scene state, and runs frames.
//
// One frame (`Step`), in this order:
//   1. apply a pending scene load;
//   2. input: poll, then raise finger events; drain the main-thread dispatcher;
//   3. fixed steps: scaled time accumulates, and every whole `Time::fixedDeltaTime()` (0.02 s)
//      runs one `EngineSystem::FixedStep` on every system (physics raises trigger-enter after
//      each of its steps); at most `maximumDeltaTime` of game time is caught up per frame;
//   4. Start for components that have not started;
//   5. Update of every enabled component of every active object, in creation order;
//   6. resume timed sequences;
//   7. LateUpdate;
//   8. render (`EngineSystem::Render`, windowed runs only);
//   9. apply deferred removals (OnDisable/OnDestroy of destroyed objects and components).
//
// Exactly one engine exists at a time; it is `Engine::Current()` while it lives. Creating it
// resets the clock, the input state and the shared settings-asset and template stores;
// destroying it destroys every object (OnDisable/OnDestroy) and unloads those stores.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/scene/scene.hpp"
#include "platform/scene/world.hpp"

namespace Platform {

struct EngineOptions {
    // Frame duration when `realClock` is off (headless and test runs): every frame lasts exactly
    // this long, and the real-time clock advances by it too, so runs are reproducible.
    double frameDuration = 1.0 / 60.0;
    // Windowed runs: frame durations and the real-time clock come from the system clock.
    bool realClock = false;
    // Run the render step (step 8).
    bool windowed = false;
    // Most game time the fixed steps catch up in one frame (avoids a spiral after a stall), and
    // the longest a real-clock frame lasts (the first frame after a stall or a minimised window).
    double maximumDeltaTime = 1.0 / 3.0;
};

// A subsystem plugged into the frame loop (physics, rendering, ...). All hooks are optional.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Step 3: one fixed step of `dt` seconds (Time::deltaTime() reads dt meanwhile).
    virtual void FixedStep(float dt) { (void)dt; }
    // Step 8, windowed runs only.
    virtual void Render() {}
    // Before the objects of the outgoing scene are destroyed.
    virtual void OnSceneUnloading(const Scene& outgoing) { (void)outgoing; }
    // After the objects of a newly loaded scene are awake.
    virtual void OnSceneLoaded(const Scene& loaded) { (void)loaded; }
    // After step 9.
    virtual void OnFrameEnd() {}
};

class Engine {
public:
    // Throws std::logic_error when another engine exists.
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; throws std::logic_error when there is none.
    static Engine& Current();
    static Engine* TryCurrent();

    World& world() { return _world; }
    const EngineOptions& options() const { return _options; }
    // Changes the fixed frame duration from the next frame on (clamped to at least 1 ms).
    void SetFrameDuration(double seconds);

    // --- Running -----------------------------------------------------------------------------
    // Runs one frame. A LoadError from a pending scene load propagates (the old scene stays).
    void Step();
    // Runs `frames` frames, stopping early when quit is requested.
    void Run(std::int64_t frames);
    // Asks the app to quit: hosts stop stepping, then call SendApplicationQuit.
    void Quit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }

    // --- Scenes (see SceneManager for the game-facing calls) --------------------------------
    // Loads a scene now, replacing the current one: by build-list name, or by file name under
    // assets/scenes/ for scenes not in the list. Throws LoadError (the old scene stays).
    // Between frames only (hosts and tests); throws std::logic_error inside a frame, where game
    // code uses SceneManager::LoadScene instead.
    void LoadSceneImmediately(std::string_view name);
    void LoadSceneImmediately(int buildIndex);
    // Loads a scene from JSON text now (tests); `fileName` is used in messages.
    void LoadSceneFromText(std::string_view json, std::string_view fileName, std::string_view sceneName);

    // --- App notifications: call the hooks of every component of active objects -------------
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();

    // --- Systems -----------------------------------------------------------------------------
    template <typename T, typename... Args>
    T& AddSystem(Args&&... args);
    template <typename T>
    T* GetSystem() const;
    template <typename T>
    T& GetOrAddSystem();

    // Engine-side state used by SceneManager.
    struct SceneState;
    SceneState& scenes() { return *_scenes; }

private:
    void AddSystemImpl(std::type_index type, std::unique_ptr<EngineSystem> system);
    EngineSystem* FindSystem(std::type_index type) const;
    void ApplyPendingSceneLoad();
    void FixedSteps();
    void ActivateLoadedScene(std::vector<std::unique_ptr<GameObject>> objects, Scene scene);

    EngineOptions _options;
    World _world;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> _systems;
    std::unique_ptr<SceneState> _scenes;
    double _fixedAccumulator = 0.0;
    double _realStart = 0.0;
    double _lastRealFrame = 0.0;
    bool _quitRequested = false;
    bool _quitSent = false;
    bool _inFrame = false;
};

template <typename T, typename... Args>
T& Engine::AddSystem(Args&&... args) {
    static_assert(std::is_base_of_v<EngineSystem, T>, "AddSystem<T> needs an EngineSystem type");
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *system;
    AddSystemImpl(typeid(T), std::move(system));
    return result;
}

template <typename T>
T* Engine::GetSystem() const {
    return static_cast<T*>(FindSystem(typeid(T)));
}

template <typename T>
T& Engine::GetOrAddSystem() {
    if (T* existing = GetSystem<T>()) return *existing;
    return AddSystem<T>();
}

}  // namespace Platform
