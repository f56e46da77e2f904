#pragma once
// The player's settings, kept in the device's preference store under their own keys (not in the
// save slot, so that a damaged or cleared save never takes them):
//   "Settings.MusicVolume", "Settings.EffectsVolume"   percent 0..100 (0: off)
//   "Settings.Vibration"                               1 on, 0 off
//   "Settings.JoystickSize", "Settings.JoystickDeadZone" percent of the screen width / of the range
//   "Settings.FrameCap"                                30, 60, or 0 for the display's rate
//   "Settings.Quality"                                 0 auto (the window's choice), 1 high, 2 low
// A missing or out-of-range value reads as its default. Main thread only.

#include <cstdint>
#include <string_view>

#include "platform/render/render_quality.hpp"

namespace Game {

struct GameSettings {
    static constexpr std::string_view MUSIC_VOLUME_KEY = "Settings.MusicVolume";
    static constexpr std::string_view EFFECTS_VOLUME_KEY = "Settings.EffectsVolume";
    static constexpr std::string_view VIBRATION_KEY = "Settings.Vibration";
    static constexpr std::string_view JOYSTICK_SIZE_KEY = "Settings.JoystickSize";
    static constexpr std::string_view JOYSTICK_DEAD_ZONE_KEY = "Settings.JoystickDeadZone";
    static constexpr std::string_view FRAME_CAP_KEY = "Settings.FrameCap";
    static constexpr std::string_view QUALITY_KEY = "Settings.Quality";

    std::int32_t musicVolume = 70;
    std::int32_t effectsVolume = 100;
    bool vibration = true;
    std::int32_t joystickSize = 12;      // percent of the screen width, 6..24
    std::int32_t joystickDeadZone = 10;  // percent of the handle range, 0..50
    std::int32_t frameCap = 60;          // 30, 60, or 0
    Platform::Quality quality = Platform::Quality::Auto;

    // Reads the default preference store.
    static GameSettings Load();
    // Writes every key and flushes the store.
    void Save() const;
    // Applies every setting at once: the music and effects volumes to the sound calls, vibration
    // to the haptics, the frame cap and quality to the display (the window honours them from its
    // next frame), and the joystick's size and dead zone to every stick of the scene.
    void Apply() const;

    friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

}  // namespace Game
