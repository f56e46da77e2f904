#pragma once
// The device's rumble: SDL's first haptic device that can rumble (a phone's vibrator, a game
// pad), fed by Haptics (platform/input/haptics.hpp).
//
// Contract:
// - `Open` returns none when there is no such device (most desktops, every headless machine);
//   the requests are then counted by Haptics and go no further.
// - Main thread only; the device closes with the object.

#include <memory>
#include <string>

#include "platform/input/haptics.hpp"

struct _SDL_Haptic;

namespace Platform {

class HapticDevice final : public HapticSink {
public:
    static std::unique_ptr<HapticDevice> Open();
    ~HapticDevice() override;
    HapticDevice(const HapticDevice&) = delete;
    HapticDevice& operator=(const HapticDevice&) = delete;

    void Rumble(const HapticRequest& request) override;
    const std::string& name() const { return _name; }

private:
    HapticDevice(_SDL_Haptic* haptic, std::string name) : _haptic(haptic), _name(std::move(name)) {}

    _SDL_Haptic* _haptic;
    std::string _name;
};

}  // namespace Platform
