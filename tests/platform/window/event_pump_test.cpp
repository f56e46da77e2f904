/*
 * Feeds hand-made SDL events to EventPump and checks what comes out as fingers, keys, the UI
 * pointer and app notifications. Mouse and touch positions pass through a ScreenMapping, which
 * turns SDL's top-left coordinates into screen pixels counted from the bottom left. Finger and key
 * changes show up in Input after the next Poll, so most tests handle some events, poll once and
 * then look. Handlers given to the pump write into the fixture's counters and lists. No window is
 * opened: the mapping's sizes are set by hand.
 */
#include "platform/window/event_pump.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/input.hpp"
#include "platform/window/run_windowed.hpp"

namespace Platform {
namespace {

// A high-DPI portrait window: 540 x 960 points drawn into 1080 x 1920 pixels.
constexpr ScreenMapping RETINA{{540.0f, 960.0f}, {1080.0f, 1920.0f}};

// Mouse positions are in window points from the top left. The default device id 0 stands for an
// ordinary mouse, unlike SDL_TOUCH_MOUSEID, which marks events SDL makes from touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Touch positions are fractions of the window, from 0 to 1 with y growing downwards. The touch
// device is the same for all events, so the finger id alone tells fingers apart.
SDL_Event Touch(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL sends further key-down events with the repeat flag set while a key is held.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

// Sets up a pump whose handlers count calls or append to lists. The two capture handlers return
// flags that a test can flip between events, to act as a panel or text field taking the input.
class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input is shared by the whole process, so fingers or keys left by an earlier test must go
        // first.
        Input::Reset();
        Input::OnFingerUp().Add([this](const Finger& f) { _lifted.push_back(f); });
        EventPumpHandlers handlers;
        handlers.quit = [this] { ++_quits; };
        handlers.focus = [this](bool focused) { _focus.push_back(focused); };
        handlers.pause = [this](bool paused) { _pauses.push_back(paused); };
        handlers.resized = [this] { ++_resizes; };
        handlers.keyboardCaptured = [this] { return _captured; };
        handlers.pointerCaptured = [this] { return _pointerCaptured; };
        handlers.threeFingerTap = [this] { ++_gestures; };
        _pump = EventPump(std::move(handlers));
        // The mapping has to be set after the assignment above, which replaces the whole pump.
        _pump.SetMapping(RETINA);
    }
    void TearDown() override { Input::Reset(); }

    EventPump _pump;
    // Copies of the fingers as they were when lifted, since they are no longer in Input's list
    // afterwards.
    std::vector<Finger> _lifted;
    std::vector<bool> _focus;
    std::vector<bool> _pauses;
    int _quits = 0;
    int _resizes = 0;
    bool _captured = false;
    bool _pointerCaptured = false;
    int _gestures = 0;
};

// The tap is timed by the events' own timestamps, so the tests can play a slow gesture without
// waiting.
SDL_Event TouchAt(Uint32 type, SDL_FingerID finger, float x, float y, Uint32 milliseconds) {
    SDL_Event e = Touch(type, finger, x, y);
    e.tfinger.timestamp = milliseconds;
    return e;
}

// Points are scaled by 2 and y is turned over: (100, 200) becomes x 200 and y 1920 - 400 = 1520.
// For touches, 0.25 from the top leaves 0.75 of 1920, which is 1440.
TEST(ScreenMapping, ConvertsPointsAndNormalisedTouchesToBottomLeftPixels) {
    EXPECT_EQ(RETINA.FromWindowPoint(0, 0), Vector2(0, 1920));
    EXPECT_EQ(RETINA.FromWindowPoint(540, 960), Vector2(1080, 0));
    EXPECT_EQ(RETINA.FromWindowPoint(100, 200), Vector2(200, 1520));
    EXPECT_EQ(RETINA.FromNormalized(0.5f, 0.25f), Vector2(540, 1440));
    // With empty sizes the scale falls back to 1, so y is 0 - 10.
    const ScreenMapping empty{{0, 0}, {0, 0}};
    EXPECT_EQ(empty.FromWindowPoint(10, 10), Vector2(10, -10));  // no division by zero
}

// The smaller of the two ratios of drawable to reference sets the scale, so the screen is never
// smaller than the reference on either side. For 540 x 1200 the ratios are 0.5 and 0.625; dividing
// by 0.5 gives 1080 x 2400. For 1920 x 1080 the height's 0.5625 is the smaller one, and 1920 /
// 0.5625 is about 3413.
TEST(ScreenMapping, FitsAReferenceScreenIntoAnyWindow) {
    struct Case {
        Vector2 window;
        Vector2 drawable;
        Vector2 screen;
    };
    const Case cases[] = {
        {{540, 960}, {540, 960}, {1080, 1920}},           // the desktop window: half the phone's pixels
        {{540, 960}, {1080, 1920}, {1080, 1920}},         // high-DPI: the phone's own pixels
        {{540, 1200}, {540, 1200}, {1080, 2400}},         // a taller phone: more height, same width
        {{1920, 1080}, {1920, 1080}, {3413.333f, 1920}},  // landscape: the height decides
    };
    for (const Case& c : cases) {
        const ScreenMapping mapping = FitScreen(c.window, c.drawable, {1080, 1920});
        EXPECT_NEAR(mapping.ScreenSize().x, c.screen.x, 0.01f);
        EXPECT_NEAR(mapping.ScreenSize().y, c.screen.y, 0.01f);
        // The window's corners are the screen's corners, bottom-left first.
        const Vector2 topRight = mapping.FromWindowPoint(c.window.x, 0.0f);
        EXPECT_NEAR(topRight.x, c.screen.x, 0.01f);
        EXPECT_NEAR(topRight.y, c.screen.y, 0.01f);
        // Touches must agree with the mouse on the corners: the bottom left of the window is the
        // origin at any scale.
        EXPECT_EQ(mapping.FromNormalized(0.0f, 1.0f), Vector2(0.0f, 0.0f));
    }
    EXPECT_EQ(FitScreen({540, 960}, {540, 960}, {0, 0}).ScreenSize(), Vector2(540, 960))
        << "no reference: pixels";
    EXPECT_EQ(FitScreen({0, 0}, {0, 0}, {1080, 1920}).ScreenSize(), Vector2(0, 0)) << "no division by zero";
}

// The UI pointer keeps window points from the top left, unlike the fingers, so (30, 40) comes back
// unchanged.
TEST_F(EventPumpTest, TheFirstPointerIsAlsoTheUiPointerAndPressesOnTheUiMakeNoFinger) {
    _pump.Handle(MouseMotion(30, 40));
    EXPECT_EQ(_pump.pointer().position, Vector2(30, 40));
    EXPECT_FALSE(_pump.pointer().down);

    _pointerCaptured = true;  // the press lands on a panel
    _pump.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 30, 40));
    _pump.Handle(MouseMotion(35, 45));
    _pump.Handle(MouseButton(SDL_MOUSEBUTTONUP, 35, 45));
    // The poll would turn a queued press into a finger, so an empty list of lifted fingers after
    // it shows that the captured press was dropped.
    Input::Poll(0.016f);
    EXPECT_TRUE(_lifted.empty()) << "the game saw no finger";
    // The click was shorter than a frame: it still reads as pressed once.
    UiPointer taken = _pump.TakePointer();
    // The press is remembered until TakePointer hands it over, while down tells the state at this
    // moment. The second call therefore no longer reports a press.
    EXPECT_TRUE(taken.pressed);
    EXPECT_FALSE(taken.down);
    EXPECT_EQ(taken.position, Vector2(35, 45));
    EXPECT_FALSE(_pump.TakePointer().pressed);

    _pointerCaptured = false;
    _pump.Handle(Touch(SDL_FINGERDOWN, 5, 0.5f, 0.25f));
    _pump.Handle(Touch(SDL_FINGERDOWN, 6, 0.1f, 0.1f));  // a second finger does not move the UI pointer
    EXPECT_TRUE(_pump.pointer().down);
    // The first touch in window points: 0.5 of 540 and 0.25 of 960. The second touch, at (54, 96),
    // has not replaced it.
    EXPECT_EQ(_pump.pointer().position, Vector2(270, 240));
    Input::Poll(0.016f);
    EXPECT_EQ(Input::fingers().size(), 2U);
    // Finger 6 is still down, but only the finger that leads the pointer can release it.
    _pump.Handle(Touch(SDL_FINGERUP, 5, 0.5f, 0.25f));
    EXPECT_FALSE(_pump.pointer().down);
}

// The gesture needs exactly three fingers that go down and up quickly and stay in place.
TEST_F(EventPumpTest, ThreeFingersTappedTogetherMakeTheGesture) {
    struct Step {
        Uint32 type;
        SDL_FingerID finger;
        float x;
        Uint32 at;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int gestures;
    };
    // Each failing row breaks one condition. The tap that counts is over after 220 ms, while the
    // held one lasts 900 ms. In the drag one finger moves from 0.2 to 0.45 of the width, which is
    // 270 of 1080 pixels.
    const Case cases[] = {
        {"a quick tap",
         {{SDL_FINGERDOWN, 1, 0.2f, 0},
          {SDL_FINGERDOWN, 2, 0.5f, 40},
          {SDL_FINGERDOWN, 3, 0.8f, 60},
          {SDL_FINGERUP, 1, 0.2f, 200},
          {SDL_FINGERUP, 2, 0.5f, 210},
          {SDL_FINGERUP, 3, 0.8f, 220}},
         1},
        {"held too long",
         {{SDL_FINGERDOWN, 1, 0.2f, 0},
          {SDL_FINGERDOWN, 2, 0.5f, 40},
          {SDL_FINGERDOWN, 3, 0.8f, 60},
          {SDL_FINGERUP, 1, 0.2f, 900},
          {SDL_FINGERUP, 2, 0.5f, 900},
          {SDL_FINGERUP, 3, 0.8f, 900}},
         0},
        {"two fingers",
         {{SDL_FINGERDOWN, 1, 0.2f, 0},
          {SDL_FINGERDOWN, 2, 0.5f, 40},
          {SDL_FINGERUP, 1, 0.2f, 100},
          {SDL_FINGERUP, 2, 0.5f, 110}},
         0},
        {"four fingers",
         {{SDL_FINGERDOWN, 1, 0.2f, 0},
          {SDL_FINGERDOWN, 2, 0.4f, 10},
          {SDL_FINGERDOWN, 3, 0.6f, 20},
          {SDL_FINGERDOWN, 4, 0.8f, 30},
          {SDL_FINGERUP, 1, 0.2f, 100},
          {SDL_FINGERUP, 2, 0.4f, 100},
          {SDL_FINGERUP, 3, 0.6f, 100},
          {SDL_FINGERUP, 4, 0.8f, 100}},
         0},
        {"a drag",
         {{SDL_FINGERDOWN, 1, 0.2f, 0},
          {SDL_FINGERDOWN, 2, 0.5f, 40},
          {SDL_FINGERDOWN, 3, 0.8f, 60},
          {SDL_FINGERMOTION, 1, 0.45f, 100},
          {SDL_FINGERUP, 1, 0.45f, 200},
          {SDL_FINGERUP, 2, 0.5f, 210},
          {SDL_FINGERUP, 3, 0.8f, 220}},
         0},
    };
    // The same pump plays all rows and the timestamps start again from 0, so nothing may remain
    // from a gesture once its last finger is up. With four fingers, the moment when three are left
    // must not count either.
    for (const Case& c : cases) {
        _gestures = 0;
        for (const Step& step : c.steps) _pump.Handle(TouchAt(step.type, step.finger, step.x, 0.5f, step.at));
        EXPECT_EQ(_gestures, c.gestures) << c.what;
    }
}

// A held left button acts as one finger: it keeps its start position while it moves and leaves the
// list on release.
TEST_F(EventPumpTest, MouseDragIsFingerZeroFromPressToRelease) {
    _pump.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
    Input::Poll(0.016f);
    ASSERT_EQ(Input::fingers().size(), 1U);
    EXPECT_EQ(Input::fingers()[0].index, 0);
    EXPECT_EQ(Input::fingers()[0].screenPosition, Vector2(200, 1520));

    _pump.Handle(MouseMotion(150, 300));
    Input::Poll(0.016f);
    EXPECT_EQ(Input::fingers()[0].screenPosition, Vector2(300, 1320));
    EXPECT_EQ(Input::fingers()[0].startScreenPosition, Vector2(200, 1520));

    // The release is at a point no motion event reported, and the lifted finger must carry that
    // point: (160, 310) becomes (320, 1300).
    _pump.Handle(MouseButton(SDL_MOUSEBUTTONUP, 160, 310));
    Input::Poll(0.016f);
    EXPECT_TRUE(Input::fingers().empty());
    ASSERT_EQ(_lifted.size(), 1U);
    EXPECT_EQ(_lifted[0].index, 0);
    EXPECT_EQ(_lifted[0].screenPosition, Vector2(320, 1300));
}

// SDL can also report a touch as a mouse event. If those were taken too, one touch would make two
// fingers.
TEST_F(EventPumpTest, StrayAndSyntheticMouseEventsAreIgnored) {
    _pump.Handle(MouseMotion(10, 10));                                         // no button held
    _pump.Handle(MouseButton(SDL_MOUSEBUTTONUP, 10, 10));                      // never pressed
    _pump.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));  // not the left button
    _pump.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // from touch
    Input::Poll(0.016f);
    EXPECT_TRUE(Input::fingers().empty());
    EXPECT_TRUE(_lifted.empty());
}

// SDL's finger ids can be any number, so the pump gives each touch a small index and frees it when
// the finger lifts.
TEST_F(EventPumpTest, TouchFingersTakeTheLowestFreeIndices) {
    _pump.Handle(Touch(SDL_FINGERDOWN, 70, 0.25f, 0.5f));
    _pump.Handle(Touch(SDL_FINGERDOWN, 71, 0.75f, 0.5f));
    Input::Poll(0.016f);
    ASSERT_EQ(Input::fingers().size(), 2U);
    EXPECT_EQ(Input::fingers()[0].index, 0);
    EXPECT_EQ(Input::fingers()[1].index, 1);
    EXPECT_EQ(Input::fingers()[1].screenPosition, Vector2(810, 960));

    // The lift and the new touch fall between two polls. The old finger 0 must still be reported
    // as lifted although its index is already taken again.
    _pump.Handle(Touch(SDL_FINGERUP, 70, 0.25f, 0.5f));
    _pump.Handle(Touch(SDL_FINGERDOWN, 72, 0.5f, 0.1f));  // reuses the freed index 0
    _pump.Handle(Touch(SDL_FINGERMOTION, 71, 0.5f, 0.5f));
    Input::Poll(0.016f);
    ASSERT_EQ(_lifted.size(), 1U);
    EXPECT_EQ(_lifted[0].index, 0);
    ASSERT_EQ(Input::fingers().size(), 2U);
    for (const Finger& f : Input::fingers()) {
        // Index 1 is the touch that moved to the middle. Index 0 is the new one, at 0.1 from the
        // top, so its y is 0.9 of 1920, which is 1728.
        const Vector2 expected = f.index == 1 ? Vector2(540, 960) : Vector2(540, 1728);
        EXPECT_EQ(f.screenPosition, expected) << "finger " << f.index;
    }
}

TEST_F(EventPumpTest, FingersBeyondTheLimitAreIgnored) {
    // All touches are at one point, so only the number of fingers can decide which are taken.
    for (int i = 0; i < EventPump::MAX_FINGERS + 3; ++i)
        _pump.Handle(Touch(SDL_FINGERDOWN, 100 + i, 0.5f, 0.5f));
    Input::Poll(0.016f);
    EXPECT_EQ(Input::fingers().size(), static_cast<std::size_t>(EventPump::MAX_FINGERS));
    // The three ignored touches lift as well, and must not be reported or free an index they never
    // had.
    for (int i = 0; i < EventPump::MAX_FINGERS + 3; ++i)
        _pump.Handle(Touch(SDL_FINGERUP, 100 + i, 0.5f, 0.5f));
    Input::Poll(0.016f);
    EXPECT_EQ(_lifted.size(), static_cast<std::size_t>(EventPump::MAX_FINGERS));
}

// GetKeyDown holds for a single poll, GetKey for as long as the key is held, and GetKeyUp for the
// poll after the release. IsHeld asks the pump itself, which changes as events are handled.
TEST_F(EventPumpTest, KeysPressHoldAndReleaseWithoutRepeats) {
    _pump.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
    _pump.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, true));
    Input::Poll(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(_pump.IsHeld(Key::W));
    // A repeat arriving in a later frame must not look like a new press.
    _pump.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, true));
    Input::Poll(0.016f);
    EXPECT_FALSE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::W));
    _pump.Handle(KeyEvent(SDL_KEYUP, SDL_SCANCODE_W));
    Input::Poll(0.016f);
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_FALSE(_pump.IsHeld(Key::W));

    _captured = true;  // a text field has the keyboard
    _pump.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
    Input::Poll(0.016f);
    EXPECT_FALSE(Input::GetKey(Key::A));
}

// Minimising and going to the background both lead to the pause handler, which hears only changes:
// six events give four calls, on, off, on, off.
TEST_F(EventPumpTest, WindowEventsBecomeAppNotifications) {
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));  // no second pause
    EXPECT_TRUE(_pump.paused());
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    _pump.Handle(background);
    background.type = SDL_APP_DIDENTERFOREGROUND;
    _pump.Handle(background);
    // Closing the window and SDL's own quit event each call the quit handler, hence the count of
    // 2.
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    _pump.Handle(quit);

    EXPECT_EQ(_focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(_pauses, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(_resizes, 1);
    EXPECT_EQ(_quits, 2);
}

// Releases that happen while another window has the focus may never arrive, so without this
// fingers and keys would stay down. The mouse takes one finger and the touch another, which makes
// two to lift.
TEST_F(EventPumpTest, LosingFocusLiftsEverythingStillDown) {
    _pump.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    _pump.Handle(Touch(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    _pump.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_D));
    Input::Poll(0.016f);
    ASSERT_EQ(Input::fingers().size(), 2U);
    _pump.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Input::Poll(0.016f);
    EXPECT_TRUE(Input::fingers().empty());
    EXPECT_EQ(_lifted.size(), 2U);
    EXPECT_TRUE(Input::GetKeyUp(Key::D));
    EXPECT_FALSE(_pump.IsHeld(Key::D));
}

// The table covers both ends of the letter, digit and function key runs. The digit 0 has its own
// row because SDL numbers it after 9, not before 1. The keypad's 9 shares a key with the one in
// the top row, and keys without a counterpart give None.
TEST(KeyFromScancode, MapsPhysicalKeys) {
    const std::vector<std::pair<SDL_Scancode, Key>> cases{
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_W, Key::W},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Alpha1},
        {SDL_SCANCODE_9, Key::Alpha9},
        {SDL_SCANCODE_0, Key::Alpha0},
        {SDL_SCANCODE_KP_9, Key::Alpha9},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_UP, Key::UpArrow},
        {SDL_SCANCODE_LEFT, Key::LeftArrow},
        {SDL_SCANCODE_F1, Key::F1},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_GRAVE, Key::BackQuote},
        {SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDL_SCANCODE_CAPSLOCK, Key::None},
        {SDL_SCANCODE_UNKNOWN, Key::None},
    };
    for (const auto& [scancode, key] : cases) {
        EXPECT_EQ(KeyFromScancode(static_cast<int>(scancode)), key) << SDL_GetScancodeName(scancode);
    }
    // Numbers outside SDL's scancode range must also give None, below zero as well as far above
    // the end.
    EXPECT_EQ(KeyFromScancode(-1), Key::None);
    EXPECT_EQ(KeyFromScancode(100000), Key::None);
}

}  // namespace
}  // namespace Platform
