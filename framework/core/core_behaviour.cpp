/*
 * Lets the platform's component callbacks drive the Core asset. Awake decides whether this
 * component takes part and records it in a flag, which the frame, pause and quit callbacks test
 * before they pass anything on. They also test the Core reference, so one that is empty by then is
 * skipped.
 */
#include "framework/core/core_behaviour.hpp"

#include <exception>

#include "framework/log/dev_log.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Fennowcraft::CoreBehaviour, "CoreBehaviour")

namespace Fennowcraft {

void CoreBehaviour::VisitFields(Platform::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("core", core);
}

void CoreBehaviour::Awake() {
    _forwarding = false;
    if (!core) {
        DevLog::LogError(Core::CATEGORY, MISSING_CORE_MESSAGE);
        return;
    }
    // An Instance left in Initializing by a failed boot doesn't count as running, so this
    // component then goes on to boot its own asset.
    if (Core* running = Core::Instance().Get(); running != nullptr && running->IsInitialized()) {
        Platform::Destroy(gameObject());
        return;
    }
    transform().SetParent(nullptr);
    Platform::DontDestroyOnLoad(gameObject());
    // Set before the boot, so an exception from Initialize leaves forwarding on.
    _forwarding = true;
    try {
        core->Initialize();
    } catch (const std::exception& error) {
        DevLog::LogException(Core::CATEGORY, error);
    } catch (...) {
        DevLog::LogException(Core::CATEGORY, std::current_exception());
    }
}

void CoreBehaviour::Update() {
    if (_forwarding && core) core->OnUpdate();
}

void CoreBehaviour::OnApplicationPause(bool paused) {
    if (_forwarding && core) core->OnPause(paused);
}

void CoreBehaviour::OnApplicationQuit() {
    if (_forwarding && core) core->OnQuit();
}

}  // namespace Fennowcraft
