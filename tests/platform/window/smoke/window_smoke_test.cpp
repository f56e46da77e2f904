// Draws real frames in a real window (under a virtual X server in CI) and checks the pixels.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <set>
#include <string>

#include "platform/render/camera_rig.hpp"
#include "platform/render/render_quality.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/scene/engine.hpp"
#include "platform/window/run_windowed.hpp"
#include "platform/window/window.hpp"

namespace Platform {
namespace {

// Creates the output folder on demand, but not the named entry itself.
std::filesystem::path OutputFile(const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::path(ZH_BINARY_DIR) / "tests" / "platform" / "window";
    std::filesystem::create_directories(folder);
    return folder / name;
}

// Without vsync a swap does not wait for the display, which keeps the tests quick.
WindowOptions TestWindow() {
    WindowOptions options;
    options.title = "window smoke test";
    options.vsync = false;
    options.allowOffscreen = true;
    return options;
}

// A file that cannot be read gives a default Image; the size assertions in the tests turn that
// into a failure.
Image LoadPng(const std::filesystem::path& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The last argument asks for four channels whatever the file holds, so the byte count below is
    // always width * height * 4.
    stbi_uc* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    Image image;
    if (pixels == nullptr) return image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // The pixels were copied into the image above, so stb's buffer can go.
    stbi_image_free(pixels);
    return image;
}

// The image pixel (top-left origin) under a world point.
Image::Pixel PixelAt(const Image& image, const Camera& camera, const Vector3& world) {
    const Vector2 size(static_cast<float>(image.width), static_cast<float>(image.height));
    const auto screen = camera.WorldToScreen(world, size);
    // A point the camera cannot project yields transparent black, as there is no position to read.
    if (!screen) return {0, 0, 0, 0};
    // Screen y grows upwards and image rows grow downwards: with a height of 960, screen y 0 is
    // row 959.
    return image.At(static_cast<int>(screen->x), image.height - 1 - static_cast<int>(screen->y));
}

// The plain channel sum, 0 to 765 for 8-bit channels; enough to compare the same surface in light
// and in shadow.
int Brightness(const Image::Pixel& p) { return p.r + p.g + p.b; }
// Sums the distance per channel and leaves alpha out: (10, 20, 30) against (13, 18, 30) gives 3 +
// 2 + 0 = 5.
int Difference(const Image::Pixel& a, const Image::Pixel& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}
std::string Describe(const Image::Pixel& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// The scale applies to the mesh first and the translation after it, so the position is not scaled
// along.
glm::mat4 Placed(const Vector3& position, const Vector3& scale) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
}

constexpr Color FLOOR{0.45f, 0.48f, 0.42f, 1.0f};

// Opens a window with a renderer and a camera on the origin for each test. The tests submit and
// draw through the renderer, save a screenshot, and use the same camera to find the pixel that
// shows a given world point.
class RendererInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        _window = std::make_unique<Window>(TestWindow());
        // The renderer works in the window's OpenGL context, so it is made after the window and
        // released before it.
        _renderer = std::make_unique<Renderer>();
        // The drawable size is in pixels, the unit the screenshot's dimensions are compared in.
        const Vector2 pixels = _window->drawableSize();
        _width = static_cast<int>(pixels.x);
        _height = static_cast<int>(pixels.y);
        CameraRigSettings settings;
        settings.distance = 14.0f;
        CameraRig rig(settings);
        // Puts the view on its target at once, so the sampled positions do not depend on any
        // follow motion.
        rig.SnapTo(Vector3(0.0f));
        _camera = rig.CameraFor(pixels.x / pixels.y);
    }
    void TearDown() override {
        _renderer.reset();
        _window.reset();
    }

    // Draws a small scene of every kind of look and checks its pixels.
    void DrawSceneAndCheck(const std::string& fileName);

    std::unique_ptr<Window> _window;
    std::unique_ptr<Renderer> _renderer;
    Camera _camera;
    int _width = 0;
    int _height = 0;
};

void RendererInWindow::DrawSceneAndCheck(const std::string& fileName) {
    const std::filesystem::path file = OutputFile(fileName);
    // Removes the picture of an earlier run, which could otherwise pass the checks when this run
    // writes none.
    std::filesystem::remove(file);
    // Several frames run so that the particles move and state left over from one frame would show
    // in the next; the last one is captured.
    for (int frame = 0; frame < 3; ++frame) {
        _renderer->BeginFrame(_camera, _width, _height);
        _renderer->Submit(MeshKind::Plane, Placed({0, 0, 0}, {60, 1, 60}), FLOOR);
        _renderer->Submit(MeshKind::Box, Placed({-2.5f, 0.5f, 0}, Vector3(1.0f)), {0.9f, 0.12f, 0.1f, 1.0f});
        // Four units tall around y 2, so it stands on the floor and reaches y 4, high enough to
        // throw the shadow sampled at the end.
        _renderer->Submit(MeshKind::Box, Placed({0, 2.0f, 0}, {1, 4, 1}), {0.7f, 0.7f, 0.7f, 1.0f});
        _renderer->Submit(MeshKind::Humanoid, Placed({2.5f, 0, 0}, Vector3(1.0f)), {0.3f, 0.8f, 0.3f, 1.0f});
        _renderer->SubmitDecal({{0.0f, 0.0f, -3.5f}, 0.9f, 0.0f, {0.1f, 0.2f, 0.95f, 1.0f}, 3});
        _renderer->SubmitBillboardBar(
            {{-2.5f, 2.2f, 0.0f}, 1.0f, 1.4f, 0.3f, {0.1f, 0.95f, 0.1f, 1.0f}, {0, 0, 0, 1}});
        _renderer->SubmitLine({-4.0f, 0.3f, -6.0f}, {4.0f, 0.3f, -6.0f}, {1.0f, 0.9f, 0.0f, 1.0f}, 0.3f);
        // Emitted once; the later frames only advance the particles that are already alive.
        if (frame == 0) _renderer->EmitParticles({Vector3(0, 1, -1), Color::White(), 20});
        _renderer->UpdateParticles(1.0f / 60.0f);
        _renderer->EndFrame();
        // Taken after the frame is complete and before the swap, because the back buffer's content
        // is undefined once it has been swapped.
        if (frame == 2) WriteScreenshot(file);
        _window->SwapBuffers();
    }
    const RenderStats& stats = _renderer->stats();
    // Live particles count as mesh instances, on top of the plane, two boxes and one humanoid. The
    // counts cover one frame: three frames each submitted a decal, yet the next check expects 1.
    EXPECT_EQ(stats.meshInstances, 4 + stats.particles);
    EXPECT_EQ(stats.decals, 1);
    EXPECT_EQ(stats.bars, 1);
    EXPECT_EQ(stats.lines, 1);

    const Image image = LoadPng(file);
    // Fatal, since the samples below index into the image by the window's size.
    ASSERT_EQ(image.width, _width);
    ASSERT_EQ(image.height, _height);

    // Not blank: a real scene has many colours.
    std::set<std::uint32_t> colours;
    // Looks at every seventh pixel, four bytes each, which is plenty to count colours.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4 * 7) {
        // Packs red, green and blue into one number so that the set compares whole colours; alpha
        // is left out.
        colours.insert((std::uint32_t{image.rgba[i]} << 16) | (std::uint32_t{image.rgba[i + 1]} << 8) |
                       image.rgba[i + 2]);
    }
    EXPECT_GT(colours.size(), 40U);

    const Image::Pixel floor = PixelAt(image, _camera, {-1.5f, 0.0f, -5.0f});
    // The box is one unit wide around z 0, so z -0.5 is on the face towards the camera.
    const Image::Pixel box = PixelAt(image, _camera, {-2.5f, 0.5f, -0.5f});
    const Image::Pixel decal = PixelAt(image, _camera, {0.0f, 0.0f, -3.5f});
    const Image::Pixel bar = PixelAt(image, _camera, {-2.5f, 2.2f, 0.0f});
    const Image::Pixel line = PixelAt(image, _camera, {1.5f, 0.3f, -6.0f});
    // The colour checks ask for a clear lead of one channel or a clear distance, not exact values,
    // because lighting and the driver shift the shades.
    EXPECT_GT(Difference(box, floor), 60) << "box " << Describe(box) << " floor " << Describe(floor);
    EXPECT_GT(box.r, box.g + 60) << Describe(box);
    EXPECT_GT(decal.b, decal.r + 60) << Describe(decal);
    EXPECT_GT(bar.g, bar.r + 80) << Describe(bar);
    EXPECT_GT(line.r, line.b + 80) << Describe(line);
    EXPECT_GT(line.g, line.b + 80) << Describe(line);

    // The tall box throws its shadow along the light (+x, +z); the mirrored spot is lit.
    const Image::Pixel shadowed = PixelAt(image, _camera, {1.1f, 0.0f, 0.9f});
    const Image::Pixel lit = PixelAt(image, _camera, {-1.1f, 0.0f, 0.9f});
    // The shadow must be darker than 80% of the lit floor, in whole numbers: with a lit sum of 300
    // it has to stay below 240.
    EXPECT_LT(Brightness(shadowed) * 100, Brightness(lit) * 80)
        << "shadow " << Describe(shadowed) << " lit " << Describe(lit);
}

TEST_F(RendererInWindow, DrawsMeshesShadowsDecalsBarsAndLines) { DrawSceneAndCheck("renderer_smoke.png"); }

// The quality a software renderer gets keeps every look, shadows included (the lit programs
// are rebuilt for its hard shadow edges).
TEST_F(RendererInWindow, LowQualityKeepsEveryLook) {
    // Set before the first frame, so all the frames are drawn at this quality; the checks are the
    // same as for the default one.
    _renderer->SetSettings(WithQuality({}, Quality::Low));
    DrawSceneAndCheck("renderer_smoke_low.png");
}

// A wall between the camera and two figures of the horde, and two more in the open, one
// partly behind the other; all face the camera, so that their eye sockets, which lie inside the
// stand-ins the silhouettes are drawn with, are in view.
TEST_F(RendererInWindow, FiguresHiddenByAWallShowTheirSilhouetteAndNeverTintEachOther) {
    const std::filesystem::path file = OutputFile("silhouettes.png");
    std::filesystem::remove(file);
    const Color leader{0.75f, 0.6f, 1.0f, 1.0f};
    const Color horde{0.75f, 1.0f, 0.6f, 1.0f};
    struct Figure {
        Vector3 at;
        Color body;
        Color silhouette;
    };
    // The wall spans x -4 to 4, y 0 to 3 and z -0.5 to 0.5. The first two figures stand beyond it
    // and the last two on the camera's side; the loop over the hidden ones relies on this order.
    const Figure figures[] = {{{0.0f, 0.0f, 1.4f}, {0.5f, 0.35f, 0.65f, 1.0f}, leader},  // hidden
                              {{-2.5f, 0.0f, 1.0f}, {0.3f, 0.65f, 0.3f, 1.0f}, horde},   // hidden
                              {{2.0f, 0.0f, -2.0f}, {0.5f, 0.35f, 0.65f, 1.0f}, leader},
                              {{2.5f, 0.0f, -1.5f}, {0.3f, 0.65f, 0.3f, 1.0f}, horde}};  // behind the last
    // Turns the figure half a circle about the vertical axis, in place, since the rotation applies
    // before the move.
    auto facingTheCamera = [](const Vector3& at) {
        return glm::rotate(Placed(at, Vector3(1.0f)), glm::pi<float>(), Vector3(0.0f, 1.0f, 0.0f));
    };
    for (int frame = 0; frame < 2; ++frame) {
        _renderer->BeginFrame(_camera, _width, _height);
        // A box one unit thick with its top at y 0. The last argument keeps it from casting a
        // shadow.
        _renderer->Submit(MeshKind::Box, Placed({0, -0.5f, 0}, {60, 1, 60}), FLOOR, false);
        _renderer->Submit(MeshKind::Box, Placed({0, 1.5f, 0}, {8, 3, 1}), {0.45f, 0.42f, 0.38f, 1.0f});
        for (const Figure& f : figures) {
            _renderer->Submit(MeshKind::Humanoid, facingTheCamera(f.at), f.body);
            // Uses the same mesh and transform as the body, so that the silhouette covers the same
            // place.
            _renderer->SubmitSilhouette(MeshKind::Humanoid, facingTheCamera(f.at), f.silhouette);
        }
        _renderer->EndFrame();
        if (frame == 1) WriteScreenshot(file);
        _window->SwapBuffers();
    }
    // All four are counted, the two in the open included: the count says what was submitted, not
    // what can be seen.
    EXPECT_EQ(_renderer->stats().silhouettes, 4);
    const Image image = LoadPng(file);
    ASSERT_EQ(image.width, _width);
    // A silhouette is unshaded, so its pixels match the colour itself within a small rounding
    // margin. The two colours come to (191, 153, 255) and (191, 255, 153), 204 apart, so a limit
    // of 12 cannot mix them up.
    auto flat = [](const Image::Pixel& p, const Color& c) {
        return Difference(p,
                          {static_cast<std::uint8_t>(c.r * 255.0f), static_cast<std::uint8_t>(c.g * 255.0f),
                           static_cast<std::uint8_t>(c.b * 255.0f), 255}) < 12;
    };
    for (int i = 0; i < 2; ++i) {
        const Image::Pixel chest = PixelAt(image, _camera, figures[i].at + Vector3(0.0f, 1.1f, 0.0f));
        EXPECT_TRUE(flat(chest, figures[i].silhouette)) << "hidden figure " << i << ": " << Describe(chest);
    }
    // In the open, every pixel of the pair is shaded: no silhouette on a figure seen, nor on one
    // that another figure of the horde hides.
    const Vector2 size(static_cast<float>(_width), static_cast<float>(_height));
    // Two opposite corners of a box around the open pair, projected to bound the rows and columns
    // scanned below.
    const auto low = _camera.WorldToScreen({1.4f, 0.0f, -2.0f}, size);
    const auto high = _camera.WorldToScreen({3.2f, 2.0f, -1.5f}, size);
    // Both are dereferenced next, so a failed projection has to end the test here.
    ASSERT_TRUE(low && high);
    int tinted = 0;
    // Flips y as PixelAt does, so the higher point gives the first row: with a height of 960 and
    // screen y 500 and 300, rows 459 to 659.
    for (int y = _height - 1 - static_cast<int>(high->y); y < _height - static_cast<int>(low->y); ++y) {
        for (int x = static_cast<int>(low->x); x <= static_cast<int>(high->x); ++x) {
            const Image::Pixel p = image.At(x, y);
            // The whole "or" is the condition, so a pixel adds at most one.
            tinted += flat(p, leader) || flat(p, horde) ? 1 : 0;
        }
    }
    EXPECT_EQ(tinted, 0);
}

// Two walls just outside the view, left and right, under a low sun travelling +x: the left
// one's shadow reaches into the view and must be drawn, the right one's falls away from it and
// need not be.
TEST_F(RendererInWindow, ACasterOutsideTheViewShadowsWhatIsSeenOnlyWhereItsShadowFalls) {
    RenderSettings settings;
    // The light drops half a unit for each unit along x, so a wall 8 high throws a shadow 16 long.
    settings.lightDirection = {1.0f, -0.5f, 0.0f};
    _renderer->SetSettings(settings);
    const Vector2 size(static_cast<float>(_width), static_cast<float>(_height));
    // Follows the ray through the middle of the screen's height to y 0. From a height of 10 with a
    // direction y of -0.5 that is 10 / 0.5 = 20 steps along it; a level ray would never get there.
    auto groundAt = [&](float screenX) {
        const Ray ray = _camera.ScreenPointToRay({screenX, size.y * 0.5f}, size);
        return ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    };
    const Vector3 left = groundAt(0.0f);
    const Vector3 right = groundAt(size.x);
    const std::filesystem::path file = OutputFile("shadow_from_outside.png");
    std::filesystem::remove(file);
    for (int frame = 0; frame < 2; ++frame) {
        _renderer->BeginFrame(_camera, _width, _height);
        _renderer->Submit(MeshKind::Box, Placed({0, -0.5f, 0}, {60, 1, 60}), FLOOR, false);
        // Each wall stands 7 units beyond the edge of the view, far enough for its body to be
        // culled.
        for (const Vector3& foot : {left - Vector3(7, 0, 0), right + Vector3(7, 0, 0)}) {
            _renderer->Submit(MeshKind::Box, Placed(foot + Vector3(0, 4, 0), {0.3f, 8, 2}), FLOOR);
        }
        _renderer->EndFrame();
        if (frame == 1) WriteScreenshot(file);
        _window->SwapBuffers();
    }
    const RenderStats& stats = _renderer->stats();
    // Both walls are culled from the view, yet the left one stays a shadow caster. Dropping
    // casters along with culled meshes would lose its shadow.
    EXPECT_EQ(stats.culled, 2);
    EXPECT_EQ(stats.shadowCasters, 1);
    const Image image = LoadPng(file);
    ASSERT_EQ(image.width, _width);
    // Nine units from the wall the light passing its top is still 8 - 4.5 = 3.5 above the ground,
    // so this point is in shadow. The next point lies 3 units aside in z, past the wall's half
    // depth of 1.
    const Image::Pixel shadowed = PixelAt(image, _camera, left + Vector3(2.0f, 0, 0));
    const Image::Pixel lit = PixelAt(image, _camera, left + Vector3(2.0f, 0, 3.0f));
    EXPECT_LT(Brightness(shadowed) * 100, Brightness(lit) * 80)
        << "shadow " << Describe(shadowed) << " lit " << Describe(lit);
}

TEST(WindowQuality, AutoPicksByTheRendererAndLowNeverMultisamples) {
    {
        // The inner scope closes this window before the second one opens.
        Window window(TestWindow());
        // The expected value comes from the renderer actually found, so the test holds on a
        // graphics card and on a software renderer alike.
        EXPECT_EQ(window.quality(), ResolveQuality(Quality::Auto, window.gl().renderer))
            << window.gl().renderer;
        if (window.quality() == Quality::Low) {
            EXPECT_EQ(window.msaaSamples(), 0);
        }
    }
    WindowOptions low = TestWindow();
    low.quality = Quality::Low;
    Window window(low);
    EXPECT_EQ(window.quality(), Quality::Low);
    EXPECT_EQ(window.msaaSamples(), 0);
}

TEST_F(RendererInWindow, ManyActorsTakeOneDrawCallPerMeshKindAndPass) {
    for (int frame = 0; frame < 2; ++frame) {
        _renderer->BeginFrame(_camera, _width, _height);
        for (int i = 0; i < 1000; ++i) {
            // A grid of 40 columns and 25 rows, x from -20 to 19 and z from -12 to 12: i = 41
            // lands on x -19, z -11.
            const Vector3 p(static_cast<float>(i % 40) - 20.0f, 0.0f, static_cast<float>(i / 40) - 12.0f);
            _renderer->Submit(MeshKind::Humanoid, Placed(p, Vector3(0.5f)), {0.4f, 0.7f, 0.3f, 1.0f});
            _renderer->Submit(MeshKind::Box, Placed(p + Vector3(0, 0, 0.5f), Vector3(0.2f)), Color::White(),
                              false);
        }
        _renderer->EndFrame();
        _window->SwapBuffers();
    }
    const RenderStats& stats = _renderer->stats();
    // Most of the grid lies outside the view: those instances are only counted.
    EXPECT_EQ(stats.meshInstances + stats.culled, 2000);
    // The two bounds keep the draw call count meaningful: culling does work here, and there are
    // still many instances left to batch.
    EXPECT_GT(stats.culled, 1000);
    EXPECT_GT(stats.meshInstances, 100);
    // Shadow pass: humanoids only (the boxes cast none); colour pass: both kinds.
    EXPECT_EQ(stats.drawCalls, 3);
}

TEST(WindowedRun, RunsAnEngineSceneAndWritesItsScreenshot) {
    const std::filesystem::path file = OutputFile("windowed_run_smoke.png");
    std::filesystem::remove(file);
    EngineOptions engineOptions;
    // RunWindowed turns away an engine that does not render.
    engineOptions.windowed = true;
    Engine engine(engineOptions);
    engine.LoadSceneFromText(R"({
      "objects": [
        {"name": "Floor", "components": [
          {"type": "MeshRenderer", "mesh": "Plane", "color": [0.45, 0.48, 0.42], "scale": [40, 1, 40]}]},
        {"name": "Target", "position": [0, 0, 0]},
        {"name": "Hero", "components": [
          {"type": "MeshRenderer", "mesh": "Capsule", "color": [0.9, 0.15, 0.1], "offset": [0, 1, 0]}]},
        {"name": "Camera", "components": [
          {"type": "FollowCamera", "target": "Target", "pitch": 55, "distance": 14}]}
      ]})",
                             "smoke.json", "Smoke");
    WindowedRunOptions options;
    options.window = TestWindow();
    // Ends the run by itself after four frames; the screenshot comes out of the same run.
    options.frames = 4;
    options.screenshot = file;
    ASSERT_EQ(RunWindowed(engine, options), 0);

    const Image image = LoadPng(file);
    ASSERT_GT(image.width, 0);
    // Rebuilds the view of the scene's FollowCamera to find the pixels. The distance must equal
    // the one in the scene and the rig's default pitch must fit its 55 degrees, or the samples
    // land elsewhere.
    CameraRigSettings settings;
    settings.distance = 14.0f;
    CameraRig rig(settings);
    const Camera camera = rig.CameraFor(static_cast<float>(image.width) / static_cast<float>(image.height));
    // The capsule's offset lifts it by 1, so this is its middle.
    const Image::Pixel hero = PixelAt(image, camera, {0.0f, 1.0f, 0.0f});
    const Image::Pixel floor = PixelAt(image, camera, {-3.0f, 0.0f, -3.0f});
    EXPECT_GT(Difference(hero, floor), 60) << "hero " << Describe(hero) << " floor " << Describe(floor);
    EXPECT_GT(hero.r, hero.g + 60) << Describe(hero);
}

TEST(WindowedRun, AnUnwritableScreenshotIsReportedNotFatal) {
    EngineOptions engineOptions;
    engineOptions.windowed = true;
    Engine engine(engineOptions);
    WindowedRunOptions options;
    options.window = TestWindow();
    options.frames = 1;
    // OutputFile creates only the parent folder, so "no-such-folder" does not exist and the
    // picture cannot be written there.
    options.screenshot = OutputFile("no-such-folder") / "shot.png";
    EXPECT_EQ(RunWindowed(engine, options), 1);
}

}  // namespace
}  // namespace Platform
