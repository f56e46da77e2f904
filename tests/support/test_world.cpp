/*
 * Runs one engine on redirected global paths. The constructor saves both paths and points the data
 * directory at a temporary folder before it creates the engine. Loading and stepping are passed on
 * to that engine, while writing an asset first switches the assets path.
 */
#include "tests/support/test_world.hpp"

#include <cmath>

#include "platform/core/app_paths.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/presentation/tween_system.hpp"

namespace Platform::Testing {

std::filesystem::path SourceAssetsDirectory() {
#ifdef ZH_SOURCE_DIR
    return std::filesystem::path(ZH_SOURCE_DIR) / "assets";
#else
    return AppPaths::AssetsDirectory();
#endif
}

TestWorld::TestWorld(TestWorldOptions options)
    : _data("zh-data"),
      _previousDataDirectory(AppPaths::DataDirectory()),
      _previousAssetsDirectory(AppPaths::AssetsDirectory()) {
    AppPaths::SetDataDirectory(_data.path());
    EngineOptions engineOptions;
    engineOptions.frameDuration = options.frameDuration;
    engineOptions.seed = options.seed;
    _engine = std::make_unique<Engine>(engineOptions);
    _engine->ListSystem<PhysicsSystem>();
    _engine->ListSystem<TweenSystem>();
}

TestWorld::~TestWorld() {
    // The engine goes first, so that its teardown still runs with the test's paths; the temporary
    // folders are deleted after this body, as members.
    _engine.reset();
    AppPaths::SetDataDirectory(_previousDataDirectory);
    AppPaths::SetAssetsDirectory(_previousAssetsDirectory);
}

GameObject& TestWorld::Create(std::string name, const Vector3& position) {
    GameObject& object = world().CreateGameObject(std::move(name));
    object.transform().SetPosition(position);
    return object;
}

void TestWorld::LoadScene(std::string_view name) { _engine->LoadSceneImmediately(name); }

void TestWorld::LoadSceneFromText(std::string_view json, std::string_view fileName,
                                  std::string_view sceneName) {
    _engine->LoadSceneFromText(json, fileName, sceneName);
}

const std::filesystem::path& TestWorld::UseTemporaryAssets() {
    // The folder is made once, so later calls keep the files already written and only set the path
    // again.
    if (!_assets) _assets.emplace("zh-assets");
    AppPaths::SetAssetsDirectory(_assets->path());
    return _assets->path();
}

std::filesystem::path TestWorld::WriteAsset(std::string_view relativePath, std::string_view text) {
    UseTemporaryAssets();
    return _assets->Write(relativePath, text);
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) _engine->Step();
}

void TestWorld::StepSeconds(double seconds) {
    // Subtracting 1e-9 keeps rounding noise just above a whole number from adding a frame. At 1/60
    // s, 0.02 s gives 1.2 and so 2 frames; zero or negative time gives none.
    const double frames = std::ceil(seconds / _engine->options().frameDuration - 1e-9);
    Step(frames > 0.0 ? static_cast<int>(frames) : 0);
}

void TestWorld::SetFrameDuration(double seconds) { _engine->SetFrameDuration(seconds); }

}  // namespace Platform::Testing
