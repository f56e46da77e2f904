#include "platform/scene/engine.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/core/main_thread_dispatcher.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_state.hpp"
#include "platform/scene/settings_asset.hpp"
#include "platform/scene/templates.hpp"

namespace Platform {

namespace {

Engine* currentEngine = nullptr;

double NowSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Resets the process-wide state an engine run depends on. Runs before the world is built.
struct FreshStart {
    FreshStart() {
        if (currentEngine != nullptr) throw std::logic_error("an engine is already running");
        Time::Reset();
        Input::Reset();
        MainThreadDispatcher::Clear();
        Templates::UnloadAll();
        SettingsAssets::UnloadAll();
    }
};

}  // namespace

Engine::Engine(EngineOptions options)
    : options_((FreshStart{}, options)), scenes_(std::make_unique<SceneState>()) {
    options_.frameDuration = std::max(options_.frameDuration, 0.001);
    currentEngine = this;
    realStart_ = NowSeconds();
    lastRealFrame_ = realStart_;
}

Engine::~Engine() {
    world_.DestroyAll();
    // Systems go in reverse order of registration: later ones may use earlier ones.
    while (!systems_.empty()) systems_.pop_back();
    Templates::UnloadAll();
    SettingsAssets::UnloadAll();
    MainThreadDispatcher::Clear();
    Input::Reset();
    if (currentEngine == this) currentEngine = nullptr;
}

Engine& Engine::Current() {
    if (currentEngine == nullptr) throw std::logic_error("no engine is running");
    return *currentEngine;
}

Engine* Engine::TryCurrent() { return currentEngine; }

void Engine::SetFrameDuration(double seconds) { options_.frameDuration = std::max(seconds, 0.001); }

void Engine::AddSystemImpl(std::type_index type, std::unique_ptr<EngineSystem> system) {
    if (FindSystem(type) != nullptr) throw std::logic_error("a system of this type is already registered");
    systems_.emplace_back(type, std::move(system));
}

EngineSystem* Engine::FindSystem(std::type_index type) const {
    for (const auto& [key, system] : systems_) {
        if (key == type) return system.get();
    }
    return nullptr;
}

// --- Frames -------------------------------------------------------------------------------------

void Engine::Step() {
    double frame = options_.frameDuration;
    double realtime = 0.0;
    if (options_.realClock) {
        const double now = NowSeconds();
        // After a stall (a minimised window, a debugger, a slow load) the next frame counts as
        // at most `maximumDeltaTime`, so nothing leaps across the level on the first frame back.
        frame = std::min(now - lastRealFrame_, options_.maximumDeltaTime);
        lastRealFrame_ = now;
        realtime = now - realStart_;
    } else {
        realtime = Time::realtimeSinceStartupAsDouble() + frame;
    }
    Time::AdvanceFrame(frame, realtime);

    struct FrameScope {
        bool& flag;
        explicit FrameScope(bool& f) : flag(f) { flag = true; }
        ~FrameScope() { flag = false; }
    } scope(inFrame_);
    ApplyPendingSceneLoad();                 // 1
    Input::Poll(Time::unscaledDeltaTime());  // 2
    MainThreadDispatcher::Drain();
    FixedSteps();             // 3
    world_.RunStarts();       // 4
    world_.RunUpdates();      // 5
    world_.RunSequences();    // 6
    world_.RunLateUpdates();  // 7
    if (options_.windowed) {  // 8
        for (auto& [type, system] : systems_) system->Render();
    }
    world_.ApplyRemovals();  // 9
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnFrameEnd();
}

void Engine::Run(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames && !quitRequested_; ++i) Step();
}

void Engine::FixedSteps() {
    const double step = static_cast<double>(Time::fixedDeltaTime());
    fixedAccumulator_ += std::min(static_cast<double>(Time::deltaTime()), options_.maximumDeltaTime);
    // The tolerance keeps float-rounded frame times from slipping a step (three 1/60 s frames
    // make exactly 2.5 steps of 0.02 s, and sums must land on whole steps where they should).
    while (fixedAccumulator_ >= step - 1e-9) {
        fixedAccumulator_ -= step;
        Time::BeginFixedStep();
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i].second->FixedStep(static_cast<float>(step));
        Time::EndFixedStep();
    }
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
}

// --- Scenes -------------------------------------------------------------------------------------

void Engine::ApplyPendingSceneLoad() {
    if (!scenes_->pending) return;
    const SceneState::Target target = *scenes_->pending;
    scenes_->pending.reset();
    const std::filesystem::path file = Detail::AssetFile("scenes", target.name);
    const std::string display = Detail::DisplayPath(file);
    auto objects = Detail::BuildScene(Detail::ParseJsonFile(file), display);
    ActivateLoadedScene(std::move(objects), Scene{target.buildIndex, target.name, scenes_->nextHandle++});
}

void Engine::LoadSceneImmediately(std::string_view name) {
    if (inFrame_) throw std::logic_error("LoadSceneImmediately inside a frame: use SceneManager::LoadScene");
    const auto target = scenes_->Resolve(name);
    if (!target) {
        const std::string display = Detail::DisplayPath(Detail::AssetFile("scenes", name));
        throw LoadError(display, "", "", "",
                        "no scene \"" + std::string(name) + "\" in the build list or as a file");
    }
    scenes_->pending = *target;
    ApplyPendingSceneLoad();
}

void Engine::LoadSceneImmediately(int buildIndex) {
    if (inFrame_) throw std::logic_error("LoadSceneImmediately inside a frame: use SceneManager::LoadScene");
    const auto target = scenes_->Resolve(buildIndex);
    if (!target) {
        throw LoadError(Detail::DisplayPath(BuildList::DefaultPath()), "", "", "",
                        "no scene with build index " + std::to_string(buildIndex));
    }
    scenes_->pending = *target;
    ApplyPendingSceneLoad();
}

void Engine::LoadSceneFromText(std::string_view json, std::string_view fileName, std::string_view sceneName) {
    if (inFrame_) throw std::logic_error("LoadSceneFromText inside a frame: use SceneManager::LoadScene");
    const std::string display(fileName);
    auto objects = Detail::BuildScene(Detail::ParseJsonText(json, display), display);
    ActivateLoadedScene(std::move(objects), Scene{scenes_->List().IndexOf(sceneName), std::string(sceneName),
                                                  scenes_->nextHandle++});
}

void Engine::ActivateLoadedScene(std::vector<std::unique_ptr<GameObject>> objects, Scene scene) {
    const Scene outgoing = world_.activeScene();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnSceneUnloading(outgoing);
    world_.UnloadSceneObjects(scene);
    world_.Adopt(std::move(objects));
    scenes_->sceneLoaded.Invoke(scene);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnSceneLoaded(scene);
}

// --- App notifications --------------------------------------------------------------------------

void Engine::SendApplicationPause(bool paused) { world_.SendApplicationPause(paused); }
void Engine::SendApplicationFocus(bool focused) { world_.SendApplicationFocus(focused); }

void Engine::SendApplicationQuit() {
    if (quitSent_) return;
    quitSent_ = true;
    world_.SendApplicationQuit();
}

}  // namespace Platform
