#include "platform/window/run_windowed.hpp"

#include <SDL.h>
#include <imgui.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "platform/input/input.hpp"
#include "platform/render/render_error.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/scene/engine.hpp"
#include "platform/window/event_pump.hpp"
#include "platform/window/imgui_layer.hpp"
#include "platform/window/keyboard_controls.hpp"

namespace Platform {

namespace {

// Smoothed frame time for the stats line.
class FrameClock {
public:
    void Tick() {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (last_ != 0) {
            const double seconds = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
            average_ = average_ <= 0.0 ? seconds : average_ * 0.9 + seconds * 0.1;
        }
        last_ = now;
    }
    double average() const { return average_; }

private:
    Uint64 last_ = 0;
    double average_ = 0.0;
};

void DrawFrameStats(const FrameClock& clock, const Renderer* renderer, float scale) {
    ImGui::SetNextWindowPos(ImVec2(8.0f * scale, 8.0f * scale));
    ImGui::SetNextWindowBgAlpha(0.45f);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##frame-stats", nullptr, flags)) {
        const double ms = clock.average() * 1000.0;
        const double fps = clock.average() > 0.0 ? 1.0 / clock.average() : 0.0;
        if (renderer != nullptr) {
            const RenderStats& s = renderer->stats();
            ImGui::Text("%.0f FPS  %.1f ms  %d draws  %d objects", fps, ms, s.drawCalls, s.meshInstances);
        } else {
            ImGui::Text("%.0f FPS  %.1f ms", fps, ms);
        }
    }
    ImGui::End();
}

} // namespace

int RunWindowed(Engine& engine, const WindowedRunOptions& options) {
    if (!engine.options().windowed) {
        std::cerr << "error: the engine must be created with windowed = true to run in a window\n";
        return 2;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<ImGuiLayer> ui;
    RenderSystem* renderSystem = nullptr;
    try {
        window = std::make_unique<Window>(options.window);
        ui = std::make_unique<ImGuiLayer>(*window);
        renderSystem = engine.GetSystem<RenderSystem>();
        if (renderSystem != nullptr) {
            renderSystem->Start(options.render);
        } else {
            renderSystem = &engine.AddSystem<RenderSystem>(options.render);
        }
    } catch (const std::exception& e) {
        ui.reset();
        window.reset();
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }

    // Whatever ends the loop, the GL resources go while their context is current, and Input
    // stops calling into this frame's pump.
    struct Cleanup {
        RenderSystem* system;
        ~Cleanup() {
            Input::SetPollSource({});
            system->Shutdown();
        }
    } cleanup {renderSystem};

    bool showStats = options.showFrameStats;
    EventPumpHandlers handlers;
    handlers.quit = [&engine] { engine.Quit(); };
    handlers.focus = [&engine](bool focused) { engine.SendApplicationFocus(focused); };
    handlers.pause = [&engine](bool paused) { engine.SendApplicationPause(paused); };
    handlers.observe = [&ui, &showStats](const SDL_Event& event) {
        ui->ProcessEvent(event);
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.scancode == SDL_SCANCODE_F3) {
            showStats = !showStats;
        }
    };
    handlers.keyboardCaptured = [&ui] { return ui->WantsKeyboard(); };
    bool resized = true;
    handlers.resized = [&resized] { resized = true; };
    EventPump pump(std::move(handlers));
    KeyboardControls keys(options.keyboardTapPoint);

    auto syncSize = [&] {
        const Vector2 pixels = window->drawableSize();
        pump.SetMapping({window->windowSize(), pixels});
        Input::SetScreenSize(pixels);
        renderSystem->SetViewport(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
        ui->UpdateScale();
        resized = false;
    };

    Input::SetPollSource([&] {
        pump.PumpAll();
        if (resized) syncSize();
        keys.Apply(pump);
        ui->NewFrame();
    });

    FrameClock clock;
    std::int64_t frame = 0;
    int status = 0;
    while (!engine.quitRequested()) {
        if (pump.paused() || window->minimized()) {
            // Nothing to show: sleep on the event queue instead of spinning.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 100) != 0) pump.Handle(event);
            continue;
        }
        if (resized) syncSize();
        engine.Step();
        clock.Tick();
        if (!ui->frameOpen()) ui->NewFrame();
        if (showStats) DrawFrameStats(clock, renderSystem->renderer(), ui->scale());
        ui->Render();
        ++frame;
        const bool last = engine.quitRequested() || (options.frames > 0 && frame >= options.frames);
        if (last && !options.screenshot.empty()) {
            try {
                WriteScreenshot(options.screenshot);
            } catch (const RenderError& e) {
                std::cerr << "error: " << e.what() << "\n";
                status = 1;
            }
        }
        if (last) break;
        window->SwapBuffers();
    }
    engine.SendApplicationQuit();
    return status;
}

} // namespace Platform
