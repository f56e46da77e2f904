#pragma once
// Turns the OS's events into engine input and app notifications.
//
// - Touch fingers and the left mouse button become fingers (Input::InjectFinger*): each pointer
//   takes the lowest free finger index while it is down (the mouse alone is finger 0), up to
//   `MAX_FINGERS`; positions become screen units (see ScreenMapping) with the origin at the
//   bottom-left. A press that lands on the UI layer (`pointerCaptured`) stays the UI's: it
//   becomes no finger.
// - The first pointer (the mouse, or the first finger of a touch screen) is also kept as the UI
//   layer's pointer, in window points (`pointer()`), so the UI works the same under a mouse, a
//   touch screen and synthetic events.
// - Three fingers that touch and lift together within `TAP_GESTURE_MILLISECONDS` without travelling
//   far call `threeFingerTap` (the debug panel's gesture).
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

// Conversion from window coordinates (points, origin top-left) to screen units (origin
// bottom-left), the space of Finger::screenPosition and of the UI widgets' placement. Screen
// units are the drawable's pixels unless `screenSize` is set: then the drawable spans that many
// units (a phone layout authored for one resolution, shown at another).
struct ScreenMapping {
    Vector2 windowSize{540.0f, 960.0f};
    Vector2 drawableSize{540.0f, 960.0f};
    Vector2 screenSize{0.0f, 0.0f};

    // The size of the screen in screen units.
    Vector2 ScreenSize() const {
        return screenSize.x > 0.0f && screenSize.y > 0.0f ? screenSize : drawableSize;
    }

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
    // Asked when a pointer goes down: true when the UI layer takes it (a press on a panel).
    std::function<bool()> pointerCaptured;
    // Three fingers tapped together.
    std::function<void()> threeFingerTap;
};

// The UI layer's pointer: where it is in window points and whether it is down. `pressed` stays
// set from a press until `TakePress`, so a click shorter than a frame still reads as a click.
struct UiPointer {
    Vector2 position{-1.0f, -1.0f};
    bool down = false;
    bool pressed = false;
};

class EventPump {
public:
    static constexpr int MAX_FINGERS = 10;
    static constexpr std::uint32_t TAP_GESTURE_MILLISECONDS = 500;

    explicit EventPump(EventPumpHandlers handlers = {});

    void SetMapping(const ScreenMapping& mapping) { _mapping = mapping; }
    const ScreenMapping& mapping() const { return _mapping; }

    // Handles every pending OS event.
    void PumpAll();
    // Handles one event (the OS's or a test's).
    void Handle(const SDL_Event& event);
    // Lifts every finger and key still down.
    void ReleaseAll();

    // Physical keys currently held, as the OS reported them.
    bool IsHeld(Key key) const { return _held.test(static_cast<std::size_t>(key)); }
    bool paused() const { return _paused; }
    const UiPointer& pointer() const { return _pointer; }
    // Reads the pointer for a UI frame: its state, with `pressed` cleared for the next frame.
    UiPointer TakePointer();

private:
    struct Slot {
        bool used = false;
        bool mouse = false;
        std::int64_t touch = 0;
        std::int64_t finger = 0;
        Vector2 position{};
        Vector2 start{};
        bool uiPointer = false;  // this pointer is also the UI layer's
        bool captured = false;   // pressed on the UI: no finger for the game
    };

    int TakeSlot();
    int FindFinger(std::int64_t touch, std::int64_t finger) const;
    int FindMouse() const;
    void Release(int slot, Vector2 position);
    void SetPaused(bool paused);
    void HandleKey(int scancode, bool down, bool repeat);
    bool Captured() const { return _handlers.pointerCaptured && _handlers.pointerCaptured(); }
    void PointerDown(Vector2 windowPoint);
    void PointerMove(Vector2 windowPoint);
    void PointerUp(Vector2 windowPoint);
    void GestureDown(std::uint32_t timestamp);
    void GestureUp(std::uint32_t timestamp);
    int TouchCount() const;

    struct Gesture {
        bool armed = false;
        bool failed = false;
        std::uint32_t start = 0;
        Vector2 origin[3]{};
    };

    EventPumpHandlers _handlers;
    ScreenMapping _mapping;
    std::array<Slot, MAX_FINGERS> _slots{};
    std::bitset<static_cast<std::size_t>(Key::Count)> _held;
    UiPointer _pointer;
    Gesture _gesture;
    bool _paused = false;
};

}  // namespace Platform
