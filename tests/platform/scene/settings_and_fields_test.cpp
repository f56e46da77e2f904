// Settings assets loaded by name and shared, and the one field list as JSON (listing, editing).

#include <gtest/gtest.h>

#include "platform/scene/field_json.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/settings_asset.hpp"
#include "tests/platform/scene/test_types.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using namespace SceneTests;
using Platform::Testing::TestWorld;

// Takes data from JSON text into typed objects and back. The first test writes settings files,
// loads a scene that links to one, and checks that every request for the name yields the same
// object. The second loads a component with many kinds of field, lists it as JSON, reads that
// listing into a fresh component and then edits single fields from text.
TEST(SettingsAssetTest, LoadedOnceSharedAndLinkedByName) {
    TestWorld world;
    // Main and Backup name each other as fallback, so loading has to cope with a cycle. Both files
    // are written before the scene that refers to them is loaded.
    world.WriteAsset("settings/Main.json", R"({"type": "TestSettings", "level": 4, "fallback": "Backup"})");
    world.WriteAsset("settings/Backup.json", R"({"level": 2, "fallback": "Main"})");  // type from the request
    world.LoadSceneFromText(
        R"({"objects": [{"name": "A", "components": [{"type": "Everything", "settings": "Main"}]}]})");

    TestSettings& main = SettingsAssets::Load<TestSettings>("Main");
    EXPECT_EQ(&main, &SettingsAssets::Load<TestSettings>("Main"));
    EXPECT_EQ(main.level, 4);
    EXPECT_EQ(main.title, "untitled");
    // The scene link, the fallback cycle and two direct loads all asked for Main, yet OnLoaded ran
    // once.
    EXPECT_EQ(main.loadedCalls, 1);
    ASSERT_TRUE(main.fallback);
    EXPECT_EQ(main.fallback->level, 2);
    EXPECT_EQ(main.fallback->fallback.Get(), &main);  // cycles are fine
    EXPECT_EQ(FindObjectOfType<Everything>()->settings.Get(), &main);
    // The name exists but holds a TestSettings, so asking for another type is an error.
    EXPECT_THROW(SettingsAssets::Load<OtherSettings>("Main"), LoadError);

    auto& added = SettingsAssets::Add("Coded", std::make_unique<TestSettings>());
    EXPECT_EQ(added.name(), "Coded");
    // A name already in use is refused, not replaced.
    EXPECT_THROW(SettingsAssets::Add("Coded", std::make_unique<TestSettings>()), std::logic_error);
}

TEST(FieldJsonTest, FieldsListEditAndRoundTrip) {
    TestWorld world;
    world.LoadSceneFromText(R"({"objects": [
        {"name": "Other", "components": [{"type": "Marker"}]},
        {"name": "A", "components": [{"type": "Special", "flag": false, "count": -4, "big": 9000000000,
            "speed": 2.5, "precise": 0.125, "mood": "Sleepy", "size": {"x": 3, "y": 4},
            "offset": [1, 2, 3], "turn": [0, 90, 0], "tint": "#FF000080", "weights": [0.5, 0.25],
            "range": {"min": -1, "max": 1}, "ranges": [{"max": 5}], "target": "Other",
            "partner": {"path": "A", "component": "Special"}, "thing": "A", "targets": ["Other", null],
            "extra": 1, "fields": {"label": "from fields"}}]}
    ]})");
    auto* special = FindObjectOfType<Special>();
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->mood, Mood::Sleepy);
    // Nine billion does not fit in 32 bits, so this fails if the number passes through an int.
    EXPECT_EQ(special->big, 9000000000);
    EXPECT_EQ(special->label, "from fields");
    // The last hex pair of the tint is alpha: 80 is 128 of 255.
    EXPECT_NEAR(special->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR((special->turn * Math::FORWARD).x, 1.0f, 1e-5f);
    EXPECT_EQ(special->ranges[0].min, 0.0f);  // unnamed record fields keep their defaults
    EXPECT_EQ(special->partner.Get(), special);
    EXPECT_EQ(special->thing.Get(), static_cast<IThing*>(special));
    EXPECT_FALSE(special->targets[1]);

    const nlohmann::json fields = FieldsToJson(*special);
    EXPECT_EQ(fields["mood"], "Sleepy");
    EXPECT_EQ(fields["target"], "Other");
    EXPECT_EQ(fields["partner"]["component"], "Special");
    EXPECT_EQ(FieldNames(*special).back(), "extra");

    // Reading the listing back into a fresh component reproduces every field.
    GameObject& copyObject = world.Create("Copy");
    auto& copy = copyObject.AddComponent<Special>();
    FieldsFromJson(copy, fields, FieldContext{"round-trip", "Copy", "Special"});
    // Comparing listings covers references too, since they are listed by name and looked up again.
    EXPECT_EQ(FieldsToJson(copy), fields);

    // Enums are accepted by number as well as by name; 3 is the value of Angry, not its position.
    SetFieldFromText(*special, "mood", "3");
    EXPECT_EQ(special->mood, Mood::Angry);
    SetFieldFromText(*special, "ranges", R"([{"min": 1, "max": 2}, {"min": 3, "max": 4}])");
    EXPECT_EQ(special->ranges.size(), 2u);
    EXPECT_THROW(SetFieldFromText(*special, "nothing", "1"), LoadError);
    EXPECT_THROW(SetFieldFromText(*special, "count", "not json"), LoadError);

    // An edit refused partway leaves the field as it was, not half written.
    const nlohmann::json edited = FieldsToJson(*special);
    // Several of these texts begin with valid parts, such as 1 and 2 before "three", so writing
    // straight into the field would leave traces. Comparing the whole listing also shows that no
    // other listed field moved.
    for (const auto& [field, text] :
         {std::pair{"ranges", R"([{"min": 5}, 3])"}, std::pair{"ranges", "[3, 0, 4]"},
          std::pair{"range", R"({"min": 7, "unknown": 1})"}, std::pair{"weights", R"([1, 2, "three"])"}}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(SetFieldFromText(*special, field, text), LoadError);
        EXPECT_EQ(FieldsToJson(*special), edited);
    }
}

}  // namespace
