#pragma once
// Turns the OS's events into engine input and app notifications.
//
// - Touch fingers and the left mouse button become fingers (Input::InjectFinger*): each pointer
//   takes the lowest free finger index while it is down (the mouse alone is finger 0), up to
//   `kMaxFingers`; positions become drawable pixels with the origin at the bottom-left.
// - Keys become Input key presses by their physical position (scancode), so WASD sits under the
//   same fingers on every keyboard layout. Key repeats are ignored.
// - Window close and app termination call `quit`; focus changes call `focus`; minimising and
//   the mobile background/foreground events call `pause` (once per change).
// - Losing focus lifts every finger and key still down, so nothing sticks while the app is away.
//
// Main thread only.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>

#include "platform/core/math.hpp"
#include "platform/input/input.hpp"

union SDL_Event;

namespace Platform {

// Conversion from window coordinates (points, origin top-left) to drawable pixels (origin
// bottom-left), the space of Finger::screenPosition.
struct ScreenMapping {
    Vector2 windowSize {540.0f, 960.0f};
    Vector2 drawableSize {540.0f, 960.0f};

    Vector2 FromWindowPoint(float x, float y) const;
    // From coordinates normalised to [0, 1] across the window (touch events), origin top-left.
    Vector2 FromNormalized(float x, float y) const;
};

// The engine key under a physical key (an SDL scancode), or Key::None.
Key KeyFromScancode(int scancode);

struct EventPumpHandlers {
    std::function<void()> quit;
    std::function<void(bool focused)> focus;
    std::function<void(bool paused)> pause;
    // The drawable or window size changed.
    std::function<void()> resized;
    // Every event, before translation (the UI layer sees them all).
    std::function<void(const SDL_Event&)> observe;
    // While this returns true, key presses go to the UI only (a text field has focus).
    std::function<bool()> keyboardCaptured;
};

class EventPump {
public:
    static constexpr int kMaxFingers = 10;

    explicit EventPump(EventPumpHandlers handlers = {});

    void SetMapping(const ScreenMapping& mapping) { mapping_ = mapping; }
    const ScreenMapping& mapping() const { return mapping_; }

    // Handles every pending OS event.
    void PumpAll();
    // Handles one event (the OS's or a test's).
    void Handle(const SDL_Event& event);
    // Lifts every finger and key still down.
    void ReleaseAll();

    // Physical keys currently held, as the OS reported them.
    bool IsHeld(Key key) const { return held_.test(static_cast<std::size_t>(key)); }
    bool paused() const { return paused_; }

private:
    struct Slot {
        bool used = false;
        bool mouse = false;
        std::int64_t touch = 0;
        std::int64_t finger = 0;
        Vector2 position {};
    };

    int TakeSlot();
    int FindFinger(std::int64_t touch, std::int64_t finger) const;
    int FindMouse() const;
    void Release(int slot, Vector2 position);
    void SetPaused(bool paused);
    void HandleKey(int scancode, bool down, bool repeat);

    EventPumpHandlers handlers_;
    ScreenMapping mapping_;
    std::array<Slot, kMaxFingers> slots_ {};
    std::bitset<static_cast<std::size_t>(Key::Count)> held_;
    bool paused_ = false;
};

} // namespace Platform
