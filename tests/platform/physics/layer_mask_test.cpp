// Layer names and masks from the physics settings asset.

#include "platform/physics/layer_mask.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/physics.hpp"
#include "platform/physics/physics_settings.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/system/log.hpp"
#include "tests/support/test_world.hpp"

namespace Platform::Testing {
namespace {

// Checks layer lookups, masks, gravity and ignored pairs against four states of the settings: the
// project's own file, a replacement, none, and broken ones. Each test creates a TestWorld, puts
// its file in place if it needs one, and only then makes the first lookup. The lookups are static
// calls that take no world, so they follow whichever settings are current.
TEST(LayerMask, NamesAndNumbersFromTheProjectSettings) {
    TestWorld world;
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Ground"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(10), "Zombie");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::GetMask("Default", "Ground"), (1 << 0) | (1 << 9));
    // An unknown name adds no bit. Its layer number is -1, which must never be used as a shift.
    EXPECT_EQ(LayerMask::GetMask("Enemy", "Nope"), 1 << 11);
    EXPECT_EQ(LayerMask::GetMask({}), 0);
    const LayerMask mask = LayerMask::GetMask("Zombie");
    EXPECT_TRUE(mask.Contains(10));
    EXPECT_FALSE(mask.Contains(9));
    // Layers end at 31, and shifting a 32-bit value by 40 is undefined in C++, so a number out of
    // range needs a plain no.
    EXPECT_FALSE(mask.Contains(40));
    EXPECT_FALSE(LayerMask(Physics::DEFAULT_RAYCAST_LAYERS).Contains(2));
}

// The built-in table stands in when there is no file, so the two must agree or names would change
// with the file's presence. Equal sizes also reveal layers added to the file alone.
TEST(LayerMask, ProjectFileMatchesTheBuiltInTable) {
    TestWorld world;
    const PhysicsSettings& settings = PhysicsSettings::Current();
    ASSERT_EQ(settings.layers.size(), PhysicsSettings::BuiltInLayers().size());
    for (const PhysicsLayerName& entry : PhysicsSettings::BuiltInLayers()) {
        EXPECT_EQ(settings.LayerToName(entry.layer), entry.name);
    }
    EXPECT_EQ(settings.gravity, Vector3(0, -9.81f, 0));
    EXPECT_TRUE(settings.queriesHitTriggers);
}

// The file replaces the built-in table instead of adding to it: Ground, built in as layer 9, is
// unknown here. An ignored pair is named once but holds in both orders.
TEST(LayerMask, SettingsFileDecidesNamesGravityAndIgnoredPairs) {
    TestWorld world;
    world.WriteAsset("settings/Physics.json", R"({"type": "PhysicsSettings",
        "gravity": [0, -20, 0], "queriesHitTriggers": false,
        "layers": [{"layer": 0, "name": "Default"}, {"layer": 7, "name": "Ghost"}],
        "ignoredCollisions": [{"first": "Ghost", "second": "Default"}]})");
    EXPECT_EQ(LayerMask::NameToLayer("Ghost"), 7);
    EXPECT_EQ(LayerMask::NameToLayer("Ground"), -1);
    EXPECT_EQ(Physics::gravity(), Vector3(0, -20, 0));
    EXPECT_FALSE(Physics::queriesHitTriggers());
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 7));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 0));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 0));
}

TEST(LayerMask, WithoutASettingsFileTheBuiltInTableIsUsedSilently) {
    TestWorld world;
    world.UseTemporaryAssets();
    // Capturing starts before the first lookup, so a message logged while settings load would be
    // seen.
    ScopedLogCapture log;
    EXPECT_EQ(LayerMask::NameToLayer("Ground"), 9);
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    EXPECT_EQ(log.Text(), "");
}

// A bad file stops the run like any other bad data file, instead of quietly playing with other
// layers than the project's.
TEST(LayerMask, BadSettingsAreLoadErrorsOnEveryUse) {
    struct Case {
        const char* name;
        const char* json;
        const char* problem;
    };
    // Each problem is only a fragment of the expected message. The gravity row uses -1e400 because
    // a double ends near 1.8e308.
    const Case cases[] = {
        {"malformed", "{ \"layers\": [", "malformed JSON"},
        {"number beyond a double", R"({"gravity": [0, -1e400, 0]})",
         "field \"gravity[1]\": number out of range"},
        {"layer out of range", R"({"layers": [{"layer": 40, "name": "Far"}]})", "outside 0..31"},
        {"duplicate name", R"({"layers": [{"layer": 1, "name": "A"}, {"layer": 2, "name": "A"}]})",
         "used twice"},
        {"unnamed", R"({"layers": [{"layer": 1, "name": ""}]})", "needs a name"},
        {"unknown pair layer", R"({"ignoredCollisions": [{"first": "Default", "second": "Nope"}]})",
         "unknown layer"},
        {"wrong type", R"({"gravity": "down"})", "field \"gravity\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        const std::string file =
            world.WriteAsset("settings/Physics.json", c.json).lexically_normal().string();
        // The second use must fail like the first: a failed load may not leave defaults or
        // half-read settings behind for later lookups.
        for (int use = 0; use < 2; ++use) {
            try {
                LayerMask::NameToLayer("Ground");
                ADD_FAILURE() << "no LoadError";
            } catch (const LoadError& e) {
                const std::string text = e.what();
                // Searching backwards from position 0 can match only at the very start, so the
                // message has to begin with the file's path.
                EXPECT_EQ(text.rfind(file, 0), 0U) << text;
                EXPECT_NE(text.find(c.problem), std::string::npos) << text;
            }
        }
    }
}

}  // namespace
}  // namespace Platform::Testing
