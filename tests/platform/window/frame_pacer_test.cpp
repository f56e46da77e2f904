#include "platform/window/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace Platform {
namespace {

TEST(FramePacer, KeepsFrameStartsAtTheCapCatchesUpAndStartsOverAfterAStall) {
    FramePacer pacer;
    EXPECT_EQ(pacer.Wait(0, 1.0), 0.0) << "the display's rate: vsync paces";
    // 30 a second: a frame that took 10 ms waits out the rest of its 33 ms.
    EXPECT_NEAR(pacer.Wait(30, 0.0), 1.0 / 30, 1e-9);
    const double start = 1.0 / 30;
    EXPECT_NEAR(pacer.Wait(30, start + 0.010), 1.0 / 30 - 0.010, 1e-9);
    // A late frame (50 ms) does not wait; the next short one waits less, so the average holds.
    const double second = 2.0 / 30;
    EXPECT_EQ(pacer.Wait(30, second + 0.050), 0.0);
    EXPECT_NEAR(pacer.Wait(30, second + 0.055), 4.0 / 30 - (second + 0.055), 1e-9);
    // A stall of a second starts the schedule over instead of racing through missed frames.
    EXPECT_NEAR(pacer.Wait(30, 10.0), 1.0 / 30, 1e-9);
    // A new cap starts over too.
    EXPECT_NEAR(pacer.Wait(60, 10.02), 1.0 / 60, 1e-9);
}

}  // namespace
}  // namespace Platform
