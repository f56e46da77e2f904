// Scene loading through the build list: replacement at the next frame, kept objects, errors.

#include <gtest/gtest.h>

#include "platform/scene/engine.hpp"
#include "platform/scene/load_error.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "tests/platform/scene/test_types.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using namespace SceneTests;
using Platform::Testing::TestWorld;

// Drives scene changes through SceneManager, using small asset files written anew for each test. A
// load through the test world takes effect at once, while SceneManager::LoadScene only accepts or
// refuses a request, and the next Step carries it out. Ref handles taken before a change show
// which objects it removed. The last test asks the engine for an immediate load from inside an
// Update and expects to be refused.
class SceneLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The position in the list is the build index: Boot is 0 and Level1 is 1.
        _world.WriteAsset("build_list.json", R"({"scenes": ["Boot", "Level1"]})");
        // Core has a Marker so that copies of it can be counted after Boot is loaded a second
        // time; Splash is the object that should go with the scene.
        _world.WriteAsset("scenes/Boot.json", R"({"objects": [
            {"name": "Core", "components": [{"type": "Marker"}]},
            {"name": "Splash", "components": [{"type": "Everything", "label": "splash"}]}
        ]})");
        _world.WriteAsset("scenes/Level1.json", R"({"objects": [
            {"name": "Player", "components": [{"type": "Everything", "label": "player"}]}
        ]})");
        // The file exists but is not in the build list, so it can be loaded by name and reports
        // build index -1.
        _world.WriteAsset("scenes/Loose.json", R"({"objects": [{"name": "Loose"}]})");
        // Well-formed JSON with an unknown component type: the request for it is accepted, and the
        // fault shows only when the scene is built.
        _world.WriteAsset("scenes/Broken.json",
                          R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    }
    TestWorld _world;
};

TEST_F(SceneLoadTest, LoadReplacesTheSceneAtTheNextFrameAndKeptObjectsSurvive) {
    _world.LoadScene("Boot");
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Boot");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
    GameObject* core = GameObject::Find("Core");
    ASSERT_NE(core, nullptr);
    DontDestroyOnLoad(*core);
    // A weak handle, since this object is expected to be destroyed; a plain pointer could not be
    // tested afterwards. Core is kept, so a plain pointer serves for it.
    Ref<GameObject> splash = GameObject::Find("Splash");
    std::vector<std::string> loaded;
    // Added after Boot was loaded, so the first entry it records is Level1.
    SceneManager::sceneLoaded().Add([&](const Scene& s) { loaded.push_back(s.name); });

    EXPECT_TRUE(SceneManager::LoadScene("Level1"));
    EXPECT_TRUE(SceneManager::isLoadPending());
    EXPECT_TRUE(splash);  // nothing happens before the next frame
    _world.Step();
    EXPECT_FALSE(splash);
    EXPECT_EQ(GameObject::Find("Core"), core);
    EXPECT_EQ(core->scene().name, "DontDestroyOnLoad");
    ASSERT_NE(GameObject::Find("Player"), nullptr);
    // One call means that Awake ran during the load and was not repeated by the rest of the frame.
    EXPECT_EQ(GameObject::Find("Player")->GetComponent<Everything>()->awakeCalls, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Level1"}));

    // By index, and a scene file outside the build list.
    EXPECT_TRUE(SceneManager::LoadScene(0));
    _world.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Boot");
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 2u);  // the kept Core and the new one
    EXPECT_TRUE(SceneManager::LoadScene("Loose"));
    _world.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, -1);
    EXPECT_NE(GameObject::Find("Loose"), nullptr);
}

// Re-parenting carries the kept mark: a subtree taken off a kept tree stays kept, one moved
// under a scene object goes with the scene.
TEST_F(SceneLoadTest, ASubtreeTakenOffAKeptTreeStaysKept) {
    _world.LoadScene("Boot");
    GameObject& core = *GameObject::Find("Core");
    GameObject& taken = _world.Create("Taken");
    GameObject& moved = _world.Create("Moved");
    // Both objects join Core's tree before it is marked, so they get the kept mark through their
    // parent and not by a call of their own.
    taken.transform().SetParent(&core.transform());
    moved.transform().SetParent(&core.transform());
    DontDestroyOnLoad(core);
    taken.transform().SetParent(nullptr);
    // Splash belongs to Boot, so moving under it takes the mark away again and Moved goes with
    // that scene.
    moved.transform().SetParent(&GameObject::Find("Splash")->transform());
    EXPECT_EQ(taken.scene().name, "DontDestroyOnLoad");
    EXPECT_EQ(moved.scene().name, "Boot");

    Ref<GameObject> takenRef = &taken;
    Ref<GameObject> movedRef = &moved;
    EXPECT_TRUE(SceneManager::LoadScene("Level1"));
    _world.Step();
    EXPECT_TRUE(takenRef);
    EXPECT_FALSE(movedRef);
}

TEST_F(SceneLoadTest, UnknownScenesAreRefusedAndBadOnesKeepTheOldScene) {
    _world.LoadScene("Boot");
    EXPECT_FALSE(SceneManager::LoadScene("Level9"));
    // Indices 0 and 1 exist, so 2 is the first past the end. The -1 tried next is what an unlisted
    // scene reports as its index, but it cannot be used to request one.
    EXPECT_FALSE(SceneManager::LoadScene(2));
    EXPECT_FALSE(SceneManager::LoadScene(-1));
    EXPECT_FALSE(SceneManager::LoadScene("../Boot"));
    EXPECT_FALSE(SceneManager::isLoadPending());
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(1), "Level1");
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(7), "");
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Level1"), 1);

    // True means only that the request was taken; the LoadError comes out of the Step that tries
    // to carry it out.
    EXPECT_TRUE(SceneManager::LoadScene("Broken"));
    EXPECT_THROW(_world.Step(), LoadError);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Boot");
    EXPECT_NE(GameObject::Find("Splash"), nullptr);
    _world.Step();  // the failed request is gone; frames go on
    // The direct load throws for a scene without a file, where SceneManager::LoadScene returned
    // false.
    EXPECT_THROW(_world.LoadScene("Nowhere"), LoadError);
}

// Tries the immediate load in every Update and notes the refusal. Catching the std::logic_error
// here lets the frame finish, so the test can read the flag after Step.
class LoadsInUpdate : public Component {
public:
    bool threw = false;
    void Update() override {
        try {
            Engine::Current().LoadSceneImmediately("Level1");
        } catch (const std::logic_error&) {
            threw = true;
        }
    }
};

TEST_F(SceneLoadTest, ImmediateLoadsAreRefusedInsideAFrame) {
    auto& loader = _world.CreateWith<LoadsInUpdate>("loader");
    _world.Step();
    EXPECT_TRUE(loader.threw);
    // Player exists only in Level1, so its absence shows that the refused load created nothing.
    EXPECT_EQ(GameObject::Find("Player"), nullptr);
}

}  // namespace
