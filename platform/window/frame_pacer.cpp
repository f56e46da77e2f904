#include "platform/window/frame_pacer.hpp"

namespace Platform {

double FramePacer::Wait(int cap, double now) {
    if (cap <= 0) {
        cap_ = 0;
        return 0.0;
    }
    const double period = 1.0 / cap;
    // `next_` is when the frame that just ended was due to start; the coming one is a period on.
    if (cap == cap_) next_ += period;
    if (cap != cap_ || now > next_ + period) {
        cap_ = cap;
        next_ = now + period;
        return period;
    }
    return next_ > now ? next_ - now : 0.0;
}

}  // namespace Platform
