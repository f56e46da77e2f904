// Input as sampled by the frame loop: keys per poll, finger events raised in frame step 2.

#include "platform/input/input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

// Injected events wait until the next Poll. A press then counts as down for that one poll, while
// the held state lasts until a poll takes in the release.
TEST(InputTest, KeysAreDownForExactlyThePollThatSawThem) {
    Input::Reset();
    Input::InjectKeyDown(Key::Space);
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));  // nothing before the poll
    Input::Poll(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_TRUE(Input::anyKeyDown());
    Input::Poll(0.016f);
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    Input::InjectKeyUp(Key::Space);
    Input::Poll(0.016f);
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));

    Input::InjectKeyPress(Key::N);  // down and up between two polls
    Input::Poll(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(Key::N));
    EXPECT_TRUE(Input::GetKeyUp(Key::N));
    // Both edges of a press that fits between two polls are reported, yet the key does not end up
    // held.
    EXPECT_FALSE(Input::GetKey(Key::N));
    EXPECT_FALSE(Input::GetKeyDown(Key::None));
    EXPECT_EQ(KeyFromName(KeyName(Key::F5)), Key::F5);
    EXPECT_EQ(KeyFromName("Nope"), Key::None);
}

TEST(InputTest, FingersTrackDownMoveAndUp) {
    Input::Reset();
    std::vector<Finger> lifted;
    Input::OnFingerUp().Add([&](const Finger& f) { lifted.push_back(f); });
    Input::InjectFingerDown(0, {10, 10});
    Input::InjectFingerDown(1, {50, 50});
    Input::Poll(0.1f);
    ASSERT_EQ(Input::fingers().size(), 2u);
    Input::InjectFingerMove(0, {20, 30});
    Input::InjectFingerUp(0, {25, 35});
    Input::Poll(0.1f);
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_EQ(lifted[0].index, 0);
    EXPECT_EQ(lifted[0].startScreenPosition, Vector2(10, 10));
    // The later lift position replaces the move to (20, 30) injected before the same poll.
    EXPECT_EQ(lifted[0].screenPosition, Vector2(25, 35));
    // Two polls of 0.1 s have run, but the one that took in the press adds nothing to the age, so
    // it is 0.1 and not 0.2.
    EXPECT_NEAR(lifted[0].age, 0.1f, 1e-6f);
    ASSERT_EQ(Input::fingers().size(), 1u);
    EXPECT_EQ(Input::fingers()[0].index, 1);
    // A tap takes the lowest free index.
    Input::InjectTap({5, 5});
    Input::Poll(0.1f);
    ASSERT_EQ(lifted.size(), 2u);
    // Finger 0 has lifted and finger 1 is still held, so 0 is the lowest free index.
    EXPECT_EQ(lifted[1].index, 0);
}

// Logs finger events and updates into one list, so that their order within a frame can be
// compared.
class TapReader : public Component {
public:
    std::vector<std::string> log;
    void Start() override {
        _token = Input::OnFingerUp().Add([this](const Finger&) { log.push_back("finger up"); });
    }
    void Update() override {
        if (Input::GetKeyDown(Key::Space)) log.push_back("space in update");
        log.push_back("update");
    }
    // The callback captures this, so it must not outlive the component.
    void OnDestroy() override { Input::OnFingerUp().Remove(_token); }

private:
    EventToken _token;
};

TEST(InputTest, TheFrameLoopPollsBeforeTheUpdates) {
    TestWorld world;
    auto& reader = world.CreateWith<TapReader>("reader");
    // The first step lets Start subscribe before the tap is made; what it logged is then thrown
    // away.
    world.Step();
    reader.log.clear();
    world.Tap();
    world.PressKey(Key::Space);
    world.Step();
    EXPECT_EQ(reader.log, (std::vector<std::string>{"finger up", "space in update", "update"}));
    reader.log.clear();
    // With no new input, a frame must not repeat the tap or the key press of the one before.
    world.Step();
    EXPECT_EQ(reader.log, (std::vector<std::string>{"update"}));
}

}  // namespace
