/*
 * Registers a component whose Awake builds a line from its object's name and logs it; Message is
 * static, so the text needs no component.
 */
#include "framework/core/debug_only.hpp"

#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/log.hpp"

ZH_REGISTER_TYPE(Fennowcraft::DebugOnly, "DebugOnly")

namespace Fennowcraft {

std::string DebugOnly::Message(const std::string& objectName) {
    return "[Debug Only] object '" + objectName + "' is present and enabled in this build.";
}

void DebugOnly::Awake() { Platform::Log::Write(Platform::LogKind::Log, "", Message(gameObject().name())); }

}  // namespace Fennowcraft
