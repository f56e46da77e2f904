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
// Exactly one engine exists at a time; it is `Engine::Current()` while it lives, and it is the
// context of one run: it owns the world, the systems and the scene state, and its creation and
// teardown put every piece of process-wide run state back to that of a fresh process (the
// clock, input, the shared random source, which it then seeds, the template and settings-asset
// stores, and the game's and framework's class-wide state: see RunState). Destroying it first
// destroys every object (OnDisable/OnDestroy), then the systems in reverse order.
//
// Systems are listed in their order when the engine is set up, before the first scene loads:
// `AddSystem` builds one now, `ListSystem` keeps its place and builds it the first time
// `System<T>` asks for it (so that what it reads when built, such as a settings asset, is read
// when the run first needs it). Asking for a system that is not listed gives none; nothing is
// ever added by asking.
//
// The per-frame hooks of the systems (FixedStep, Render, OnFrameEnd) run as the component
// updates do (frame_hooks.hpp): one entry per listed system and hook, in the systems' order,
// idle while the system is not built yet or when its type does not override that hook.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/random.hpp"
#include "platform/scene/frame_hooks.hpp"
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
    // Seed of the shared random source (`Random`) for this run.
    std::uint64_t seed = RandomGenerator::DEFAULT_SEED;
};

// A subsystem plugged into the frame loop (physics, rendering, ...). All hooks are optional; one
// that is not overridden is never called.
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

    // --- Systems (see the top of this file) --------------------------------------------------
    // Builds a T now and puts it last in the order. Throws std::logic_error when a T is listed.
    template <typename T, typename... Args>
    T& AddSystem(Args&&... args);
    // Puts a T, built on first `System<T>`, last in the order. Throws like AddSystem.
    template <typename T>
    void ListSystem();
    // The listed T, built now if it was not yet; nullptr when no T is listed.
    template <typename T>
    T* System();
    // The T if it is built, else nullptr; builds nothing.
    template <typename T>
    T* GetSystem() const;
    // The built systems, in order.
    std::vector<EngineSystem*> Systems() const;

    // Engine-side state used by SceneManager.
    struct SceneState;
    SceneState& scenes() { return *_scenes; }

private:
    using SystemFactory = std::unique_ptr<EngineSystem> (*)();
    // The per-frame hooks a system type overrides.
    struct SystemHooks {
        bool fixedStep;
        bool render;
        bool frameEnd;
    };
    struct SystemSlot {
        std::type_index type;
        SystemFactory make;  // for a listed system not built yet
        std::unique_ptr<EngineSystem> system;
        SystemHooks hooks;
    };
    template <typename T>
    static constexpr SystemHooks HooksOf();

    void AddSystemImpl(std::type_index type, std::unique_ptr<EngineSystem> system, SystemFactory make,
                       SystemHooks hooks);
    // Points the hook entries of the slot at `at` to its system, now built.
    void ActivateHooks(std::size_t at);
    // The slot of `type`, or nullptr.
    const SystemSlot* FindSlot(std::type_index type) const;
    EngineSystem* BuildSystem(std::type_index type);
    template <typename Call>
    void ForEachSystem(Call call);
    void ApplyPendingSceneLoad();
    void FixedSteps();
    void ActivateLoadedScene(std::vector<std::unique_ptr<GameObject>> objects, Scene scene);

    EngineOptions _options;
    World _world;
    // Slots stay where they were listed; their hook entries are keyed by that place.
    std::vector<SystemSlot> _systems;
    FrameHooks<EngineSystem> _fixedStepHooks;
    FrameHooks<EngineSystem> _renderHooks;
    FrameHooks<EngineSystem> _frameEndHooks;
    std::unique_ptr<SceneState> _scenes;
    double _fixedAccumulator = 0.0;
    double _realStart = 0.0;
    double _lastRealFrame = 0.0;
    bool _quitRequested = false;
    bool _quitSent = false;
    bool _inFrame = false;
};

template <typename T>
constexpr Engine::SystemHooks Engine::HooksOf() {
    return SystemHooks{
        !std::is_same_v<decltype(&T::FixedStep), decltype(&EngineSystem::FixedStep)>,
        !std::is_same_v<decltype(&T::Render), decltype(&EngineSystem::Render)>,
        !std::is_same_v<decltype(&T::OnFrameEnd), decltype(&EngineSystem::OnFrameEnd)>,
    };
}

template <typename T, typename... Args>
T& Engine::AddSystem(Args&&... args) {
    static_assert(std::is_base_of_v<EngineSystem, T>, "AddSystem<T> needs an EngineSystem type");
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *system;
    AddSystemImpl(typeid(T), std::move(system), nullptr, HooksOf<T>());
    return result;
}

template <typename T>
void Engine::ListSystem() {
    static_assert(std::is_base_of_v<EngineSystem, T>, "ListSystem<T> needs an EngineSystem type");
    AddSystemImpl(
        typeid(T), nullptr, [] { return std::unique_ptr<EngineSystem>(std::make_unique<T>()); },
        HooksOf<T>());
}

template <typename T>
T* Engine::System() {
    return static_cast<T*>(BuildSystem(typeid(T)));
}

template <typename T>
T* Engine::GetSystem() const {
    const SystemSlot* slot = FindSlot(typeid(T));
    return slot != nullptr ? static_cast<T*>(slot->system.get()) : nullptr;
}

}  // namespace Platform
