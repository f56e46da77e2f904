/*
 * Boots, runs and shuts down the game's central object, which publishes itself in a process-wide
 * slot. Initialize sets up the clock, the save manager and the services in that order, then runs
 * the listeners and waiting actions, and loads the save data last. After that, updates drive the
 * services and the autosave, while pausing and quitting save. The state field makes boot a
 * one-time step for each Core, and the static functions reach the running one through the slot.
 */
#include "framework/core/core.hpp"

#include <exception>
#include <utility>

#include "framework/log/dev_log.hpp"
#include "platform/core/run_state.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/app_identity.hpp"

ZH_REGISTER_TYPE(Fennowcraft::ServiceCreator, "ServiceCreator", Platform::SettingsAsset)
ZH_REGISTER_TYPE(Fennowcraft::CoreInitializedEventListener, "CoreInitializedEventListener",
                 Platform::SettingsAsset)
ZH_REGISTER_TYPE(Fennowcraft::Core, "Core", Platform::SettingsAsset)

namespace Fennowcraft {

namespace {

Platform::Ref<Core>& InstanceSlot() {
    static Platform::Ref<Core> instance;
    return instance;
}

// Actions waiting for the next boot to reach its listener step.
Platform::Event<>& WaitingActions() {
    static Platform::Event<> actions;
    return actions;
}

// A command-line option of the process: kept across runs.
std::string& NtpOverrideSlot() {
    static std::string host;
    return host;
}

// Empties the slot and the queue so that neither a Core nor a waiting action carries over from an
// earlier run.
const Platform::RunState::Reset RESET_CORE{[] {
    InstanceSlot().Reset();
    WaitingActions().Clear();
}};

}  // namespace

namespace Detail {
void ReportNoCore() { DevLog::LogError(Core::CATEGORY, "Core instance could not be found!"); }
void ReportCoreNotInitialized() { DevLog::LogError(Core::CATEGORY, "Core has not been initialized!"); }
}  // namespace Detail

Core::Core() = default;

Core::~Core() {
    if (InstanceSlot().Get() == this) ReleaseInstance();
    // Checked again here because the call above is skipped when this Core is not in the slot.
    // `save` is a member, so a pointer left to it would dangle.
    if (SaveGameManager::Current() == &save) SaveGameManager::SetCurrent(nullptr);
}

void Core::VisitFields(Platform::FieldVisitor& visitor) {
    visitor.Field("serviceCreators", serviceCreators);
    visitor.Field("onInitialize", onInitialize);
    visitor.Field("editorStackTraceVerbosity", editorStackTraceVerbosity);
    visitor.Field("androidStackTraceVerbosity", androidStackTraceVerbosity);
    visitor.Field("iosStackTraceVerbosity", iosStackTraceVerbosity);
    visitor.Field("save", save);
    visitor.Field("ntpServer", ntpServer);
}

// --- Class-wide --------------------------------------------------------------------------------

Platform::Ref<Core> Core::Instance() { return InstanceSlot(); }

// An action runs at once if the Core is already initialised, and the empty token says there is
// nothing to remove. Otherwise it is queued, and the token works with RemoveOnInitialized until
// the boot clears the queue.
Platform::EventToken Core::AddOnInitialized(std::function<void()> action) {
    if (!action) return {};
    if (Core* core = InstanceSlot().Get(); core != nullptr && core->IsInitialized()) {
        action();
        return {};
    }
    return WaitingActions().Add(std::move(action));
}

bool Core::RemoveOnInitialized(Platform::EventToken token) { return WaitingActions().Remove(token); }

void Core::SetNtpServerOverride(std::string host) { NtpOverrideSlot() = std::move(host); }

const std::string& Core::NtpServerOverride() { return NtpOverrideSlot(); }

void Core::Restart() {
    Core* core = InstanceSlot().Get();
    if (core == nullptr) {
        Detail::ReportNoCore();
        return;
    }
    DevLog::Log(CATEGORY, "Core Restarting");
    // Saving stays off while services restart and records reload, so a state in between is not
    // stored.
    core->save.SetEnableSaveGame(false);
    core->_initializationState = InitializationState::Restarting;
    // The slot is filled before the locator is made, so a Core found there may not have services
    // yet.
    if (core->_services) core->_services->RestartServices();
    // An error here leaves saving disabled, so a half-reloaded game is never written over the
    // stored one.
    core->save.Reload();
    core->save.SetEnableSaveGame(true);
    DevLog::Log(CATEGORY, "Core Restart complete");
    core->_initializationState = InitializationState::Initialized;
}

// --- Boot --------------------------------------------------------------------------------------

void Core::Initialize() {
    if (InstanceSlot().Get() == this) {
        DevLog::LogError(CATEGORY, "Core already exists!");
        return;
    }
    // Also stops a Core that was shut down: its slot is empty again, but its state never returns
    // to NotInitialized.
    if (_initializationState != InitializationState::NotInitialized) {
        DevLog::LogError(CATEGORY, "Core has already been initialized!");
        return;
    }

    _initializationState = InitializationState::Initializing;
    // Published before the services start, because their Initialize may look up Core::Instance()
    // and throws when it finds none.
    InstanceSlot() = Platform::Ref<Core>(this);
    SaveGameManager::SetCurrent(&save);

    // The process-wide override wins over the asset's field. When both are empty, the clock's
    // server settings are left alone.
    const std::string& server = NtpOverrideSlot().empty() ? ntpServer : NtpOverrideSlot();
    if (!server.empty()) UnbiasedTime::SetDefaultNtpServer(server);
    _unbiasedTime = UnbiasedTime::Instance();
    // A clock that already existed (placed in a scene) keeps running; it asks the new server
    // from its next attempt on.
    if (!server.empty() && _unbiasedTime) _unbiasedTime->ntpServer = server;

    save.Initialize();

    // Plain pointers in list order; the creators stay owned by `serviceCreators`.
    std::vector<ServiceCreator*> creators;
    creators.reserve(serviceCreators.size());
    for (const InlineAsset<ServiceCreator>& creator : serviceCreators) creators.push_back(creator.Get());
    _services = std::make_unique<ServiceLocator>(creators);

    // Runs between building the locator and initialising it, so the hook finds the locator in
    // place but its services not yet started.
    if (!_injectServices.Empty()) _injectServices.Invoke();

    _services->Initialize();

    ApplyStackTraceVerbosity();

    OnInitialize();

    // Comes after the services and listeners so that the save handlers they register are known
    // when records are handed out. Code run from OnInitialize therefore cannot count on stored
    // data yet.
    save.CreateOrLoadSaveData(true);

    _initializationState = InitializationState::Initialized;
}

void Core::OnInitialize() {
    // By index: a listener may change the list; entries added meanwhile run too.
    for (std::size_t i = 0; i < onInitialize.size(); ++i) {
        CoreInitializedEventListener* listener = onInitialize[i].Get();
        if (listener == nullptr) {
            // A missing entry costs only itself; the remaining listeners still run.
            DevLog::LogError(CATEGORY, "onInitialize listener {0} is missing; it is skipped", i);
            continue;
        }
        listener->OnInitialize(*this);
    }
    InvokeWaitingActions();
}

void Core::InvokeWaitingActions() {
    Platform::Event<>& actions = WaitingActions();
    // Actions added while the list runs are not run and go with the list.
    if (!actions.Empty()) actions.Invoke();
    // Empties the queue so that an action runs for one boot only.
    actions.Clear();
}

void Core::ApplyStackTraceVerbosity() {
    switch (Platform::AppIdentity::Platform()) {
        case Platform::RuntimePlatform::Android:
            androidStackTraceVerbosity.Apply();
            break;
        case Platform::RuntimePlatform::IPhone:
            iosStackTraceVerbosity.Apply();
            break;
        // Desktop platforms share the editor setting, as does any other platform without a case.
        default:
            editorStackTraceVerbosity.Apply();
            break;
    }
}

// --- Running -----------------------------------------------------------------------------------

Platform::DateTime Core::CurrentTimeLocal() const {
    if (const UnbiasedTime* clock = _unbiasedTime.Get()) return clock->Now();
    // Without a clock the result is the zero DateTime, still marked Local, so callers get a value
    // and not an error.
    return Platform::DateTime{0, Platform::DateTimeKind::Local};
}

// The clock's own UTC reading: converting the local reading back would be ambiguous in the hour
// that a daylight-saving change repeats.
Platform::DateTime Core::CurrentTimeUtc() const {
    if (const UnbiasedTime* clock = _unbiasedTime.Get()) return clock->UtcNow();
    return Platform::DateTime{0, Platform::DateTimeKind::Utc};
}

bool Core::TimeConfidenceHigh() const {
    const UnbiasedTime* clock = _unbiasedTime.Get();
    // A missing clock counts as low confidence.
    return clock != nullptr && clock->ConfidenceIsHigh();
}

void Core::AddService(std::shared_ptr<IFennowService> service) {
    // The locator exists only once Initialize has built it; a service offered earlier is logged
    // and dropped, not queued.
    if (!_services) {
        Detail::ReportCoreNotInitialized();
        return;
    }
    _services->AddService(std::move(service));
}

void Core::AddService(IFennowService& service) {
    if (!_services) {
        Detail::ReportCoreNotInitialized();
        return;
    }
    _services->AddService(service);
}

void Core::OnUpdate() {
    // Services go first, so the autosave check sees what they changed in this update.
    if (_services) _services->UpdateServices();
    save.HandleAutoSave();
}

void Core::OnPause(bool pauseStatus) {
    DevLog::Log(CATEGORY, "OnApplicationPause: {0}", pauseStatus);
    // Only going into pause saves; resuming just logs.
    if (pauseStatus) save.SaveGame();
}

void Core::OnQuit() {
    DevLog::Log(CATEGORY, "OnApplicationQuit");
    try {
        // Must precede Shutdown, because disabling a service may drop its record, as
        // BaseFennowService with save data does, and leave nothing to write. Errors are caught so
        // that the shutdown still happens.
        save.SaveGame();
    } catch (const std::exception& error) {
        DevLog::LogException(CATEGORY, error);
    } catch (...) {
        DevLog::LogException(CATEGORY, std::current_exception());
    }
    Shutdown();
}

void Core::Shutdown() {
    DevLog::Log(CATEGORY, "Shutdown");
    _initializationState = InitializationState::ShuttingDown;
    // Services are disabled while the slot is still filled, so their Disable can reach
    // Core::Instance().
    if (_services) _services->DisableServices();
    ReleaseInstance();
    _initializationState = InitializationState::ShutDown;
}

// Both checks compare with this object, so a different Core or save manager that has since become
// current is left in place. That also makes a second call harmless, as when the destructor follows
// Shutdown.
void Core::ReleaseInstance() {
    if (InstanceSlot().Get() == this) InstanceSlot().Reset();
    if (SaveGameManager::Current() == &save) SaveGameManager::SetCurrent(nullptr);
}

}  // namespace Fennowcraft
