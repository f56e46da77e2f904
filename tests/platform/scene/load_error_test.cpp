// Bad data files: every kind of fault is a LoadError naming the file, object, component, field.

#include "platform/scene/load_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/settings_asset.hpp"
#include "platform/scene/templates.hpp"
#include "tests/platform/scene/test_types.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using namespace SceneTests;
using Platform::Testing::TestWorld;

// Feeds broken JSON for scenes, templates, settings assets and the build list to the loaders and
// checks the text of the LoadError that comes back. The first test walks a table of these rows,
// each loaded from text in a world of its own, and afterwards checks that no objects remain. The
// second writes faulty files into the assets of a single world and loads them by name, turning
// each exception into a string to search. Expected parts are matched as substrings, so a row can
// pin the place of the fault, its reason, or both.
struct BadScene {
    // Printed with a failing check to tell which row it was; it is not compared with the message.
    const char* what;
    std::string json;
    std::vector<std::string> expected;  // parts the message must contain
};

// One object "Prop" with a child "Arm" carrying the component under test.
std::string WithArmComponent(const std::string& component) {
    // The component text is pasted in as it stands, so it has to be a complete JSON object;
    // otherwise the row would stop at malformed JSON and never reach its own fault. The component
    // ends up at objects[0].children[0].components[0], on the object whose path is Prop/Arm, and
    // the rows below expect one form or the other.
    return R"({"objects": [{"name": "Prop", "children": [{"name": "Arm", "components": [)" + component +
           "]}]}]}";
}

TEST(LoadErrorTest, BadScenesNameWhereTheFaultIs) {
    // Only a label handed over along with the text: the test writes no such file, yet messages
    // must carry the name.
    const std::string file = "bad-scene.json";
    // The range rows use values past a known limit. 9223372036854775808 is 2^63, one more than an
    // int64 can hold; 1e39 is above the largest float, about 3.4e38, but still fits a double;
    // 1e400 is beyond the largest double, about 1.8e308. Layer 32 is the first one past 0..31. For
    // list elements the index is part of the field name, so the bad second weight is reported as
    // weights[1].
    const BadScene cases[] = {
        {"malformed JSON", R"({"objects": [ {"name": "Prop"} )", {file, "malformed JSON"}},
        {"not an object", R"([1, 2])", {file, "\"objects\""}},
        {"unknown top-level key", R"({"object": []})", {file, "unknown key \"object\""}},
        {"unknown object key",
         R"({"objects": [{"name": "Prop", "colour": 1}]})",
         {"objects[0]", "unknown key \"colour\""}},
        {"unknown component type",
         WithArmComponent(R"({"type": "Spinner"})"),
         {"object \"Prop/Arm\"", "component Spinner", "unknown component type"}},
        {"component without type", WithArmComponent(R"({"speed": 1})"), {"Prop/Arm", "\"type\""}},
        {"unknown field",
         WithArmComponent(R"({"type": "Everything", "sped": 1})"),
         {"component Everything", "field \"sped\"", "unknown field"}},
        {"string for a number",
         WithArmComponent(R"({"type": "Everything", "speed": "fast"})"),
         {"object \"Prop/Arm\": component Everything: field \"speed\": expected a number"}},
        {"fraction for an int",
         WithArmComponent(R"({"type": "Everything", "count": 2.5})"),
         {"field \"count\"", "expected an integer"}},
        {"int out of range",
         WithArmComponent(R"({"type": "Everything", "count": 9999999999})"),
         {"field \"count\"", "out of range"}},
        {"int64 out of range",
         WithArmComponent(R"({"type": "Everything", "big": 9223372036854775808})"),
         {"field \"big\"", "out of range"}},
        {"integer beyond 64 bits",
         WithArmComponent(R"({"type": "Everything", "big": -99999999999999999999999})"),
         {"field \"big\"", "out of range"}},
        {"float out of range",
         WithArmComponent(R"({"type": "Everything", "speed": 1e39})"),
         {"field \"speed\"", "out of range"}},
        // Numbers no double can hold are refused while the text is parsed, before any object
        // exists: the members leading to them stand for the object path.
        {"number beyond a double",
         WithArmComponent(R"({"type": "Everything", "precise": 1e400})"),
         {file + ": object \"objects[0].children[0].components[0]\": field \"precise\": number out of range",
          "1e400"}},
        {"negative number beyond a double",
         WithArmComponent(R"({"type": "Everything", "precise": -1e400})"),
         {"field \"precise\"", "number out of range", "-1e400"}},
        {"huge exponent in a list",
         WithArmComponent(R"({"type": "Everything", "weights": [1, 2E+99999999999]})"),
         {"object \"objects[0].children[0].components[0]\": field \"weights[1]\"", "out of range"}},
        {"number beyond a double in a record list",
         WithArmComponent(R"({"type": "Everything", "ranges": [{"min": 0}, {"min": 1e400}]})"),
         {"object \"objects[0].children[0].components[0].ranges[1]\": field \"min\"", "out of range"}},
        {"number beyond a double in a position",
         R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})",
         {"object \"objects[0]\": field \"position[1]\"", "out of range"}},
        {"number beyond a double at the top",
         R"({"objects": 1e400})",
         {file + ": field \"objects\": number out of range"}},
        {"number for a bool",
         WithArmComponent(R"({"type": "Everything", "flag": 1})"),
         {"field \"flag\"", "expected true or false"}},
        {"unknown enum name",
         WithArmComponent(R"({"type": "Everything", "mood": "Happy"})"),
         {"field \"mood\"", "\"Happy\"", "Calm, Angry, Sleepy"}},
        {"enum number out of range",
         WithArmComponent(R"({"type": "Everything", "mood": 300})"),
         {"field \"mood\"", "out of range"}},
        {"short vector",
         WithArmComponent(R"({"type": "Everything", "offset": [1, 2]})"),
         {"field \"offset\"", "expected 3 numbers"}},
        {"bad colour",
         WithArmComponent(R"({"type": "Everything", "tint": "#12345G"})"),
         {"field \"tint\"", "colour"}},
        {"bad list element",
         WithArmComponent(R"({"type": "Everything", "weights": [1, "x"]})"),
         {"field \"weights[1]\"", "expected a number"}},
        {"unknown record field",
         WithArmComponent(R"({"type": "Everything", "range": {"mid": 1}})"),
         {"field \"range.mid\"", "unknown field"}},
        {"missing reference",
         WithArmComponent(R"({"type": "Everything", "target": "Prop/Leg"})"),
         {"field \"target\"", "no object \"Prop/Leg\""}},
        {"reference without the component",
         WithArmComponent(R"({"type": "Everything", "partner": "Prop"})"),
         {"field \"partner\"", "object \"Prop\" has no Everything"}},
        {"reference to an unknown component type",
         WithArmComponent(R"({"type": "Everything", "partner": {"path": "Prop/Arm", "component": "Nope"}})"),
         {"field \"partner\"", "unknown component type \"Nope\""}},
        {"field given twice",
         WithArmComponent(R"({"type": "Everything", "count": 1, "fields": {"count": 2}})"),
         {"field \"count\"", "given twice"}},
        {"missing template", R"({"objects": [{"template": "Ghost"}]})", {"Ghost.json", "not found"}},
        {"overrides without template",
         R"({"objects": [{"name": "A", "overrides": []}]})",
         {"needs a \"template\""}},
        {"layer out of range",
         R"({"objects": [{"name": "A", "layer": 32}]})",
         {"object \"A\"", "field \"layer\"", "0..31"}},
        {"missing asset",
         WithArmComponent(R"({"type": "Everything", "settings": "Nope"})"),
         {"Nope.json", "not found"}},
        {"unsafe asset name",
         WithArmComponent(R"({"type": "Everything", "settings": "../secret"})"),
         {"invalid name \"../secret\""}},
    };
    for (const BadScene& c : cases) {
        // All rows share the checks below, so without this label a failure would not show which
        // row caused it.
        SCOPED_TRACE(c.what);
        // A new world for each row keeps the emptiness check at the end honest: objects left
        // behind by one row cannot be counted against the next.
        TestWorld world;
        // Comes before the load because the rows for Ghost and Nope look up asset files by name
        // and expect to find none.
        world.UseTemporaryAssets();
        try {
            // Only LoadError is caught here. An exception of another type leaves the loop and ends
            // the test, so the remaining rows do not run.
            world.LoadSceneFromText(c.json, file);
            // Reached only when the load returns normally. It records the failure without leaving
            // the function, so the emptiness check and the later rows still run.
            ADD_FAILURE() << "no LoadError";
        } catch (const LoadError& e) {
            const std::string message = e.what();
            // The order and position of the parts do not matter, but each must be present; a
            // missing one prints the whole message.
            for (const std::string& part : c.expected)
                EXPECT_NE(message.find(part), std::string::npos) << message;
        }
        // A failed load leaves no half-built objects behind.
        EXPECT_TRUE(world.world().objects().empty());
    }
}

// One world is enough here because each faulty file has its own name.
TEST(LoadErrorTest, BadTemplatesSettingsAndFilesOnDisk) {
    TestWorld world;
    // The child names its own template, so expanding it would never end; the loader has to notice
    // the cycle and say so.
    world.WriteAsset("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    // The object is called T while the file is BadField, so the check below can tell that the
    // message names both. An empty list stands where a number belongs.
    world.WriteAsset("templates/BadField.json",
                     R"({"name": "T", "components": [{"type": "Everything", "speed": []}]})");
    // Fails differently from Unknown.json below: here the complaint is that the asset is not the
    // type asked for, there that the type itself is unknown.
    world.WriteAsset("settings/Wrong.json", R"({"type": "OtherSettings"})");
    world.WriteAsset("settings/Typo.json", R"({"type": "TestSettings", "levle": 2})");
    world.WriteAsset("settings/Unknown.json", R"({"type": "NoSuchSettings"})");
    // A file of zero bytes is not valid JSON, so it must be refused and not taken for a scene
    // without objects.
    world.WriteAsset("scenes/Empty.json", "");
    // The number is refused during parsing, so the message gives the place as components[0] and
    // not as object T. The template's root is the top of the file, hence no objects[0] in front.
    world.WriteAsset("templates/Huge.json",
                     R"({"name": "T", "components": [{"type": "Everything", "precise": 1e400}]})");
    world.WriteAsset("settings/Huge.json", R"({"type": "TestSettings", "level": 1e400})");
    // 4294967296 is 2^32, so cutting it down to 32 bits would give a harmless-looking 0. It is a
    // valid integer that does not fit the field, and the message says "integer out of range",
    // while 1e400 gives "number out of range".
    world.WriteAsset("settings/Wide.json", R"({"type": "TestSettings", "level": 4294967296})");

    // Takes any callable and drops its result, so loaders with different return types can share
    // it. Exceptions other than LoadError pass through and end the test.
    auto messageOf = [](auto&& load) -> std::string {
        try {
            load();
        } catch (const LoadError& e) {
            // The explicit std::string return type matters: a deduced one would be const char*,
            // pointing into an exception that is gone once the handler ends.
            return e.what();
        }
        // Contains none of the texts searched for below, so a load that wrongly succeeds fails its
        // check.
        return "(no error)";
    };
    EXPECT_NE(messageOf([] { Templates::Get("Loop"); }).find("contains itself"), std::string::npos);
    const std::string badField = messageOf([] { Templates::Get("BadField"); });
    // One unbroken string, so the order of file, object, component and field is checked too,
    // unlike separate parts in the table above.
    EXPECT_NE(badField.find("BadField.json: object \"T\": component Everything: field \"speed\""),
              std::string::npos)
        << badField;
    EXPECT_NE(messageOf([] { SettingsAssets::Load<TestSettings>("Wrong"); }).find("not a TestSettings"),
              std::string::npos);
    EXPECT_NE(
        messageOf([] { SettingsAssets::Load<TestSettings>("Typo"); }).find("field \"levle\": unknown field"),
        std::string::npos);
    EXPECT_NE(
        messageOf([] { SettingsAssets::Load<TestSettings>("Unknown"); }).find("unknown settings asset type"),
        std::string::npos);
    EXPECT_NE(messageOf([&] { world.LoadScene("Empty"); }).find("malformed JSON"), std::string::npos);
    const std::string hugeTemplate = messageOf([] { Templates::Get("Huge"); });
    EXPECT_NE(
        hugeTemplate.find("Huge.json: object \"components[0]\": field \"precise\": number out of range"),
        std::string::npos)
        << hugeTemplate;
    const std::string hugeSetting = messageOf([] { SettingsAssets::Load<TestSettings>("Huge"); });
    EXPECT_NE(hugeSetting.find("Huge.json: field \"level\": number out of range"), std::string::npos)
        << hugeSetting;
    const std::string wideSetting = messageOf([] { SettingsAssets::Load<TestSettings>("Wide"); });
    EXPECT_NE(wideSetting.find("field \"level\": integer out of range"), std::string::npos) << wideSetting;
    // BuildList::Load is given the path of the written file, not an asset name. The first entry is
    // valid, so the fault must be placed at scenes[1].
    const std::string buildList =
        world.WriteAsset("build_list.json", R"({"scenes": ["A", -1e400]})").string();
    const std::string badList = messageOf([&] { BuildList::Load(buildList); });
    EXPECT_NE(badList.find("build_list.json: field \"scenes[1]\": number out of range"), std::string::npos)
        << badList;
    // Typo.json has the right type and fails only at a field, so this is the case where a partly
    // read asset could have stayed registered.
    EXPECT_EQ(SettingsAssets::FindLoaded("Typo"), nullptr);  // a failed asset is not kept
}

}  // namespace
