/*
 * Opens the window, the UI layer and the renderer, connects input, sound and vibration, and runs
 * frames until the engine asks to quit or the frame limit is reached. The engine's step normally
 * calls the poll source, which pumps events, follows size changes and opens the UI frame; widgets,
 * panel and stats are then drawn into that frame. The callbacks share RunWindowed's locals by
 * reference, so they are valid only while it runs. Those locals are released in reverse order of
 * declaration, so moving one changes what still exists during clean-up.
 */
#include "platform/window/run_windowed.hpp"

#include <SDL.h>
#include <imgui.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/sound_cue_system.hpp"
#include "platform/input/haptics.hpp"
#include "platform/input/input.hpp"
#include "platform/render/display_settings.hpp"
#include "platform/render/render_error.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/window/event_pump.hpp"
#include "platform/window/frame_pacer.hpp"
#include "platform/window/haptic_device.hpp"
#include "platform/window/imgui_layer.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/window/browser_frame_loop.hpp"
#endif
#include "platform/window/keyboard_controls.hpp"
#include "platform/window/screen_overlay.hpp"

namespace Platform {

namespace {

// Smoothed frame time for the stats line.
class FrameClock {
public:
    // Keeps a running average: from 0.016 s, a frame of 0.036 s gives 0.0144 + 0.0036 = 0.018 s.
    // The first call only stores the counter and the second sets the average outright, so it does
    // not creep up from zero.
    void Tick() {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (_last != 0) {
            const double seconds =
                static_cast<double>(now - _last) / static_cast<double>(SDL_GetPerformanceFrequency());
            _average = _average <= 0.0 ? seconds : _average * 0.9 + seconds * 0.1;
        }
        _last = now;
    }
    double average() const { return _average; }

private:
    Uint64 _last = 0;
    double _average = 0.0;
};

void DrawFrameStats(const FrameClock& clock, const Renderer* renderer, float scale) {
    ImGui::SetNextWindowPos(ImVec2(8.0f * scale, 8.0f * scale));
    ImGui::SetNextWindowBgAlpha(0.45f);
    constexpr ImGuiWindowFlags FLAGS =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##frame-stats", nullptr, FLAGS)) {
        const double ms = clock.average() * 1000.0;
        // An average of 0.02 s shows as 20.0 ms and 50 FPS; until two ticks have passed both read
        // 0.
        const double fps = clock.average() > 0.0 ? 1.0 / clock.average() : 0.0;
        if (renderer != nullptr) {
            const RenderStats& s = renderer->stats();
            ImGui::Text("%.0f FPS  %.1f ms  %d draws  %d objects", fps, ms, s.drawCalls, s.meshInstances);
        } else {
            ImGui::Text("%.0f FPS  %.1f ms", fps, ms);
        }
    }
    // ImGui needs End after every Begin, even one that returned false.
    ImGui::End();
}

// Opens the sound output, or explains on stderr why the game plays silently.
std::unique_ptr<AudioDevice> OpenSound(bool mute) {
    if (mute) return nullptr;
    try {
        return std::make_unique<AudioDevice>();
    } catch (const AudioError& e) {
        std::cerr << "note: " << e.what() << "; playing without sound\n";
        return nullptr;
    }
}

}  // namespace

ScreenMapping FitScreen(Vector2 windowPoints, Vector2 drawablePixels, Vector2 reference) {
    ScreenMapping mapping{windowPoints, drawablePixels, {}};
    // Without usable sizes there is no scale to divide by, so screenSize stays empty.
    if (reference.x <= 0.0f || reference.y <= 0.0f || drawablePixels.x <= 0.0f || drawablePixels.y <= 0.0f) {
        return mapping;
    }
    // Fit the reference screen inside the drawable; the longer side gets the extra units.
    const float scale = std::min(drawablePixels.x / reference.x, drawablePixels.y / reference.y);
    // A 540 x 1200 drawable with a 1080 x 1920 reference has scale min(0.5, 0.625) = 0.5, so the
    // screen is 1080 x 2400: the width matches and the height gains 480 units.
    mapping.screenSize = drawablePixels / scale;
    return mapping;
}

int RunWindowed(Engine& engine, const WindowedRunOptions& options) {
    if (!engine.options().windowed) {
        std::cerr << "error: the engine must be created with windowed = true to run in a window\n";
        return 2;
    }

    // Declared before the try block so that both outlive everything below that needs the GL
    // context. The UI layer refers to the window, so it comes second and is destroyed first.
    std::unique_ptr<Window> window;
    std::unique_ptr<ImGuiLayer> ui;
    RenderSystem* renderSystem = nullptr;
    try {
        window = std::make_unique<Window>(options.window);
        ui = std::make_unique<ImGuiLayer>(*window);
        const RenderSettings render = WithQuality(options.render, window->quality());
        renderSystem = engine.GetSystem<RenderSystem>();
        if (renderSystem != nullptr) {
            renderSystem->Start(render);
        } else {
            renderSystem = &engine.AddSystem<RenderSystem>(render);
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
    } cleanup{renderSystem};

    // Sound: the device, the cues the scene gives, and where the player listens from.
    std::unique_ptr<AudioDevice> sound = OpenSound(options.mute);
    if (engine.GetSystem<SoundCueSystem>() == nullptr) engine.AddSystem<SoundCueSystem>();
    struct SoundScope {
        AudioDevice* device;
        // The destructor clears the sink only while it is still this device, so one set elsewhere
        // in the meantime is kept. Declared after sound, this scope ends before the device is
        // destroyed.
        explicit SoundScope(AudioDevice* d) : device(d) { Audio::SetSink(d); }
        ~SoundScope() {
            if (Audio::sink() == device) Audio::SetSink(nullptr);
        }
    } soundScope{sound.get()};
    // Vibration, where the machine has something that rumbles.
    std::unique_ptr<HapticDevice> rumble = HapticDevice::Open();
    if (rumble != nullptr) Haptics::SetSink(rumble.get());

    DebugPanel panel(options.debugOptions);
    ScreenOverlay overlay;
    bool showStats = options.showFrameStats;
    EventPumpHandlers handlers;
    handlers.quit = [&engine] { engine.Quit(); };
    handlers.focus = [&engine](bool focused) { engine.SendApplicationFocus(focused); };
    handlers.pause = [&engine](bool paused) { engine.SendApplicationPause(paused); };
    // ImGui sees the event before the front end's own keys are checked. Key repeats are ignored,
    // or holding F3 would flick the line on and off.
    handlers.observe = [&ui, &showStats, &panel](const SDL_Event& event) {
        ui->ProcessEvent(event);
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
            event.key.keysym.scancode == SDL_SCANCODE_F3) {
            showStats = !showStats;
        }
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
            event.key.keysym.scancode == SDL_SCANCODE_GRAVE) {
            panel.Toggle();
        }
    };
    handlers.keyboardCaptured = [&ui] { return ui->WantsKeyboard(); };
    handlers.pointerCaptured = [&ui] { return ui->WantsPointer(); };
    handlers.threeFingerTap = [&panel] { panel.Toggle(); };
    // Starts true so that the first frame to be stepped sets the mapping, viewport and UI scale
    // beforehand.
    bool resized = true;
    handlers.resized = [&resized] { resized = true; };
    EventPump pump(std::move(handlers));
    KeyboardControls keys(options.keyboardTapPoint);

    // Hands one window size to everything that depends on it. It has to run before keys.Apply and
    // the overlay, which both work with Input::screenSize().
    auto syncSize = [&] {
        const Vector2 pixels = window->drawableSize();
        const ScreenMapping mapping = FitScreen(window->windowSize(), pixels, options.uiReferenceSize);
        pump.SetMapping(mapping);
        Input::SetScreenSize(mapping.ScreenSize());
        renderSystem->SetViewport(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
        ui->UpdateScale();
        resized = false;
    };

    // The order matters: pumping may set resized, the keys need fresh key state and the new screen
    // size, and the pointer is taken after the events that move it.
    Input::SetPollSource([&] {
        pump.PumpAll();
        if (resized) syncSize();
        keys.Apply(pump);
        const UiPointer pointer = pump.TakePointer();
        ui->NewFrame(&pointer);
    });
    const OverlayFonts fonts{ui->textFont(), ui->labelFont(), ui->textAdvanceRatio()};
    int sceneHandle = -1;

    FrameClock clock;
#ifndef __EMSCRIPTEN__
    // The browser paces frames itself (one per animation frame).
    FramePacer pacer;
#endif
    // The player's quality level: Auto keeps the window's own, High or Low override its shadows.
    Quality playerQuality = Quality::Auto;
    std::int64_t frame = 0;
    int status = 0;
    // One frame of the loop; false once the loop is over.
    std::function<bool()> runFrame = [&]() -> bool {
        if (engine.quitRequested()) return false;
        // A paused pass neither steps the engine nor counts towards options.frames. It returns
        // true, so a quit handled here is noticed by the check above on the next call.
        if (pump.paused() || window->minimized()) {
            SDL_Event event;
#ifdef __EMSCRIPTEN__
            // The browser calls again on its next frame; waiting here would stall the page.
            while (SDL_PollEvent(&event) != 0) pump.Handle(event);
#else
            // Nothing to show: sleep on the event queue instead of spinning.
            if (SDL_WaitEventTimeout(&event, 100) != 0) pump.Handle(event);
#endif
            return true;
        }
        if (resized) syncSize();
        if (const Quality wanted = DisplaySettings::quality(); wanted != playerQuality) {
            if (Renderer* renderer = renderSystem->renderer()) {
                // The settings are rebuilt from options.render on each change, so an earlier
                // override leaves no trace and Auto returns to the window's own level.
                const Quality level = wanted == Quality::Auto ? window->quality() : wanted;
                renderer->SetSettings(WithQuality(options.render, level));
            }
            playerQuality = wanted;
        }
        // A quit asked for here ends the run after this frame (which the screenshot shows).
        if (options.beforeFrame) options.beforeFrame(engine, frame);
        engine.Step();
        clock.Tick();
        // The poll source has normally opened the UI frame during the step; this covers a step
        // that did not poll.
        if (!ui->frameOpen()) {
            const UiPointer pointer = pump.TakePointer();
            ui->NewFrame(&pointer);
        }
        if (const int handle = SceneManager::GetActiveScene().handle; handle != sceneHandle) {
            overlay.Reset();
            if (panel.open()) panel.Refresh();
            sceneHandle = handle;
        }
        const Camera& camera = renderSystem->camera();
        const Vector2 viewport(static_cast<float>(renderSystem->viewportWidth()),
                               static_cast<float>(renderSystem->viewportHeight()));
        // The player listens from the ground point at the middle of the view, or from the camera's
        // position when there is no such point.
        Audio::SetListener(camera.ScreenPointToGround(viewport * 0.5f, viewport).value_or(camera.position),
                           camera.Right());
        // ImGui draws the background list behind all its windows, so the panel and the stats line
        // cover the widgets.
        overlay.Draw(engine.world(), *ImGui::GetBackgroundDrawList(),
                     {Input::screenSize(), window->windowSize()}, fonts);
        panel.Draw(ui->scale());
        if (showStats) DrawFrameStats(clock, renderSystem->renderer(), ui->scale());
        ui->Render();
        ++frame;
        // The frame just drawn is already counted: with frames = 3, the third pass makes it 3 and
        // is the last.
        const bool last = engine.quitRequested() || (options.frames > 0 && frame >= options.frames);
        if (last && !options.screenshot.empty()) {
            try {
                // Read before any swap, because the back buffer's contents are undefined after
                // one.
                WriteScreenshot(options.screenshot);
            } catch (const RenderError& e) {
                std::cerr << "error: " << e.what() << "\n";
                status = 1;
            }
        }
        if (last) return false;
        window->SwapBuffers();
#ifndef __EMSCRIPTEN__
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
        // Cut to whole milliseconds: a wait of 0.0125 s sleeps 12 ms.
        if (const double wait = pacer.Wait(DisplaySettings::frameCap(), now); wait > 0.0) {
            SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
#endif
        return true;
    };
#ifdef __EMSCRIPTEN__
    // The page's loop belongs to the browser; when it ends, the app quits as it does here.
    std::function<bool()> browserFrame = [&]() -> bool {
        if (runFrame()) return true;
        engine.SendApplicationQuit();
        std::cerr << "the game has ended\n";
        return false;
    };
    RunBrowserFrameLoop(browserFrame);
#else
    while (runFrame()) {
    }
    // Sent while the window, the sound and the GL resources still exist, since they go only on
    // return. An exception from a frame skips this call.
    engine.SendApplicationQuit();
    return status;
#endif
}

}  // namespace Platform
