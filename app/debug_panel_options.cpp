// The window's debug panel lists the game's debug options: their names, kinds and categories
// come from the options class's own listing, and every call goes through the static operations
// the reflection helpers find by name, as any developer console would reach them.
//
// Registered as the panel's default provider, so the windowed front end needs no wiring.

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/utilities/reflection_utilities.hpp"
#include "game/actors/ability_type.hpp"
#include "game/shell/debug_options.hpp"
#include "platform/window/debug_panel.hpp"

namespace {

using Fennowcraft::ReflectionUtilities;
using Fennowcraft::StaticMethod;
using AbilityType = Game::Player::Abilities::AbilityType;

const StaticMethod& Operation(std::string_view name) {
    const StaticMethod* method = ReflectionUtilities::GetStaticMethodFromDebugOptions(name);
    if (method == nullptr) throw std::runtime_error("no debug operation \"" + std::string(name) + "\"");
    return *method;
}

std::vector<Platform::DebugOption> ListDebugOptions() {
    std::vector<Platform::DebugOption> options;
    const auto abilities = DescribeEnum(AbilityType{});
    for (const Game::DebugOptions::Option& listed : Game::DebugOptions::Options()) {
        // Options whose operations are not registered are left out rather than shown broken.
        if (ReflectionUtilities::GetStaticMethodFromDebugOptions(listed.invoke) == nullptr) continue;
        Platform::DebugOption option;
        option.name = std::string(listed.name);
        option.category = std::string(listed.category);
        const std::string invoke(listed.invoke);
        if (listed.kind == Game::DebugOptions::Kind::Command) {
            option.kind = Platform::DebugOption::Kind::Command;
            option.run = [invoke] { Operation(invoke).Invoke(); };
        } else {
            const StaticMethod& read = Operation(listed.invoke);
            // The panel offers drop-downs of the ability types: the only enumeration settings.
            if (read.ReturnType() != typeid(AbilityType)) continue;
            option.kind = Platform::DebugOption::Kind::Choice;
            for (const Platform::EnumEntry& entry : abilities) option.choices.emplace_back(entry.name);
            option.get = [invoke, abilities]() -> int {
                const auto value = std::any_cast<AbilityType>(Operation(invoke).Invoke());
                for (std::size_t i = 0; i < abilities.size(); ++i) {
                    if (abilities[i].value == static_cast<std::int64_t>(value)) return static_cast<int>(i);
                }
                return -1;
            };
            const std::string assign(listed.assign);
            option.set = [assign, abilities](int index) {
                const auto value = static_cast<AbilityType>(abilities[static_cast<std::size_t>(index)].value);
                Operation(assign).Call(value);
            };
        }
        options.push_back(std::move(option));
    }
    return options;
}

[[maybe_unused]] const bool REGISTERED = [] {
    Platform::SetDefaultDebugOptionsProvider(&ListDebugOptions);
    return true;
}();

}  // namespace
