/*
 * Checks the parts of the window layer that need no open window. The creation tests change the
 * process environment through a scoped guard, so that SDL finds no display or no OpenGL, and
 * expect an error that names the cause. The others call the run function with an engine it must
 * refuse, compare the interface scale and the keyboard direction with tables of cases, and step an
 * engine on the real clock across a stall.
 */
#include "platform/window/window.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/time.hpp"
#include "platform/scene/engine.hpp"
#include "platform/window/imgui_layer.hpp"
#include "platform/window/keyboard_controls.hpp"
#include "platform/window/run_windowed.hpp"

namespace Platform {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied before the change, because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) _old = old;
        // A null value means the variable is to be absent, which is not the same as empty.
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional records that the variable was not set, so it is removed again instead
        // of being left as an empty string.
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    // A copy would restore the old value a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
    const char* _name;
    std::optional<std::string> _old;
};

TEST(Window, WithoutAnyDisplayCreationFailsWithAClearError) {
    const ScopedEnv display("DISPLAY", nullptr);
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Cleared too, since a driver forced from outside could open a window without a display.
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    try {
        Window window(WindowOptions{});
        FAIL() << "a window opened without a display";
    } catch (const WindowError& e) {
        EXPECT_NE(std::string(e.what()).find("no display"), std::string::npos) << e.what();
    }
}

TEST(Window, WithoutOpenGlCreationFailsWithAClearError) {
    const ScopedEnv driver("SDL_VIDEODRIVER", "dummy");  // a video driver without any GL
    try {
        Window window(WindowOptions{});
        FAIL() << "a GL window opened on the dummy driver";
    } catch (const WindowError& e) {
        EXPECT_NE(std::string(e.what()).find("OpenGL"), std::string::npos) << e.what();
    }
}

TEST(RunWindowed, RefusesAnEngineThatDoesNotRender) {
    Engine engine(EngineOptions{});
    // The code 2 marks a refused engine, distinct from the 1 that a failed screenshot returns.
    EXPECT_EQ(RunWindowed(engine, {}), 2);
}

TEST(ImGuiLayer, UiScaleFollowsTheSmallerProportion) {
    struct Case {
        Vector2 points;
        float scale;
    };
    // The scale is the smaller of width / 450 and height / 800, kept between 1 and 6. For 1920 x
    // 1080 that is min(4.27, 1.35) = 1.35; 200 x 300 is raised to 1 and 8000 x 8000 lowered from
    // 10 to 6.
    for (const Case& c : {Case{{450, 800}, 1.0f}, Case{{540, 960}, 1.2f}, Case{{1080, 2400}, 2.4f},
                          Case{{1920, 1080}, 1.35f}, Case{{200, 300}, 1.0f}, Case{{8000, 8000}, 6.0f}}) {
        EXPECT_NEAR(ImGuiLayer::UiScaleFor(c.points), c.scale, 1e-4f) << c.points.x << " x " << c.points.y;
    }
}

TEST(KeyboardControls, HeldKeysGiveANormalisedStickDirection) {
    struct Case {
        bool up, down, left, right;
        Vector2 direction;
    };
    // One over the square root of two: a diagonal has length 1, like a single key.
    const float d = 0.70710678f;
    // Opposite keys cancel before the length is normalised, so up, down and left together give
    // plain left.
    for (const Case& c : {Case{false, false, false, false, {0, 0}}, Case{true, false, false, false, {0, 1}},
                          Case{false, true, false, false, {0, -1}}, Case{false, false, true, false, {-1, 0}},
                          Case{true, false, false, true, {d, d}}, Case{false, true, true, false, {-d, -d}},
                          Case{true, true, false, false, {0, 0}}, Case{true, true, true, false, {-1, 0}}}) {
        const Vector2 got = KeyboardStickDirection(c.up, c.down, c.left, c.right);
        EXPECT_NEAR(got.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(got.y, c.direction.y, 1e-5f);
    }
}

}  // namespace
}  // namespace Platform

namespace Platform {
namespace {

TEST(FrameClock, TheFirstFrameAfterAStallLastsAtMostTheMaximumStep) {
    EngineOptions options;
    options.realClock = true;
    options.maximumDeltaTime = 0.05;
    Engine engine(options);
    // Gives the clock a previous frame to measure the stall from.
    engine.Step();
    // A stall: the window was minimised, a debugger held the process, a load took long.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(120);
    // The wait of 120 ms is well over the 50 ms limit, so an unclamped step would fail the check.
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine.Step();
    EXPECT_LE(Time::unscaledDeltaTime(), 0.05f + 1e-6f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
    // The run's clock still tells the real time that passed.
    EXPECT_GE(Time::realtimeSinceStartup(), 0.12f);
}

}  // namespace
}  // namespace Platform
