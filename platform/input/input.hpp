#pragma once
// Keyboard and touch/pointer input as game code reads it.
//
// Input is sampled once per frame: the frame loop calls `Poll` (frame step 2), which applies
// everything injected since the last poll, and then raises `OnFingerUp` for every finger lifted
// in that interval. "Down"/"Up" queries are true for exactly the frame whose poll saw the change;
// "held" queries stay true between them. The windowed front end and test bots feed input through
// the same `Inject*` calls, so a headless run sees exactly what a player would produce.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/core/event.hpp"
#include "platform/core/math.hpp"

namespace Platform {

// clang-format off
enum class Key : std::uint16_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Tab, Backspace, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    BackQuote, Minus, Equals, Comma, Period, Slash,
    Back,  // a phone's Back key (or gesture)
    Count
};
// clang-format on

// Name of a key as used in settings and logs ("A", "Space", "F1"), and back (None if unknown).
std::string_view KeyName(Key key);
Key KeyFromName(std::string_view name);

// One finger (or the mouse pointer) on the screen. Positions are in screen pixels, origin at the
// bottom-left corner.
struct Finger {
    int index = 0;             // stable while the finger is down; the mouse is finger 0
    Vector2 screenPosition{};  // current position
    Vector2 startScreenPosition{};
    float age = 0.0f;  // seconds (unscaled) since it went down
    bool isDown = false;
    // It went down on a UI target (a button, a slider, a modal screen): the UI's, not the
    // game's. Decided once, when it goes down, before any finger event of that poll is raised.
    bool onUi = false;
};

// Something on the screen that takes the fingers landing on it (UI widgets). Registered while
// it can take fingers; the target must stay alive while registered.
class PointerTarget {
public:
    virtual bool TakesPointerAt(Vector2 screenPosition) const = 0;

protected:
    ~PointerTarget() = default;
};

class Input {
public:
    // --- Queries (game code) ----------------------------------------------------------------
    static bool GetKeyDown(Key key);  // pressed during the last poll interval
    static bool GetKey(Key key);      // held
    static bool GetKeyUp(Key key);    // released during the last poll interval
    static bool anyKeyDown();
    // Fingers currently down, in the order they went down.
    static std::span<const Finger> fingers();
    // Raised in frame step 2, after the poll, once for every finger lifted since the last poll.
    static Event<const Finger&>& OnFingerUp();
    // Raised in frame step 2, after the poll, once for every finger that went down.
    static Event<const Finger&>& OnFingerDown();

    // Targets asked, for every finger that goes down, whether it lands on the UI (`onUi`).
    static void AddPointerTarget(const PointerTarget& target);
    static void RemovePointerTarget(const PointerTarget& target);

    // --- Injection (front ends, tests, bots) ------------------------------------------------
    static void InjectKeyDown(Key key);
    static void InjectKeyUp(Key key);
    // Press and release within one poll interval: GetKeyDown and GetKeyUp both read true.
    static void InjectKeyPress(Key key);
    static void InjectFingerDown(int index, Vector2 screenPosition);
    static void InjectFingerMove(int index, Vector2 screenPosition);
    static void InjectFingerUp(int index, Vector2 screenPosition);
    // A tap: finger 0 (or the lowest free index) down and up at `screenPosition`.
    static void InjectFingerUp(Vector2 screenPosition);
    static void InjectTap(Vector2 screenPosition);

    // --- Engine side ------------------------------------------------------------------------
    // Called first thing in every poll; a windowed front end pumps its OS events here.
    static void SetPollSource(std::function<void()> source);
    // Applies injected input and raises the finger events (frame step 2).
    static void Poll(float unscaledDeltaTime);
    // Forgets all state, queued input, event handlers and pointer targets (new engine, tests).
    static void Reset();
    // Screen size used by callers that convert positions (default 1080 x 1920, portrait).
    static Vector2 screenSize();
    static void SetScreenSize(Vector2 size);
};

}  // namespace Platform
