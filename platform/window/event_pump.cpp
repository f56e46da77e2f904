/*
 * Drains SDL's event queue and turns each event into injected fingers and keys, a window-point
 * pointer for the UI, or a handler call. A press claims a slot in a fixed table, and the slot's
 * index is the finger index injected for it. Later motion and release events look that slot up
 * again, and those that find none are dropped. Whether the UI took a press is settled once, when
 * it goes down, and holds until release. Touch events also feed the tap gesture, which counts the
 * occupied slots, so the order of slot changes and gesture calls matters.
 */
#include "platform/window/event_pump.hpp"

#include <SDL.h>

#include <array>
#include <utility>

namespace Platform {

namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    Key key;
};

// Searched only after the letter, digit and F-key ranges have failed. Several scancodes may share
// one key: keypad Enter gives Return, and the keypad digits give the same keys as the digit row.
// The size is written by hand, so it must change with the rows; a size that is too large would
// leave zeroed entries.
constexpr std::array<ScancodeKey, 34> OTHER_KEYS{{
    {SDL_SCANCODE_SPACE, Key::Space},         {SDL_SCANCODE_RETURN, Key::Return},
    {SDL_SCANCODE_KP_ENTER, Key::Return},     {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_AC_BACK, Key::Back},        {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_LEFT, Key::LeftArrow},      {SDL_SCANCODE_RIGHT, Key::RightArrow},
    {SDL_SCANCODE_UP, Key::UpArrow},          {SDL_SCANCODE_DOWN, Key::DownArrow},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift},    {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_LCTRL, Key::LeftControl},   {SDL_SCANCODE_RCTRL, Key::RightControl},
    {SDL_SCANCODE_LALT, Key::LeftAlt},        {SDL_SCANCODE_RALT, Key::RightAlt},
    {SDL_SCANCODE_GRAVE, Key::BackQuote},     {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equals},       {SDL_SCANCODE_COMMA, Key::Comma},
    {SDL_SCANCODE_PERIOD, Key::Period},       {SDL_SCANCODE_SLASH, Key::Slash},
    {SDL_SCANCODE_KP_0, Key::Alpha0},         {SDL_SCANCODE_KP_1, Key::Alpha1},
    {SDL_SCANCODE_KP_2, Key::Alpha2},         {SDL_SCANCODE_KP_3, Key::Alpha3},
    {SDL_SCANCODE_KP_4, Key::Alpha4},         {SDL_SCANCODE_KP_5, Key::Alpha5},
    {SDL_SCANCODE_KP_6, Key::Alpha6},         {SDL_SCANCODE_KP_7, Key::Alpha7},
    {SDL_SCANCODE_KP_8, Key::Alpha8},         {SDL_SCANCODE_KP_9, Key::Alpha9},
}};

// Relies on the Key enumerators after `first` being consecutive and in the same order as SDL's
// scancodes.
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

}  // namespace

// Scales window points to screen units and flips y. With a 540x960 window and a 1080x1920 screen,
// the point (270, 240) becomes (540, 1920 - 480) = (540, 1440). A window dimension of zero falls
// back to a scale of 1 instead of dividing by zero.
Vector2 ScreenMapping::FromWindowPoint(float x, float y) const {
    const Vector2 screen = ScreenSize();
    const float sx = windowSize.x > 0.0f ? screen.x / windowSize.x : 1.0f;
    const float sy = windowSize.y > 0.0f ? screen.y / windowSize.y : 1.0f;
    return {x * sx, screen.y - y * sy};
}

Vector2 ScreenMapping::FromNormalized(float x, float y) const {
    const Vector2 screen = ScreenSize();
    return {x * screen.x, (1.0f - y) * screen.y};
}

Key KeyFromScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return Offset(Key::A, scancode - SDL_SCANCODE_A);
    // The digit row runs 1..9 then 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        // For example, the 3 key is two past SDL_SCANCODE_1, which gives Alpha3.
        return Offset(Key::Alpha1, scancode - SDL_SCANCODE_1);
    }
    // SDL numbers 0 after 9, so it cannot be part of the range above.
    if (scancode == SDL_SCANCODE_0) return Key::Alpha0;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return Offset(Key::F1, scancode - SDL_SCANCODE_F1);
    for (const ScancodeKey& entry : OTHER_KEYS) {
        if (entry.scancode == scancode) return entry.key;
    }
    return Key::None;
}

EventPump::EventPump(EventPumpHandlers handlers) : _handlers(std::move(handlers)) {}

void EventPump::PumpAll() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event);
}

// Returns the lowest free index but does not reserve it: the caller must fill the slot before
// asking again. An index is reused as soon as it is released, so if finger 0 lifts while finger 1
// stays down, the next press is finger 0. Returns -1 when the table is full, and the press is then
// ignored altogether.
int EventPump::TakeSlot() {
    for (int i = 0; i < MAX_FINGERS; ++i) {
        if (!_slots[static_cast<std::size_t>(i)].used) return i;
    }
    return -1;
}

int EventPump::FindFinger(std::int64_t touch, std::int64_t finger) const {
    for (int i = 0; i < MAX_FINGERS; ++i) {
        const Slot& s = _slots[static_cast<std::size_t>(i)];
        // Mouse slots store zeros as their ids, so they are excluded here in case a real touch has
        // the same ids.
        if (s.used && !s.mouse && s.touch == touch && s.finger == finger) return i;
    }
    return -1;
}

int EventPump::FindMouse() const {
    for (int i = 0; i < MAX_FINGERS; ++i) {
        const Slot& s = _slots[static_cast<std::size_t>(i)];
        if (s.used && s.mouse) return i;
    }
    return -1;
}

// Ends a press. A captured press never injected a finger down, so it must not inject an up either.
// The slot is cleared last because its flags are needed first, and its index is free again from
// then on.
void EventPump::Release(int slot, Vector2 position) {
    Slot& s = _slots[static_cast<std::size_t>(slot)];
    if (!s.captured) Input::InjectFingerUp(slot, position);
    if (s.uiPointer) _pointer.down = false;
    s = Slot{};
}

// Lifts fingers at their last known position, since no event supplies one. The real up events that
// may arrive later find no slot or held bit and are ignored. `_pointer.pressed` is left alone, so
// a click not yet read by the UI still reaches it.
void EventPump::ReleaseAll() {
    for (int i = 0; i < MAX_FINGERS; ++i) {
        const Slot& s = _slots[static_cast<std::size_t>(i)];
        if (s.used) Release(i, s.position);
    }
    for (std::size_t k = 0; k < _held.size(); ++k) {
        if (_held.test(k)) Input::InjectKeyUp(static_cast<Key>(k));
    }
    _held.reset();
    _pointer.down = false;
    _gesture = {};
}

// Copies before clearing, so a press and release between two calls come back as `down` false with
// `pressed` true, once.
UiPointer EventPump::TakePointer() {
    const UiPointer now = _pointer;
    _pointer.pressed = false;
    return now;
}

void EventPump::PointerDown(Vector2 windowPoint) {
    _pointer.position = windowPoint;
    _pointer.down = true;
    _pointer.pressed = true;
}

void EventPump::PointerMove(Vector2 windowPoint) { _pointer.position = windowPoint; }

void EventPump::PointerUp(Vector2 windowPoint) {
    _pointer.position = windowPoint;
    _pointer.down = false;
}

int EventPump::TouchCount() const {
    int count = 0;
    for (const Slot& s : _slots) count += (s.used && !s.mouse) ? 1 : 0;
    return count;
}

// Must run after the new finger's slot is filled, because the count includes it. The first finger
// starts a fresh gesture, which also clears an earlier failure. The third arms it if it lands
// within 500 ms of the first, and a fourth spoils it until all fingers have lifted.
void EventPump::GestureDown(std::uint32_t timestamp) {
    const int touches = TouchCount();
    if (touches == 1) _gesture = Gesture{false, false, timestamp, {}};
    if (touches == 3 && !_gesture.failed && timestamp - _gesture.start <= TAP_GESTURE_MILLISECONDS)
        _gesture.armed = true;
    if (touches > 3) _gesture.failed = true;
}

// Must run after the slot is released, so that the last finger to lift sees a count of zero. The
// limit runs from the first touch to the last lift: first down at 1000 ms and last up at 1400 ms
// is a tap, but last up at 1600 ms is not. The state is reset before the handler is called.
void EventPump::GestureUp(std::uint32_t timestamp) {
    if (TouchCount() != 0) return;
    const bool tapped =
        _gesture.armed && !_gesture.failed && timestamp - _gesture.start <= TAP_GESTURE_MILLISECONDS;
    _gesture = {};
    if (tapped && _handlers.threeFingerTap) _handlers.threeFingerTap();
}

// Several events can report the same change, such as minimising and going to the background, so
// repeats are dropped here. The state is stored first, so a handler that reads `paused()` sees the
// new value.
void EventPump::SetPaused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    if (_handlers.pause) _handlers.pause(paused);
}

void EventPump::HandleKey(int scancode, bool down, bool repeat) {
    const Key key = KeyFromScancode(scancode);
    if (key == Key::None || repeat) return;
    const auto bit = static_cast<std::size_t>(key);
    if (down) {
        if (_held.test(bit)) return;
        // A press kept by the UI sets no held bit, so its release is ignored as well. Capture is
        // not checked on release: a key pressed before a text field took focus still gets its key
        // up.
        if (_handlers.keyboardCaptured && _handlers.keyboardCaptured()) return;
        _held.set(bit);
        Input::InjectKeyDown(key);
    } else if (_held.test(bit)) {
        _held.reset(bit);
        Input::InjectKeyUp(key);
    }
}

void EventPump::Handle(const SDL_Event& event) {
    // Runs before any filtering, so the observer also gets the events that are dropped below.
    if (_handlers.observe) _handlers.observe(event);
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            if (_handlers.quit) _handlers.quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (_handlers.focus) _handlers.focus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Fingers and keys are lifted before the focus handler runs, so the app is
                    // told only once its input is already released.
                    ReleaseAll();
                    if (_handlers.focus) _handlers.focus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    if (_handlers.resized) _handlers.resized();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    if (_handlers.quit) _handlers.quit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // SDL can synthesise mouse events from touches. The finger events already cover those,
            // so accepting both would make two fingers of one touch.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (FindMouse() >= 0) break;
            const int slot = TakeSlot();
            if (slot < 0) break;
            const Vector2 window(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            const Vector2 p = _mapping.FromWindowPoint(window.x, window.y);
            const bool captured = Captured();
            _slots[static_cast<std::size_t>(slot)] = {true, true, 0, 0, p, p, true, captured};
            PointerDown(window);
            if (!captured) Input::InjectFingerDown(slot, p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vector2 window(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            // Done before the slot lookup so that the UI pointer follows the mouse with no button
            // down.
            PointerMove(window);
            const int slot = FindMouse();
            if (slot < 0) break;
            Slot& s = _slots[static_cast<std::size_t>(slot)];
            s.position = _mapping.FromWindowPoint(window.x, window.y);
            if (!s.captured) Input::InjectFingerMove(slot, s.position);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            const int slot = FindMouse();
            if (slot < 0) break;
            const Vector2 window(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            PointerUp(window);
            Release(slot, _mapping.FromWindowPoint(window.x, window.y));
            break;
        }
        case SDL_FINGERDOWN: {
            if (FindFinger(event.tfinger.touchId, event.tfinger.fingerId) >= 0) break;
            const int slot = TakeSlot();
            if (slot < 0) break;
            const Vector2 window(event.tfinger.x * _mapping.windowSize.x,
                                 event.tfinger.y * _mapping.windowSize.y);
            const Vector2 p = _mapping.FromNormalized(event.tfinger.x, event.tfinger.y);
            // Has to be read before the slot is filled, or the finger would count itself. Only the
            // first finger drives the UI pointer and can be captured; later ones go to the game.
            const bool uiPointer = TouchCount() == 0;
            const bool captured = uiPointer && Captured();
            _slots[static_cast<std::size_t>(slot)] = {
                true, false, event.tfinger.touchId, event.tfinger.fingerId, p, p, uiPointer, captured};
            if (uiPointer) PointerDown(window);
            if (!captured) Input::InjectFingerDown(slot, p);
            GestureDown(event.tfinger.timestamp);
            break;
        }
        case SDL_FINGERMOTION: {
            const int slot = FindFinger(event.tfinger.touchId, event.tfinger.fingerId);
            if (slot < 0) break;
            Slot& s = _slots[static_cast<std::size_t>(slot)];
            s.position = _mapping.FromNormalized(event.tfinger.x, event.tfinger.y);
            if (s.uiPointer)
                PointerMove(
                    {event.tfinger.x * _mapping.windowSize.x, event.tfinger.y * _mapping.windowSize.y});
            // A finger that travels is a drag, not part of a tap.
            const Vector2 screen = _mapping.ScreenSize();
            // Measured from where the finger landed, not from the last event, so slow drags add
            // up. The limit is 5% of the screen's width in any direction (0.05 squared is 0.0025),
            // or 27 units on a 540-unit screen. Moving back does not undo the failure.
            const Vector2 travel = s.position - s.start;
            if (travel.x * travel.x + travel.y * travel.y > 0.0025f * screen.x * screen.x)
                _gesture.failed = true;
            if (!s.captured) Input::InjectFingerMove(slot, s.position);
            break;
        }
        case SDL_FINGERUP: {
            const int slot = FindFinger(event.tfinger.touchId, event.tfinger.fingerId);
            if (slot < 0) break;
            if (_slots[static_cast<std::size_t>(slot)].uiPointer) {
                PointerUp({event.tfinger.x * _mapping.windowSize.x, event.tfinger.y * _mapping.windowSize.y});
            }
            // The slot is released before the gesture is told, because GestureUp counts the
            // fingers that remain.
            Release(slot, _mapping.FromNormalized(event.tfinger.x, event.tfinger.y));
            GestureUp(event.tfinger.timestamp);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(static_cast<int>(event.key.keysym.scancode), event.type == SDL_KEYDOWN,
                      event.key.repeat != 0);
            break;
        default:
            break;
    }
}

}  // namespace Platform
