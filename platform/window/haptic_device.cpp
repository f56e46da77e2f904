/*
 * Finds a haptic device that can rumble and plays requests on it, holding SDL's haptic subsystem
 * open for as long as the object lives.
 */
#include "platform/window/haptic_device.hpp"

#include <SDL.h>

#include <cmath>

namespace Platform {

// Each successful subsystem start needs one matching quit: here when no device fits, otherwise in
// the destructor.
std::unique_ptr<HapticDevice> HapticDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (haptic == nullptr) continue;
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            const char* name = SDL_HapticName(i);
            return std::unique_ptr<HapticDevice>(new HapticDevice(haptic, name != nullptr ? name : ""));
        }
        SDL_HapticClose(haptic);
    }
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
}

HapticDevice::~HapticDevice() {
    // Detaches first, so Haptics is not left pointing at a destroyed sink. The device must close
    // before its subsystem quits.
    if (Haptics::sink() == this) Haptics::SetSink(nullptr);
    SDL_HapticClose(_haptic);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void HapticDevice::Rumble(const HapticRequest& request) {
    // A new request replaces the one still running: the latest event is the one to feel.
    SDL_HapticRumblePlay(_haptic, request.strength,
                         static_cast<Uint32>(std::lround(request.seconds * 1000.0f)));
}

}  // namespace Platform
