// Damaged data files: the game's own asset files cut at every tenth byte, a scene cut while
// another is loaded, and files nested without limit. Each is a load error that names the file;
// nothing crashes and the scene that was there stays.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/settings_asset.hpp"
#include "platform/scene/templates.hpp"
#include "platform/scene/type_registry.hpp"
#include "tests/support/test_world.hpp"

namespace Faults {

class FaultProp : public Platform::Component {
public:
    float speed = 1.0f;
    std::string label;
    std::vector<float> weights;
    Platform::Ref<Platform::GameObject> target;
    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("label", label);
        v.Field("weights", weights);
        v.Field("target", target);
    }
};

class FaultSettings : public Platform::SettingsAsset {};

}  // namespace Faults

ZH_REGISTER_TYPE(Faults::FaultProp, "FaultProp")
ZH_REGISTER_TYPE(Faults::FaultSettings, "FaultSettings")

namespace {

using Platform::LoadError;
using Platform::Testing::TestWorld;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `text` as the asset `folder`/Cut.json and loads it the way the game loads that kind of
// file; the error it raised, or none.
std::optional<LoadError> LoadCut(TestWorld& world, const std::string& folder, const std::string& text) {
    world.WriteAsset(folder + "/Cut.json", text);
    try {
        if (folder == "scenes") {
            world.LoadScene("Cut");
        } else if (folder == "templates") {
            Platform::Templates::Get("Cut");
        } else {
            Platform::SettingsAssets::Load<Faults::FaultSettings>("Cut");
        }
    } catch (const LoadError& error) {
        return error;
    }
    return std::nullopt;
}

// The largest real file of each kind, cut at every tenth byte (each cut re-reads the whole rest
// of the file, so one file per kind keeps this fast while reaching every part of the format).
TEST(TruncatedDataFiles, TheGamesLargestFileOfEachKindCutAtEveryTenthByteIsAClearLoadError) {
    TestWorld world;
    world.UseTemporaryAssets();
    for (const char* folder : {"scenes", "templates", "settings"}) {
        std::filesystem::path largest;
        for (const auto& entry :
             std::filesystem::directory_iterator(Platform::Testing::SourceAssetsDirectory() / folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json" &&
                (largest.empty() || entry.file_size() > std::filesystem::file_size(largest))) {
                largest = entry.path();
            }
        }
        ASSERT_FALSE(largest.empty()) << folder;
        SCOPED_TRACE(largest.string());
        const std::string text = ReadFile(largest);
        // Cuts after the last closing brace only drop trailing blanks.
        const std::size_t end = text.find_last_of('}');
        ASSERT_NE(end, std::string::npos);
        for (std::size_t cut = 0; cut <= end; cut += 10) {
            const std::optional<LoadError> error = LoadCut(world, folder, text.substr(0, cut));
            ASSERT_TRUE(error.has_value()) << "cut at " << cut << " loaded";
            EXPECT_NE(error->file().find("Cut.json"), std::string::npos) << error->what();
            EXPECT_EQ(error->problem().rfind("malformed JSON", 0), 0u) << error->what();
        }
    }
}

TEST(TruncatedDataFiles, ACutSceneLeavesTheLoadedSceneAsItWas) {
    TestWorld world;
    world.WriteAsset("templates/Crate.json",
                     R"({"name": "Crate", "components": [{"type": "FaultProp", "label": "crate"}]})");
    const std::string scene = R"({"objects": [
        {"name": "Goal", "position": [0, 0, 9]},
        {"template": "Crate", "name": "Crate 1", "position": [2, 0, 5]},
        {"name": "Walker", "components": [{"type": "FaultProp", "speed": 2.5, "label": "walker",
                                           "weights": [0.25, 0.5], "target": "Goal"}],
         "children": [{"name": "Arm", "layer": 3}]}
    ]})";
    world.WriteAsset("scenes/Level.json", scene);
    world.LoadScene("Level");
    world.Step();

    for (std::size_t cut = 0; cut < scene.size() - 1; cut += 10) {
        const std::optional<LoadError> error = LoadCut(world, "scenes", scene.substr(0, cut));
        ASSERT_TRUE(error.has_value()) << "cut at " << cut;
        ASSERT_EQ(Platform::SceneManager::GetActiveScene().name, "Level") << "cut at " << cut;
    }
    world.Step();
    Platform::GameObject* walker = Platform::GameObject::Find("Walker");
    ASSERT_NE(walker, nullptr);
    const auto* prop = walker->GetComponent<Faults::FaultProp>();
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->label, "walker");
    EXPECT_EQ(prop->target.Get(), Platform::GameObject::Find("Goal"));
    EXPECT_NE(Platform::GameObject::Find("Crate 1"), nullptr);
}

// Nesting that would exhaust the stack while the file is read and built is refused instead;
// nesting far deeper than any real scene still loads.
TEST(DeeplyNestedDataFiles, AreALoadErrorNotAStackOverflow) {
    TestWorld world;
    auto nestedChildren = [](int levels) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < levels; ++i) text += R"({"name": "Level", "children": [)";
        for (int i = 0; i < levels; ++i) text += "]}";
        return text + "]}";
    };
    const int deep = 100'000;
    const std::string deepValue =
        R"({"objects": [{"name": "A", "components": [{"type": "FaultProp", "weights": )" +
        std::string(deep, '[') + std::string(deep, ']') + "}]}]}";
    for (const std::string& text : {nestedChildren(deep), deepValue}) {
        const std::optional<LoadError> error = LoadCut(world, "scenes", text);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->problem().find("nested deeper than"), std::string::npos) << error->what();
    }

    world.WriteAsset("scenes/Tall.json", nestedChildren(100));
    world.LoadScene("Tall");
    const Platform::GameObject* level = Platform::GameObject::Find("Level");
    ASSERT_NE(level, nullptr);
    int depth = 1;
    for (const Platform::Transform* t = &level->transform(); t->childCount() > 0; t = &t->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, 100);
}

}  // namespace
