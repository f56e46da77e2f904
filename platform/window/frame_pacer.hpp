#pragma once
// Keeps the windowed loop at a frame-rate cap: after each frame, how long to wait before the next.
//
// Contract:
// - Cap 0 (the display's rate) never waits: vsync paces the loop.
// - A cap of n keeps frame starts 1/n s apart on average: a frame that ran short waits out the
//   rest, a late one does not wait and the schedule catches up; after a stall of more than a
//   frame (a breakpoint, a minimised window) the schedule starts over instead of racing.
// - Pure: seconds in, seconds out; the loop does the sleeping.

namespace Platform {

class FramePacer {
public:
    // `now`: the clock in seconds when the frame ended. Returns the seconds to wait (>= 0).
    double Wait(int cap, double now);

private:
    double _next = 0.0;
    int _cap = 0;
};

}  // namespace Platform
