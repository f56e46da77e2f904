// The debug edit of a component field from text (`SetFieldFromText`), as a developer types a
// value for a field of a live component: the components of the first level scene (every game
// type that scene holds) and the scene tests' types (a field of every kind). The first two bytes
// pick the component and field, the rest is the text.
//
// An edit either applies or raises `LoadError`, and a refused edit leaves the field as it was;
// an applied value writes back as text that the edit takes again to the same value. Each input
// puts the field back as it found it, so inputs do not build on each other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/field_json.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/load_error.hpp"
#include "tests/platform/scene/test_types.hpp"

namespace {

using Platform::Component;
using nlohmann::json;

struct EditTarget {
    Component* component;
    std::string field;
};

std::vector<EditTarget> targets;

// Never destroyed: see scene_file_fuzzer.cpp.
Platform::Engine& TheEngine() {
    static Platform::Engine& engine = *new Platform::Engine();
    return engine;
}

json FieldValue(Component& component, const std::string& field) {
    return Platform::FieldsToJson(component).at(field);
}

bool Edit(Component& component, const std::string& field, std::string_view text) {
    try {
        Platform::SetFieldFromText(component, field, text);
        return true;
    } catch (const Platform::LoadError& error) {
        ZH_FUZZ_CHECK(!error.problem().empty() && error.field().rfind(field, 0) == 0);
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
        for (std::string& field : Platform::FieldNames(*component)) targets.push_back({component, std::move(field)});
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
    if (!Edit(component, field, text)) {
        ZH_FUZZ_CHECK(FieldValue(component, field) == before);
        return 0;
    }
    const json edited = FieldValue(component, field);
    ZH_FUZZ_CHECK(Edit(component, field, edited.dump()));
    ZH_FUZZ_CHECK(FieldValue(component, field) == edited);

    ZH_FUZZ_CHECK(Edit(component, field, before.dump()));
    ZH_FUZZ_CHECK(FieldValue(component, field) == before);
    return 0;
}
