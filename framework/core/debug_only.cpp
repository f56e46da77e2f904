#include "framework/core/debug_only.hpp"

#include "platform/scene/field_json.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/log.hpp"

ZH_REGISTER_TYPE(Fennowcraft::DebugOnly, "DebugOnly")

namespace Fennowcraft {

std::string DebugOnly::Message(const std::string& objectName) {
    return "[Debug Only] object '" + objectName + "' is present and enabled in this build.";
}

void DebugOnly::Awake() {
    // The object's path is the line's context.
    Platform::Log::Write(Platform::LogKind::Log, Platform::ObjectPath(gameObject()),
                         Message(gameObject().name()));
}

}  // namespace Fennowcraft
