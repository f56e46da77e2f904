/*
 * Moves the settings between the preference store, a plain value struct and the running audio,
 * haptics, display and joysticks. Load checks what it reads, Save writes the struct as it stands,
 * and Apply pushes it out without touching the store. The steps are independent: a changed value
 * is heard or seen after Apply, and is kept for the next start by Save.
 */
#include "game/shell/game_settings.hpp"

#include "platform/audio/audio.hpp"
#include "platform/input/haptics.hpp"
#include "platform/render/display_settings.hpp"
#include "platform/scene/objects.hpp"
#include "platform/system/preference_store.hpp"
#include "platform/ui/joystick.hpp"

namespace Game {

namespace {

// Both bounds are inclusive, and a value outside them is replaced, not clamped: a stored music
// volume of 130 reads as the default 70, not as 100.
std::int32_t ReadInRange(const Platform::PreferenceStore& store, std::string_view key, std::int32_t low,
                         std::int32_t high, std::int32_t fallback) {
    const std::optional<std::int32_t> value = store.FindInt(key);
    return value && *value >= low && *value <= high ? *value : fallback;
}

}  // namespace

GameSettings GameSettings::Load() {
    const Platform::PreferenceStore& store = Platform::PreferenceStore::Default();
    GameSettings settings;
    // An untouched instance supplies the fallbacks, so the defaults are written down once, in the
    // member initializers.
    const GameSettings defaults;
    settings.musicVolume = ReadInRange(store, MUSIC_VOLUME_KEY, 0, 100, defaults.musicVolume);
    settings.effectsVolume = ReadInRange(store, EFFECTS_VOLUME_KEY, 0, 100, defaults.effectsVolume);
    settings.vibration = ReadInRange(store, VIBRATION_KEY, 0, 1, defaults.vibration ? 1 : 0) == 1;
    settings.joystickSize = ReadInRange(store, JOYSTICK_SIZE_KEY, 6, 24, defaults.joystickSize);
    settings.joystickDeadZone = ReadInRange(store, JOYSTICK_DEAD_ZONE_KEY, 0, 50, defaults.joystickDeadZone);
    const std::int32_t cap = store.GetInt(FRAME_CAP_KEY, defaults.frameCap);
    // The cap is one of three choices, not a range, so it is tested by equality: a stored 45
    // becomes 60.
    settings.frameCap = cap == 30 || cap == 60 || cap == 0 ? cap : defaults.frameCap;
    // The range is checked before the cast, so a stored 7 gives the default instead of an unnamed
    // Quality value.
    settings.quality = static_cast<Platform::Quality>(
        ReadInRange(store, QUALITY_KEY, 0, 2, static_cast<std::int32_t>(defaults.quality)));
    return settings;
}

void GameSettings::Save() const {
    Platform::PreferenceStore& store = Platform::PreferenceStore::Default();
    store.SetInt(MUSIC_VOLUME_KEY, musicVolume);
    store.SetInt(EFFECTS_VOLUME_KEY, effectsVolume);
    store.SetInt(VIBRATION_KEY, vibration ? 1 : 0);
    store.SetInt(JOYSTICK_SIZE_KEY, joystickSize);
    store.SetInt(JOYSTICK_DEAD_ZONE_KEY, joystickDeadZone);
    store.SetInt(FRAME_CAP_KEY, frameCap);
    store.SetInt(QUALITY_KEY, static_cast<std::int32_t>(quality));
    // A store that cannot be written keeps the values in memory and retries at its next flush.
    store.Flush();
}

void GameSettings::Apply() const {
    Platform::Audio::SetEffectsVolume(static_cast<float>(effectsVolume) / 100.0f);
    Platform::Audio::SetMusicVolume(static_cast<float>(musicVolume) / 100.0f);
    Platform::Haptics::SetEnabled(vibration);
    Platform::DisplaySettings::SetFrameCap(frameCap);
    Platform::DisplaySettings::SetQuality(quality);
    // This reaches the sticks that exist now; one created later needs another Apply. Percent
    // becomes a fraction, so size 12 gives a radius of 0.12.
    for (Platform::Joystick* stick : Platform::FindObjectsOfType<Platform::Joystick>()) {
        stick->radius = static_cast<float>(joystickSize) / 100.0f;
        stick->deadZone = static_cast<float>(joystickDeadZone) / 100.0f;
    }
}

}  // namespace Game
