/*
 * Feeds vibration requests through the static haptics interface and checks what a recording sink
 * receives: strength capped at 1, duration at 2 seconds, and nothing while vibration is off. The
 * sink, the enabled flag and the request count are shared static state, so counts are compared
 * with a value read at the start.
 */
#include "platform/input/haptics.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Platform {
namespace {

class RecordingRumble final : public HapticSink {
public:
    std::vector<HapticRequest> felt;
    void Rumble(const HapticRequest& request) override { felt.push_back(request); }
};

TEST(Haptics, RequestsReachTheSinkClampedAndNothingWhileVibrationIsOff) {
    RecordingRumble rumble;
    Haptics::SetSink(&rumble);
    Haptics::SetEnabled(true);
    const std::uint64_t before = Haptics::RequestCount();
    Haptics::Vibrate(3.0f, 5.0f);
    ASSERT_EQ(rumble.felt.size(), 1u);
    EXPECT_FLOAT_EQ(rumble.felt[0].strength, 1.0f);
    EXPECT_FLOAT_EQ(rumble.felt[0].seconds, 2.0f);

    Haptics::SetEnabled(false);
    Haptics::Vibrate(0.5f, 0.1f);
    EXPECT_EQ(rumble.felt.size(), 1u);
    EXPECT_EQ(Haptics::RequestCount(), before + 1) << "a request made while off is dropped";

    Haptics::SetEnabled(true);
    // Also takes the local sink back out before it is destroyed at the end of the test.
    Haptics::SetSink(nullptr);
    Haptics::Vibrate(0.25f, 0.1f);
    EXPECT_EQ(Haptics::RequestCount(), before + 2) << "counted without a device";
    EXPECT_FLOAT_EQ(Haptics::lastRequest().strength, 0.25f);
}

}  // namespace
}  // namespace Platform
