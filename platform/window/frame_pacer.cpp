#include "platform/window/frame_pacer.hpp"

namespace Platform {

double FramePacer::Wait(int cap, double now) {
    if (cap <= 0) {
        _cap = 0;
        return 0.0;
    }
    const double period = 1.0 / cap;
    // `_next` is when the frame that just ended was due to start; the coming one is a period on.
    if (cap == _cap) _next += period;
    if (cap != _cap || now > _next + period) {
        _cap = cap;
        _next = now + period;
        return period;
    }
    return _next > now ? _next - now : 0.0;
}

}  // namespace Platform
