// The debug edit of a component field from text (`SetFieldFromText`), as a developer types a
// value for a field of a live component: the components of the first level scene (every game
// type that scene holds) and the scene tests' types (a field of every kind). The first two bytes
// pick the component and field, the rest is the text.
//
// An edit either applies or raises `LoadError`, and a refused edit leaves the field as it was;
// an applied value writes back as text that the edit takes again to the same value (a rotation,
// written as Euler angles, to the same rotation up to float rounding: near a pole other angles
// name it). Each input puts the field back as it found it, so inputs do not build on each other.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/presentation/tween_system.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/field_json.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/load_error.hpp"
#include "tests/platform/scene/test_types.hpp"

namespace {

using nlohmann::json;
using Platform::Component;

struct EditTarget {
    Component* component;
    std::string field;
};

std::vector<EditTarget> targets;

// Never destroyed: see scene_file_fuzzer.cpp. Set up with the game's physics and tweens, so
// that the level behaves as it does in the game.
Platform::Engine& TheEngine() {
    static Platform::Engine& engine = []() -> Platform::Engine& {
        auto* made = new Platform::Engine();
        made->ListSystem<Platform::PhysicsSystem>();
        made->ListSystem<Platform::TweenSystem>();
        return *made;
    }();
    return engine;
}

json FieldValue(Component& component, const std::string& field) {
    return Platform::FieldsToJson(component).at(field);
}

// The value of a rotation field (none for fields of other kinds), first setting it to `set`.
std::optional<Platform::Quaternion> Rotation(Component& component, const std::string& field,
                                             const std::optional<Platform::Quaternion>& set = std::nullopt) {
    struct Finder final : Platform::FieldVisitor {
        const std::string& name;
        const std::optional<Platform::Quaternion>& set;
        std::optional<Platform::Quaternion> found;
        Finder(const std::string& wanted, const std::optional<Platform::Quaternion>& value)
            : name(wanted), set(value) {}
        void OnField(std::string_view fieldName, Platform::FieldView view) override {
            if (fieldName != name || view.kind() != Platform::FieldKind::Quat) return;
            if (set) view.As<Platform::Quaternion>() = *set;
            found = view.As<Platform::Quaternion>();
        }
    } finder(field, set);
    Platform::FieldTarget(component).Visit(finder);
    return finder.found;
}

// The field holds what `expected` says: the same JSON, or for a rotation the same turn.
bool Holds(Component& component, const std::string& field, const json& expected,
           const std::optional<Platform::Quaternion>& turn) {
    if (!turn) return FieldValue(component, field) == expected;
    const std::optional<Platform::Quaternion> now = Rotation(component, field);
    return now && std::abs(glm::dot(glm::normalize(*now), glm::normalize(*turn))) > 1.0f - 1e-5f;
}

bool Edit(Component& component, const std::string& field, std::string_view text) {
    try {
        Platform::SetFieldFromText(component, field, text);
        return true;
    } catch (const Platform::LoadError& error) {
        // The error names the field, or the file the value named (a template that cannot load).
        ZH_FUZZ_CHECK(!error.problem().empty());
        ZH_FUZZ_CHECK(error.field().rfind(field, 0) == 0 ||
                      (!error.file().empty() && error.file() != "(debug edit)"));
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    Fuzz::SilenceStreams();
    Platform::AppPaths::SetAssetsDirectory(ZH_SOURCE_DIR "/assets");
    Platform::Engine& engine = TheEngine();
    engine.LoadSceneImmediately("The Outskirts");
    Platform::GameObject& tests = Platform::GameObject::Create("Fuzz Fields");
    tests.AddComponent<SceneTests::Everything>();
    tests.AddComponent<SceneTests::Special>();
    for (Component* component : engine.world().components()) {
        for (std::string& field : Platform::FieldNames(*component))
            targets.push_back({component, std::move(field)});
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || targets.empty()) return 0;
    const std::size_t pick = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % targets.size();
    const std::string_view text = Fuzz::Text(data + 2, size - 2);
    Component& component = *targets[pick].component;
    const std::string& field = targets[pick].field;

    const json before = FieldValue(component, field);
    const std::optional<Platform::Quaternion> beforeTurn = Rotation(component, field);
    if (!Edit(component, field, text)) {
        ZH_FUZZ_CHECK(FieldValue(component, field) == before);
        return 0;
    }
    const json edited = FieldValue(component, field);
    const std::optional<Platform::Quaternion> turn = Rotation(component, field);
    ZH_FUZZ_CHECK(Edit(component, field, edited.dump()));
    ZH_FUZZ_CHECK(Holds(component, field, edited, turn));

    ZH_FUZZ_CHECK(Edit(component, field, before.dump()));
    ZH_FUZZ_CHECK(Holds(component, field, before, beforeTurn));
    if (beforeTurn) Rotation(component, field, beforeTurn);  // exactly as it was, not as its angles
    return 0;
}
