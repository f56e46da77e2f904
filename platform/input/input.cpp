/*
 * Turns injected key and finger events into a snapshot that stays fixed between polls. The Inject
 * calls only append to two queues; Poll first runs the poll source, which may inject more, then
 * applies both queues in order and finally raises the finger events. Pointer targets are asked
 * during Poll whether a new finger belongs to the UI. One static state holds it all, and Reset
 * returns it to its starting values.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/run_state.hpp"

namespace Platform {

namespace {

constexpr std::size_t KEY_COUNT = static_cast<std::size_t>(Key::Count);

struct KeyEvent {
    Key key;
    bool down;
};

struct FingerEvent {
    enum class Kind { Down, Move, Up } kind;
    int index;
    Vector2 position;
};

struct InputState {
    std::array<bool, KEY_COUNT> held{};
    std::array<bool, KEY_COUNT> pressed{};
    std::array<bool, KEY_COUNT> released{};
    bool anyPressed = false;
    std::vector<KeyEvent> keyQueue;
    std::vector<FingerEvent> fingerQueue;
    std::vector<Finger> fingers;
    // These two lists collect copies while the queue is applied, so that events are raised only
    // after every change is in place.
    std::vector<Finger> liftedThisPoll;
    std::vector<Finger> downThisPoll;
    Event<const Finger&> fingerUp;
    Event<const Finger&> fingerDown;
    // Borrowed pointers, compared by address; Poll calls them without a null check.
    std::vector<const PointerTarget*> pointerTargets;
    std::function<void()> pollSource;
    Vector2 screenSize{1080.0f, 1920.0f};
};

InputState& State() {
    static InputState state;
    return state;
}

std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

// The injection calls filter keys through this, and Poll relies on that: it indexes its arrays
// with queued keys unchecked.
bool Valid(Key key) { return key != Key::None && Index(key) < KEY_COUNT; }

// clang-format off
// Same order as the Key enumeration.
constexpr std::array<std::string_view, KEY_COUNT> KEY_NAMES {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Tab", "Backspace", "Delete",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "BackQuote", "Minus", "Equals", "Comma", "Period", "Slash", "Back"};
// clang-format on
static_assert(KEY_NAMES.back() == "Back", "every key needs its name");

}  // namespace

std::string_view KeyName(Key key) { return Index(key) < KEY_COUNT ? KEY_NAMES[Index(key)] : "None"; }

Key KeyFromName(std::string_view name) {
    // Starts after None, so the text "None" and an unknown name give the same result.
    for (std::size_t i = 1; i < KEY_COUNT; ++i) {
        if (KEY_NAMES[i] == name) return static_cast<Key>(i);
    }
    return Key::None;
}

bool Input::GetKeyDown(Key key) { return Valid(key) && State().pressed[Index(key)]; }
bool Input::GetKey(Key key) { return Valid(key) && State().held[Index(key)]; }
bool Input::GetKeyUp(Key key) { return Valid(key) && State().released[Index(key)]; }
bool Input::anyKeyDown() { return State().anyPressed; }
std::span<const Finger> Input::fingers() { return State().fingers; }
Event<const Finger&>& Input::OnFingerUp() { return State().fingerUp; }
Event<const Finger&>& Input::OnFingerDown() { return State().fingerDown; }

void Input::InjectKeyDown(Key key) {
    if (Valid(key)) State().keyQueue.push_back({key, true});
}

void Input::InjectKeyUp(Key key) {
    if (Valid(key)) State().keyQueue.push_back({key, false});
}

void Input::InjectKeyPress(Key key) {
    InjectKeyDown(key);
    InjectKeyUp(key);
}

void Input::InjectFingerDown(int index, Vector2 screenPosition) {
    State().fingerQueue.push_back({FingerEvent::Kind::Down, index, screenPosition});
}

void Input::InjectFingerMove(int index, Vector2 screenPosition) {
    State().fingerQueue.push_back({FingerEvent::Kind::Move, index, screenPosition});
}

void Input::InjectFingerUp(int index, Vector2 screenPosition) {
    State().fingerQueue.push_back({FingerEvent::Kind::Up, index, screenPosition});
}

void Input::InjectFingerUp(Vector2 screenPosition) { InjectTap(screenPosition); }

void Input::InjectTap(Vector2 screenPosition) {
    // The lowest index that is neither down nor about to go down in this interval.
    InputState& s = State();
    // With finger 0 down and a Down for finger 1 queued, the tap uses 2. Two taps in one interval
    // on an idle screen use 0 and 1, so handlers can tell them apart. A finger whose Up is still
    // queued counts as taken.
    int index = 0;
    auto taken = [&](int i) {
        const bool down =
            std::any_of(s.fingers.begin(), s.fingers.end(), [&](const Finger& f) { return f.index == i; });
        const bool queued = std::any_of(
            s.fingerQueue.begin(), s.fingerQueue.end(),
            [&](const FingerEvent& e) { return e.index == i && e.kind == FingerEvent::Kind::Down; });
        return down || queued;
    };
    while (taken(index)) ++index;
    InjectFingerDown(index, screenPosition);
    InjectFingerUp(index, screenPosition);
}

void Input::AddPointerTarget(const PointerTarget& target) {
    auto& targets = State().pointerTargets;
    // Adding a target twice keeps one entry, so a single removal is enough.
    if (std::find(targets.begin(), targets.end(), &target) == targets.end()) targets.push_back(&target);
}

void Input::RemovePointerTarget(const PointerTarget& target) { std::erase(State().pointerTargets, &target); }

void Input::SetPollSource(std::function<void()> source) { State().pollSource = std::move(source); }

void Input::Poll(float unscaledDeltaTime) {
    InputState& s = State();
    // Runs before the queues are read, so what it injects counts in this poll and not the next.
    if (s.pollSource) s.pollSource();

    s.pressed.fill(false);
    s.released.fill(false);
    s.anyPressed = false;
    for (const KeyEvent& e : s.keyQueue) {
        const std::size_t i = Index(e.key);
        if (e.down) {
            // Only a change from up to down is a press; repeated Down events for a held key do not
            // set pressed again.
            if (!s.held[i]) {
                s.pressed[i] = true;
                s.anyPressed = true;
            }
            s.held[i] = true;
        } else {
            // A press and release in one interval leaves pressed and released true and held false.
            // An Up for a key that is not held changes nothing.
            if (s.held[i]) s.released[i] = true;
            s.held[i] = false;
        }
    }
    s.keyQueue.clear();

    // Ages advance before new fingers are added, so a finger going down in this poll starts at 0
    // instead of one frame old.
    for (Finger& f : s.fingers) f.age += unscaledDeltaTime;
    s.liftedThisPoll.clear();
    s.downThisPoll.clear();
    for (const FingerEvent& e : s.fingerQueue) {
        auto it = std::find_if(s.fingers.begin(), s.fingers.end(),
                               [&](const Finger& f) { return f.index == e.index; });
        switch (e.kind) {
            case FingerEvent::Kind::Down:
                // A second Down for an index already down is ignored, which keeps its start
                // position, age and onUi.
                if (it == s.fingers.end()) {
                    const bool onUi =
                        std::any_of(s.pointerTargets.begin(), s.pointerTargets.end(),
                                    [&](const PointerTarget* t) { return t->TakesPointerAt(e.position); });
                    s.fingers.push_back(Finger{e.index, e.position, e.position, 0.0f, true, onUi});
                    // A copy, so a Move later in the same poll does not alter it: the down event
                    // reports the landing position.
                    s.downThisPoll.push_back(s.fingers.back());
                }
                break;
            case FingerEvent::Kind::Move:
                if (it != s.fingers.end()) it->screenPosition = e.position;
                break;
            case FingerEvent::Kind::Up: {
                // Copied before the erase below invalidates the iterator. An Up without a matching
                // finger still produces a lifted finger, with age 0, equal start and end positions
                // and onUi false, so an up event can come without a down event.
                Finger lifted =
                    it != s.fingers.end() ? *it : Finger{e.index, e.position, e.position, 0.0f, true};
                // Only the current position changes; the start position stays, so handlers can
                // measure the whole drag.
                lifted.screenPosition = e.position;
                lifted.isDown = false;
                if (it != s.fingers.end()) s.fingers.erase(it);
                s.liftedThisPoll.push_back(lifted);
                break;
            }
        }
    }
    // Emptied before the handlers run, so input injected by a handler waits for the next poll
    // instead of being cleared here.
    s.fingerQueue.clear();

    // All downs come before all ups, even if finger 0 was lifted before finger 1 landed. For a
    // tap, fingers() no longer lists the finger by the time its down event is raised.
    for (const Finger& f : s.downThisPoll) s.fingerDown.Invoke(f);
    for (const Finger& f : s.liftedThisPoll) s.fingerUp.Invoke(f);
}

void Input::Reset() {
    InputState& s = State();
    s.held.fill(false);
    s.pressed.fill(false);
    s.released.fill(false);
    s.anyPressed = false;
    s.keyQueue.clear();
    s.fingerQueue.clear();
    s.fingers.clear();
    s.liftedThisPoll.clear();
    s.downThisPoll.clear();
    s.fingerUp.Clear();
    s.fingerDown.Clear();
    s.pointerTargets.clear();
    // The poll source goes as well as the handlers and targets, so each owner has to register
    // again after a reset.
    s.pollSource = nullptr;
    s.screenSize = {1080.0f, 1920.0f};
}

Vector2 Input::screenSize() { return State().screenSize; }
void Input::SetScreenSize(Vector2 size) { State().screenSize = size; }

namespace {
// Hands Reset to the run-state mechanism, so a new run begins without keys, fingers or handlers
// from the last one.
const RunState::Reset RESET_INPUT{&Input::Reset};
}  // namespace

}  // namespace Platform
