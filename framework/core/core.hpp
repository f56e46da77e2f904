#pragma once
// The root of the framework: a settings asset (assets/settings/Core.json) booted once by the
// persistent `CoreBehaviour` of the first scene. Once booted it owns the service registry and
// the save manager, holds the network-corrected clock, ticks services and autosave every frame,
// saves when the app is paused or quits, and gives class-wide access to itself (`Instance`), to
// services (`GetService<T>`) and to the end of initialisation (`OnInitialized`).
//
// Boot (`Initialize`), in order; every step is observable:
//   1-2. refused (error logged, nothing changes) when this asset is already Instance or is not
//        fresh;
//   3.   state Initializing, Instance = this, the save manager becomes the current one;
//   4.   the clock instance is taken (created if needed) with the asset's time server, unless
//        the command line named another;
//   5.   the save manager is told no reload runs;
//   6.   the registry is built from `serviceCreators` (GetService works from here on);
//   7.   InjectServices is raised (handlers may AddService);
//   8.   every service initialises; a failure stops the boot with the wrapped error, leaving
//        the state Initializing and Instance set;
//   9.   the stack-trace settings of the running platform are applied;
//   10.  the `onInitialize` listeners run, then the waiting OnInitialized actions;
//   11.  the saved game is loaded unless a listener already did;
//   12.  state Initialized.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/core_initialized_event_listener.hpp"
#include "framework/core/initialization_state.hpp"
#include "framework/core/inline_asset.hpp"
#include "framework/core/service_creator.hpp"
#include "framework/core/service_locator.hpp"
#include "framework/core/stack_trace_verbosity.hpp"
#include "framework/serialization/save_game_manager.hpp"
#include "framework/time/unbiased_time.hpp"
#include "platform/clock/date_time.hpp"
#include "platform/core/event.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/settings_asset.hpp"

namespace Fennowcraft {

class Core : public Platform::SettingsAsset {
public:
    static constexpr std::string_view CATEGORY = "Core";
    // The asset's name among the settings assets.
    static constexpr std::string_view ASSET_NAME = "Core";

    // --- Settings (the asset's fields) --------------------------------------------------------
    std::vector<InlineAsset<ServiceCreator>> serviceCreators;             // in registration order
    std::vector<InlineAsset<CoreInitializedEventListener>> onInitialize;  // empty: none
    StackTraceVerbosity editorStackTraceVerbosity;  // every platform other than Android and iOS
    StackTraceVerbosity androidStackTraceVerbosity;
    StackTraceVerbosity iosStackTraceVerbosity;
    SaveGameManager save;
    // Time server of the clock; empty keeps the clock's default. The command line wins.
    std::string ntpServer;

    Core();
    ~Core() override;

    void VisitFields(Platform::FieldVisitor& visitor) override;

    // --- Class-wide ---------------------------------------------------------------------------
    // The booted Core; none before boot and after shutdown (and once the asset is unloaded).
    static Platform::Ref<Core> Instance();

    // Adds an action to run once Core is initialised: at once (and not kept) when Instance is
    // Initialized, else when the next boot reaches step 10. An action added after step 10 of a
    // boot is kept but not run by that boot.
    static Platform::EventToken AddOnInitialized(std::function<void()> action);
    static bool RemoveOnInitialized(Platform::EventToken token);

    // The registered service of type T, or none with an error logged: "Core instance could not
    // be found!" without Instance, "Core has not been initialized!" before the registry exists,
    // else the registry's answer (`ServiceLocator::GetService`).
    template <typename T>
    static T* GetService();

    // Restarts the booted Core (acts on Instance; nothing when there is none): saving off,
    // state Restarting, restartable services told, the stored game reloaded, saving on, state
    // Initialized.
    static void Restart();

    // A time server that wins over every Core asset's `ntpServer` (the `--ntp-server` option);
    // empty removes the override.
    static void SetNtpServerOverride(std::string host);
    static const std::string& NtpServerOverride();

    // --- This asset ---------------------------------------------------------------------------
    void Initialize();
    bool IsInitialized() const { return _initializationState == InitializationState::Initialized; }
    InitializationState State() const { return _initializationState; }

    // The clock's time (local, and the same instant in UTC); the start of the calendar (tick 0)
    // before boot.
    Platform::DateTime CurrentTimeLocal() const;
    Platform::DateTime CurrentTimeUtc() const;
    [[deprecated("Please use CurrentTimeUtc instead")]] Platform::DateTime CurrentTime() const {
        return CurrentTimeUtc();
    }
    bool TimeConfidenceHigh() const;
    Platform::Ref<UnbiasedTime> UnbiasedTimeInstance() const { return _unbiasedTime; }

    // Raised once inside Initialize (step 7) so that others can add services.
    Platform::Event<>& InjectServices() { return _injectServices; }
    // Adds a service to the registry (meant for InjectServices handlers). Logs "Core has not
    // been initialized!" and does nothing before the registry exists.
    void AddService(std::shared_ptr<IFennowService> service);
    void AddService(IFennowService& service);
    // The registry; none before step 6.
    ServiceLocator* Services() const { return _services.get(); }

    // Has no effect.
    void ClearSaveAndQuit() {}

    // --- Called by CoreBehaviour ------------------------------------------------------------
    void OnUpdate();
    void OnPause(bool pauseStatus);
    void OnQuit();

private:
    void OnInitialize();
    void ApplyStackTraceVerbosity();
    void Shutdown();
    void ReleaseInstance();
    static void InvokeWaitingActions();

    InitializationState _initializationState = InitializationState::NotInitialized;
    Platform::Ref<UnbiasedTime> _unbiasedTime;
    std::unique_ptr<ServiceLocator> _services;
    Platform::Event<> _injectServices;
};

namespace Detail {
// Logs the error of a service lookup that cannot reach a registry.
void ReportNoCore();
void ReportCoreNotInitialized();
}  // namespace Detail

template <typename T>
T* Core::GetService() {
    Core* core = Instance().Get();
    if (core == nullptr) {
        Detail::ReportNoCore();
        return nullptr;
    }
    if (core->_services == nullptr) {
        Detail::ReportCoreNotInitialized();
        return nullptr;
    }
    return core->_services->GetService<T>();
}

}  // namespace Fennowcraft
