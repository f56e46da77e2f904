#include "tests/support/test_world.hpp"

#include <cmath>

#include "platform/core/app_paths.hpp"
#include "platform/core/random.hpp"

namespace Platform::Testing {

std::filesystem::path SourceAssetsDirectory() {
#ifdef ZH_SOURCE_DIR
    return std::filesystem::path(ZH_SOURCE_DIR) / "assets";
#else
    return AppPaths::AssetsDirectory();
#endif
}

TestWorld::TestWorld(TestWorldOptions options)
    : data_("zh-data"),
      previousDataDirectory_(AppPaths::DataDirectory()),
      previousAssetsDirectory_(AppPaths::AssetsDirectory()) {
    AppPaths::SetDataDirectory(data_.path());
    Random::InitState(options.seed);
    EngineOptions engineOptions;
    engineOptions.frameDuration = options.frameDuration;
    engine_ = std::make_unique<Engine>(engineOptions);
}

TestWorld::~TestWorld() {
    engine_.reset();
    AppPaths::SetDataDirectory(previousDataDirectory_);
    AppPaths::SetAssetsDirectory(previousAssetsDirectory_);
}

GameObject& TestWorld::Create(std::string name, const Vector3& position) {
    GameObject& object = world().CreateGameObject(std::move(name));
    object.transform().SetPosition(position);
    return object;
}

void TestWorld::LoadScene(std::string_view name) { engine_->LoadSceneImmediately(name); }

void TestWorld::LoadSceneFromText(std::string_view json, std::string_view fileName,
                                  std::string_view sceneName) {
    engine_->LoadSceneFromText(json, fileName, sceneName);
}

const std::filesystem::path& TestWorld::UseTemporaryAssets() {
    if (!assets_) assets_.emplace("zh-assets");
    AppPaths::SetAssetsDirectory(assets_->path());
    return assets_->path();
}

std::filesystem::path TestWorld::WriteAsset(std::string_view relativePath, std::string_view text) {
    UseTemporaryAssets();
    return assets_->Write(relativePath, text);
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->Step();
}

void TestWorld::StepSeconds(double seconds) {
    const double frames = std::ceil(seconds / engine_->options().frameDuration - 1e-9);
    Step(frames > 0.0 ? static_cast<int>(frames) : 0);
}

void TestWorld::SetFrameDuration(double seconds) { engine_->SetFrameDuration(seconds); }

}  // namespace Platform::Testing
