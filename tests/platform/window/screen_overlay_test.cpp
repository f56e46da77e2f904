// The widgets' overlay drawn into a real ImGui draw list, without a window: what it draws, where,
// and what it leaves alone.

#include "platform/window/screen_overlay.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/presentation/health_bar.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/fill_image.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text_label.hpp"
#include "tests/support/test_world.hpp"

namespace Platform {
namespace {

// Screen units have their origin at the bottom left, points at the top left, so y flips as it
// scales. Here one unit is half a point: (540, 480) gives x 540 / 2 = 270 and y (1920 - 480) / 2 =
// 720.
TEST(OverlayLayout, MapsScreenUnitsToPointsAndSplitsTextLikeTheLabels) {
    const OverlayTransform t{{1080.0f, 1920.0f}, {540.0f, 960.0f}};
    EXPECT_EQ(t.ToPoints({0.0f, 0.0f}), Vector2(0.0f, 960.0f));
    EXPECT_EQ(t.ToPoints({1080.0f, 1920.0f}), Vector2(540.0f, 0.0f));
    EXPECT_EQ(t.ToPoints({540.0f, 480.0f}), Vector2(270.0f, 720.0f));
    EXPECT_FLOAT_EQ(t.Length(100.0f), 50.0f);

    std::vector<TextLine> lines;
    SplitTextLines("Kills: 3/4\nDéjà vu\n", lines);
    // The text ends in a line break, and that still opens a third, empty line.
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].text, "Kills: 3/4");
    // "Kills: 3/4" has 10 characters and the break is the eleventh, so the next line starts at
    // index 11.
    EXPECT_EQ(lines[1].firstCharacter, 11U) << "the line break counts as a character";
    EXPECT_EQ(lines[1].characterCount, 7U) << "UTF-8 sequences are one character each";
    EXPECT_EQ(lines[2].characterCount, 0U);
    // Two characters in, D takes one byte and é two, so the offset is 3. The whole word is 1 + 2 +
    // 1 + 2 = 6 bytes.
    EXPECT_EQ(ByteOfCharacter("Déjà", 2), 3U);
    EXPECT_EQ(ByteOfCharacter("Déjà", 9), 6U) << "clamped to the end";
}

// Gives each test its own ImGui context, world and overlay. No backend is attached, so the tests
// read the vertices instead of pixels.
class OverlayDraw : public ::testing::Test {
protected:
    void SetUp() override {
        _context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(540.0f, 960.0f);
        // Keeps ImGui from reading or writing its settings file, which would carry state from one
        // run to the next.
        io.IniFilename = nullptr;
        _font = io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        // Asking for the pixels builds the font atlas, which no backend does here; the returned
        // pixels go unused.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // The same size as the transform in DrawFrame, so that input and drawing agree on the
        // screen.
        Input::SetScreenSize({1080.0f, 1920.0f});
    }
    void TearDown() override { ImGui::DestroyContext(_context); }

    // Draws one overlay frame; returns the background list's vertices.
    std::vector<ImDrawVert> DrawFrame() {
        _world.Step();
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        _overlay.Draw(_world.world(), *list, {{1080.0f, 1920.0f}, {540.0f, 960.0f}}, {_font, _font, 0.55f});
        // A copy, because the list belongs to ImGui and is refilled in the next frame.
        std::vector<ImDrawVert> vertices(list->VtxBuffer.begin(), list->VtxBuffer.end());
        // Closes the frame without rendering it; the next NewFrame needs the previous one ended.
        ImGui::EndFrame();
        return vertices;
    }

    Testing::TestWorld _world;
    ScreenOverlay _overlay;
    ImGuiContext* _context = nullptr;
    ImFont* _font = nullptr;
};

TEST_F(OverlayDraw, DrawsShownWidgetsOnlyAndTheBarsHealthBarsDrive) {
    EXPECT_TRUE(DrawFrame().empty());
    EXPECT_EQ(_overlay.drawnWidgets(), 0);

    auto& label = _world.CreateWith<TextLabel>("KillText");
    label.SetText("Kills: 0/4");
    auto& bar = _world.CreateWith<FillImage>("LoadingBar");
    bar.SetFillAmount(0.5f);
    // This object carries both a fill image and a health bar, so counting each component would
    // give 4 below instead of 3.
    GameObject& rage = _world.Create("RageBar");
    rage.AddComponent<FillImage>();
    rage.AddComponent<HealthBar>().UpdateBar(2, 0, 10, true);
    GameObject& hidden = _world.Create("WinScreen");
    hidden.AddComponent<Slider>();
    hidden.SetActive(false);
    EXPECT_FALSE(DrawFrame().empty());
    EXPECT_EQ(_overlay.drawnWidgets(), 3) << "label, bar, and the rage bar once (as its health bar)";

    label.SetText("");
    DrawFrame();
    EXPECT_EQ(_overlay.drawnWidgets(), 3) << "an empty label counts but draws nothing";
    hidden.SetActive(true);
    DrawFrame();
    EXPECT_EQ(_overlay.drawnWidgets(), 4);
}

TEST_F(OverlayDraw, AShownButtonDimsTheWorldAndHidesTheStickAndClicksSound) {
    _world.CreateWith<Joystick>("Joystick");
    DrawFrame();
    EXPECT_EQ(_overlay.drawnWidgets(), 1) << "the stick's resting hint";

    auto& button = _world.CreateWith<Button>("Continue");
    button.label = "Accept and play";
    const std::vector<ImDrawVert> vertices = DrawFrame();
    EXPECT_EQ(_overlay.drawnWidgets(), 1) << "the button; a modal screen hides the stick";
    // Stops the test before the corner checks index into a list that is too short. ImGui writes a
    // plain rectangle's corners in order around it, so vertices 0 and 2 are opposite ones.
    ASSERT_GE(vertices.size(), 4U);
    // The first quad is the dimmer, over the whole screen.
    EXPECT_EQ(vertices[0].pos.x, 0.0f);
    EXPECT_EQ(vertices[0].pos.y, 0.0f);
    EXPECT_EQ(vertices[2].pos.x, 540.0f);
    EXPECT_EQ(vertices[2].pos.y, 960.0f);

    // The counter is shared by the whole process, so the test compares against its value before
    // the click.
    const std::uint64_t before = Audio::RequestCount();
    ASSERT_TRUE(button.Click());
    DrawFrame();
    EXPECT_EQ(Audio::RequestCount(), before + 1) << "one click, one sound";
    // A second frame without a new click shows that the first one was used up.
    DrawFrame();
    EXPECT_EQ(Audio::RequestCount(), before + 1);
}

TEST_F(OverlayDraw, WidgetsLandWhereTheirHitTestsLook) {
    auto& button = _world.CreateWith<Button>("Next");
    // The anchor puts the centre at 0.5 * 1080 = 540 and 0.25 * 1920 = 480; half the size on
    // either side gives the rectangle.
    button.anchor = {0.5f, 0.25f};
    button.size = {400.0f, 100.0f};
    const std::vector<ImDrawVert> vertices = DrawFrame();
    // The button's body spans its rectangle: x 340..740, y 430..530 screen units (origin at the
    // bottom), which are x 170..370 and y 695..745 points (origin at the top).
    float minX = 1e9f;
    float maxX = -1e9f;
    float minY = 1e9f;
    float maxY = -1e9f;
    // The dimmer's four corners would stretch the bounds to the whole screen.
    for (std::size_t i = 4; i < vertices.size(); ++i) {  // past the dimmer
        minX = std::min(minX, vertices[i].pos.x);
        maxX = std::max(maxX, vertices[i].pos.x);
        minY = std::min(minY, vertices[i].pos.y);
        maxY = std::max(maxY, vertices[i].pos.y);
    }
    EXPECT_NEAR(minX, 170.0f, 1.5f);
    EXPECT_NEAR(maxX, 370.0f, 1.5f);
    EXPECT_NEAR(minY, 695.0f, 1.5f);
    EXPECT_GE(maxY, 745.0f);
    EXPECT_LE(maxY, 745.0f + 8.0f) << "the bottom edge plus its drop shade";
}

}  // namespace
}  // namespace Platform
