/*
 * Runs the frame loop of one engine, owns its list of systems and switches scenes. Each system has
 * a slot whose index is also its key in three hook lists, so a system built late still runs at the
 * place it was listed. Loads by name or index resolve to a pending target that
 * ApplyPendingSceneLoad consumes, either at the start of a frame or at once between frames. Loads
 * from text skip the pending target. Every load ends in ActivateLoadedScene, and only after the
 * new objects are built.
 */
#include "platform/scene/engine.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/core/main_thread_dispatcher.hpp"
#include "platform/core/random.hpp"
#include "platform/core/run_state.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_state.hpp"

namespace Platform {

namespace {

// Set once construction has finished and cleared last in the destructor, so objects and systems
// being torn down can still reach the engine through Current().
Engine* currentEngine = nullptr;

// The origin of a steady clock is arbitrary, so only differences between two readings mean
// anything. It never runs backwards, which keeps real frame durations from being negative.
double NowSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Puts the process-wide state of a run back to that of a fresh process (see RunState), then
// seeds the shared random source. Runs before the world is built.
struct FreshStart {
    // The check comes before the reset, so a second engine fails without disturbing the state of
    // the one that is running.
    explicit FreshStart(std::uint64_t seed) {
        if (currentEngine != nullptr) throw std::logic_error("an engine is already running");
        RunState::ResetAll();
        Random::InitState(seed);
    }
};

}  // namespace

// The comma expression runs FreshStart first and then yields the options to copy. It sits in this
// initializer because _options is the first member declared, hence initialized before _world;
// moving another member ahead of it would let that member be built on the previous run's state.
Engine::Engine(EngineOptions options)
    : _options((FreshStart{options.seed}, options)), _scenes(std::make_unique<SceneState>()) {
    // A zero or negative duration becomes 1 ms, so game time moves on in each frame.
    _options.frameDuration = std::max(_options.frameDuration, 0.001);
    currentEngine = this;
    _realStart = NowSeconds();
    _lastRealFrame = _realStart;
}

Engine::~Engine() {
    // Objects go first, while the systems and hook lists their teardown code may use still exist.
    _world.DestroyAll();
    // The hook lists hold plain pointers to the systems, so they are emptied before the systems
    // are freed.
    _fixedStepHooks.Clear();
    _renderHooks.Clear();
    _frameEndHooks.Clear();
    // Systems go in reverse order of registration: later ones may use earlier ones.
    while (!_systems.empty()) _systems.pop_back();
    // Comes after objects and systems are gone, so that whatever their teardown changed is reset
    // too.
    RunState::ResetAll();
    if (currentEngine == this) currentEngine = nullptr;
}

Engine& Engine::Current() {
    if (currentEngine == nullptr) throw std::logic_error("no engine is running");
    return *currentEngine;
}

Engine* Engine::TryCurrent() { return currentEngine; }

void Engine::SetFrameDuration(double seconds) { _options.frameDuration = std::max(seconds, 0.001); }

// Shared by AddSystem, which passes a built system and no factory, and ListSystem, which passes a
// factory and no system. On a duplicate type the throw also destroys the system just passed in.
void Engine::AddSystemImpl(std::type_index type, std::unique_ptr<EngineSystem> system, SystemFactory make,
                           SystemHooks hooks) {
    if (FindSlot(type) != nullptr) throw std::logic_error("a system of this type is already registered");
    const std::size_t at = _systems.size();
    _systems.push_back(SystemSlot{type, make, std::move(system), hooks});
    // Idle until built: the place in the order is taken now.
    for (FrameHooks<EngineSystem>* list : {&_fixedStepHooks, &_renderHooks, &_frameEndHooks})
        list->Add(nullptr, at, true);
    if (_systems[at].system) ActivateHooks(at);
}

// Every list gets the pointer, but only overridden hooks are woken. A type that overrides just
// FixedStep is active in _fixedStepHooks and stays idle in the other two.
void Engine::ActivateHooks(std::size_t at) {
    const SystemSlot& slot = _systems[at];
    const std::pair<FrameHooks<EngineSystem>*, bool> lists[] = {{&_fixedStepHooks, slot.hooks.fixedStep},
                                                                {&_renderHooks, slot.hooks.render},
                                                                {&_frameEndHooks, slot.hooks.frameEnd}};
    for (const auto& [list, overridden] : lists) {
        list->SetTarget(at, slot.system.get());
        list->SetIdle(at, !overridden);
    }
}

const Engine::SystemSlot* Engine::FindSlot(std::type_index type) const {
    for (const SystemSlot& slot : _systems) {
        if (slot.type == type) return &slot;
    }
    return nullptr;
}

EngineSystem* Engine::BuildSystem(std::type_index type) {
    for (std::size_t at = 0; at < _systems.size(); ++at) {
        SystemSlot& slot = _systems[at];
        if (slot.type != type) continue;
        // An empty slot can only come from ListSystem, so its factory is set. If the factory
        // throws, the slot stays empty and the next request tries again.
        if (!slot.system) {
            slot.system = slot.make();
            ActivateHooks(at);
        }
        return slot.system.get();
    }
    return nullptr;
}

std::vector<EngineSystem*> Engine::Systems() const {
    std::vector<EngineSystem*> built;
    for (const SystemSlot& slot : _systems) {
        if (slot.system) built.push_back(slot.system.get());
    }
    return built;
}

// The scene events, by index, built ones only: a hook may build a listed system (its slot is
// already in place).
template <typename Call>
void Engine::ForEachSystem(Call call) {
    // A system built by a hook during this loop still gets the call when its slot lies ahead of i,
    // but not when it lies behind.
    for (std::size_t i = 0; i < _systems.size(); ++i) {
        if (EngineSystem* system = _systems[i].system.get()) call(*system);
    }
}

// --- Frames -------------------------------------------------------------------------------------

void Engine::Step() {
    double frame = _options.frameDuration;
    double realtime = 0.0;
    if (_options.realClock) {
        const double now = NowSeconds();
        // After a stall (a minimised window, a debugger, a slow load) the next frame counts as
        // at most `maximumDeltaTime`, so nothing leaps across the level on the first frame back.
        frame = std::min(now - _lastRealFrame, _options.maximumDeltaTime);
        // Time cut off by the cap is dropped, not made up later: after a 5 s stall the frame lasts
        // 1/3 s by default, while realtime advances by the full 5 s.
        _lastRealFrame = now;
        realtime = now - _realStart;
    } else {
        realtime = Time::realtimeSinceStartupAsDouble() + frame;
    }
    Time::AdvanceFrame(frame, realtime);

    // Clears the flag on every way out, including a LoadError from the pending load; otherwise the
    // immediate loads would go on refusing between frames.
    struct FrameScope {
        bool& flag;
        explicit FrameScope(bool& f) : flag(f) { flag = true; }
        ~FrameScope() { flag = false; }
    } scope(_inFrame);
    ApplyPendingSceneLoad();                 // 1
    Input::Poll(Time::unscaledDeltaTime());  // 2
    MainThreadDispatcher::Drain();
    FixedSteps();             // 3
    _world.RunStarts();       // 4
    _world.RunUpdates();      // 5
    _world.RunSequences();    // 6
    _world.RunLateUpdates();  // 7
    if (_options.windowed) {  // 8
        _renderHooks.Run([](EngineSystem& system) { system.Render(); });
    }
    _world.ApplyRemovals();  // 9
    _frameEndHooks.Run([](EngineSystem& system) { system.OnFrameEnd(); });
}

void Engine::Run(std::int64_t frames) {
    // Quit is looked at between frames only, so the frame that requests it runs to its end.
    for (std::int64_t i = 0; i < frames && !_quitRequested; ++i) Step();
}

// The remainder carries over between frames. With 1/60 s frames and 0.02 s steps, the first frame
// runs no step and each of the next five runs one: five steps in 0.1 s.
void Engine::FixedSteps() {
    const double step = static_cast<double>(Time::fixedDeltaTime());
    // Read before the first BeginFixedStep, since deltaTime reports the step length while a step
    // runs.
    _fixedAccumulator += std::min(static_cast<double>(Time::deltaTime()), _options.maximumDeltaTime);
    // The tolerance keeps float-rounded frame times from slipping a step (three 1/60 s frames
    // make exactly 2.5 steps of 0.02 s, and sums must land on whole steps where they should).
    while (_fixedAccumulator >= step - 1e-9) {
        _fixedAccumulator -= step;
        Time::BeginFixedStep();
        _fixedStepHooks.Run([&](EngineSystem& system) { system.FixedStep(static_cast<float>(step)); });
        Time::EndFixedStep();
    }
    // A step let through by the tolerance can leave a tiny negative remainder, which is cleared
    // here.
    if (_fixedAccumulator < 0.0) _fixedAccumulator = 0.0;
}

// --- Scenes -------------------------------------------------------------------------------------

void Engine::ApplyPendingSceneLoad() {
    if (!_scenes->pending) return;
    const SceneState::Target target = *_scenes->pending;
    // Cleared before anything below can throw, so a failing load is reported once and not retried
    // every frame.
    _scenes->pending.reset();
    const std::filesystem::path file = Detail::AssetFile("scenes", target.name);
    const std::string display = Detail::DisplayPath(file);
    // The new scene is built completely before the old one is touched, which is what keeps the old
    // scene in place on a LoadError.
    auto objects = Detail::BuildScene(Detail::ParseJsonFile(file), display);
    ActivateLoadedScene(std::move(objects), Scene{target.buildIndex, target.name, _scenes->nextHandle++});
}

void Engine::LoadSceneImmediately(std::string_view name) {
    if (_inFrame) throw std::logic_error("LoadSceneImmediately inside a frame: use SceneManager::LoadScene");
    const auto target = _scenes->Resolve(name);
    if (!target) {
        const std::string display = Detail::DisplayPath(Detail::AssetFile("scenes", name));
        throw LoadError(display, "", "", "",
                        "no scene \"" + std::string(name) + "\" in the build list or as a file");
    }
    // Replaces a target that was already pending, so that earlier request is never loaded.
    _scenes->pending = *target;
    ApplyPendingSceneLoad();
}

void Engine::LoadSceneImmediately(int buildIndex) {
    if (_inFrame) throw std::logic_error("LoadSceneImmediately inside a frame: use SceneManager::LoadScene");
    const auto target = _scenes->Resolve(buildIndex);
    if (!target) {
        throw LoadError(Detail::DisplayPath(BuildList::DefaultPath()), "", "", "",
                        "no scene with build index " + std::to_string(buildIndex));
    }
    _scenes->pending = *target;
    ApplyPendingSceneLoad();
}

// Leaves a pending target alone: the next Step will still apply it and replace the scene loaded
// here.
void Engine::LoadSceneFromText(std::string_view json, std::string_view fileName, std::string_view sceneName) {
    if (_inFrame) throw std::logic_error("LoadSceneFromText inside a frame: use SceneManager::LoadScene");
    const std::string display(fileName);
    auto objects = Detail::BuildScene(Detail::ParseJsonText(json, display), display);
    ActivateLoadedScene(std::move(objects), Scene{_scenes->List().IndexOf(sceneName), std::string(sceneName),
                                                  _scenes->nextHandle++});
}

// Systems hear of the unloading while the old objects still exist. Once the new objects are
// adopted, sceneLoaded listeners run before the systems' OnSceneLoaded.
void Engine::ActivateLoadedScene(std::vector<std::unique_ptr<GameObject>> objects, Scene scene) {
    // A copy, taken before the world is given the new scene.
    const Scene outgoing = _world.activeScene();
    ForEachSystem([&](EngineSystem& system) { system.OnSceneUnloading(outgoing); });
    _world.UnloadSceneObjects(scene);
    _world.Adopt(std::move(objects));
    _scenes->sceneLoaded.Invoke(scene);
    ForEachSystem([&](EngineSystem& system) { system.OnSceneLoaded(scene); });
}

// --- App notifications --------------------------------------------------------------------------

void Engine::SendApplicationPause(bool paused) { _world.SendApplicationPause(paused); }
void Engine::SendApplicationFocus(bool focused) { _world.SendApplicationFocus(focused); }

void Engine::SendApplicationQuit() {
    if (_quitSent) return;
    // Set before the call, so a quit handler that gets back here does not notify the components
    // twice.
    _quitSent = true;
    _world.SendApplicationQuit();
}

}  // namespace Platform
