/*
 * Plays the game unattended: it answers the consent popup, resumes a paused game, steers the
 * leader towards enemies and then to the exit, and presses through the win and loss screens until
 * enough levels are won. Each frame end runs these steps in a fixed order, and a pause or a result
 * screen ends the frame before steering. What is found in the scene lives in Level, which is
 * replaced at every scene load, while the win and loss counts stay on the bot. It acts through
 * injected input and the joystick's direction.
 */
#include "game/shell/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtx/rotate_vector.hpp>
#include <string>
#include <vector>

#include "game/actors/player_character.hpp"
#include "game/actors/zombie.hpp"
#include "game/enemies/enemy.hpp"
#include "game/level/exit.hpp"
#include "game/level/level_controller.hpp"
#include "game/level/pause_menu.hpp"
#include "game/level/ui.hpp"
#include "game/shell/autoplay_navigation.hpp"
#include "game/shell/gdpr_popup.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/layer_mask.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/ui/slider.hpp"

namespace Game {

using Platform::Vector2;
using Platform::Vector3;

// What the bot knows of the scene in play: the things it looks at (found again when gone, at most
// every `LOOK_SECONDS`), the map and the path. Kept out of the header.
struct AutoplayBot::Level {
    Platform::Ref<GDPRPopup> popup;
    Platform::Ref<UI> ui;
    Platform::Ref<PlayerCharacter> player;
    Platform::Ref<Exit> exit;
    Platform::Ref<Platform::Joystick> stick;
    std::vector<Platform::Ref<Enemy>> enemies;
    // Far in the past, so that the first LookAround of a level searches at once.
    float lookedAt = -1.0e9f;

    AutoplayNavigation map;
    // Cleared by BuildMap and set again by Steer after repeated stalls.
    bool mapWanted = true;
    std::int32_t blockingMask = 0;
    std::int32_t softMask = 0;
    std::vector<Vector2> path;
    std::size_t pathIndex = 0;
    // Where the goal was at the last plan; a goal more than 2 units away from it forces a new one.
    Vector2 pathGoal{0.0f, 0.0f};
    // A time already past, such as -1, makes the next Steer plan a path.
    float replanAt = -1.0f;
    // Enemies no path reaches, skipped until the time given.
    std::vector<std::pair<Platform::Ref<Enemy>, float>> unreachable;
    // Stalls in this attempt. Progress does not lower it; only a fresh Level does.
    int stuckCount = 0;
    // Set once the leader got stuck often: breakable walls are then mapped as solid.
    bool wallsSolid = false;
};

namespace {

constexpr float CELL_SIZE = 0.5f;
// How often the bot looks the scene over for what it has not found (or lost).
constexpr float LOOK_SECONDS = 0.25f;
constexpr float REPLAN_SECONDS = 0.5f;
constexpr float STUCK_WINDOW = 1.5f;
constexpr float STUCK_DISTANCE = 0.4f;
constexpr float DETOUR_SECONDS = 0.7f;
constexpr float UNREACHABLE_SECONDS = 8.0f;
// Stuck this often in one attempt, the bot stops counting on walls to break.
constexpr int STUCKS_BEFORE_WALLS_ARE_SOLID = 3;
// After this many losses of one level the bot stops hunting there and makes for the exit.
constexpr int LOSSES_BEFORE_RUSHING = 2;

// Drops the height. The result holds world x and z, so the y of a flat vector is the world's z.
Vector2 Flat(const Vector3& v) { return {v.x, v.z}; }

// A direction to steer along, or none for a (near) zero wish: glm::normalize has no such guard.
Vector2 Normalized(Vector2 v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : Vector2{0.0f, 0.0f};
}

// An unknown layer name gives 0 and so adds nothing to a mask; layer 6 gives 64.
int LayerBit(std::string_view name) {
    const int layer = Platform::LayerMask::NameToLayer(name);
    return layer >= 0 ? (1 << layer) : 0;
}

void Say(const std::string& message) {
    Platform::Log::Write(Platform::LogKind::Log, AutoplayBot::LOG_TAG, message);
}

bool Shown(const Platform::Ref<Platform::GameObject>& object) {
    const Platform::GameObject* live = object.Get();
    return live != nullptr && live->activeInHierarchy();
}

}  // namespace

AutoplayBot::AutoplayBot(AutoplayOptions options)
    : _options(options), _random(options.seed), _level(std::make_unique<Level>()) {}

// Defined here because Level is a complete type only in this file, and destroying it through the
// owning pointer needs the complete type.
AutoplayBot::~AutoplayBot() = default;

// A positive levelsToWin takes precedence. Otherwise the goal is one less than the number of
// scenes in the build, but at least 1: 6 scenes give 5, and a single scene still gives 1.
int AutoplayBot::RequiredLevels() const {
    if (_options.levelsToWin > 0) return _options.levelsToWin;
    return std::max(1, Platform::SceneManager::sceneCountInBuildSettings() - 1);
}

void AutoplayBot::OnSceneLoaded(const Platform::Scene& loaded) {
    _scene = loaded;
    _requiredLevels = RequiredLevels();
    const float now = Platform::Time::unscaledTime();
    ResetLevelState(now);
    // The goal is checked when a scene loads, not when the win button is tapped. The quit time is
    // set once, so a further load does not push it back.
    if (!_finished && _levelsWon >= _requiredLevels && _quitAt < 0.0f) {
        // Let the new level start (its first lines show the wrap) before ending the run.
        _quitAt = now + 1.0f;
    }
}

void AutoplayBot::ResetLevelState(float now) {
    *_level = Level{};
    _phase = Phase::Hunt;
    _levelStartedAt = now;
    _screenSeenAt = -1.0f;
    _lastProgressAt = now;
    _lastProgressPosition = {0.0f, 0.0f, 0.0f};
    _detourUntil = -1.0f;
    _screenHandled = false;
    _dragStage = 0;
    _popupSeenAt = -1.0f;
    // Losses add up over restarts of the same scene and return to 0 when a scene of another name
    // loads. Steer reads them to decide whether the next attempt hunts at all.
    if (_scene.name != _lastScene) _lossesHere = 0;
    _lastScene = _scene.name;
}

// Consent handling lets the frame go on, whereas a pause or a result screen takes the whole frame,
// so the leader is not steered underneath them.
void AutoplayBot::OnFrameEnd() {
    if (_finished) return;
    const float now = Platform::Time::unscaledTime();
    if (_quitAt >= 0.0f && now >= _quitAt) {
        // Set before quitting, so that later frames return at the top and the quit is requested
        // once.
        _finished = true;
        SetStick({0.0f, 0.0f});
        Say("goal reached (" + std::to_string(_levelsWon) + (_levelsWon == 1 ? " level" : " levels") +
            " won), quitting");
        if (Platform::Engine* engine = Platform::Engine::TryCurrent()) engine->Quit();
        return;
    }
    LookAround(now);
    HandleConsent(now);
    if (HandlePause()) return;
    if (HandleScreens(now)) return;
    Steer(now);
}

// --- Looking at the scene ----------------------------------------------------------------------

void AutoplayBot::LookAround(float now) {
    Level& level = *_level;
    // The searches cover the whole scene, so they run about four times a second rather than every
    // frame. A new enemy can therefore go unnoticed for about 0.25 seconds.
    if (now - level.lookedAt < LOOK_SECONDS) return;
    level.lookedAt = now;
    if (!level.popup) level.popup = Platform::FindObjectOfType<GDPRPopup>();
    if (!level.ui) level.ui = Platform::FindObjectOfType<UI>();
    if (!level.player) level.player = Platform::FindObjectOfType<PlayerCharacter>();
    if (!level.exit) level.exit = Platform::FindObjectOfType<Exit>();
    if (!level.stick) level.stick = Platform::FindObjectOfType<Platform::Joystick>();
    // Enemies may come and go: the list is taken afresh (the dead are skipped when read).
    level.enemies.clear();
    for (Enemy* enemy : Platform::FindObjectsOfType<Enemy>()) level.enemies.emplace_back(enemy);
}

// --- Consent ------------------------------------------------------------------------------------

void AutoplayBot::HandleConsent(float now) {
    const GDPRPopup* popup = _level->popup.Get();
    const Platform::Button* button = popup != nullptr ? popup->continueButton.Get() : nullptr;
    // A popup waiting to be destroyed counts as gone. Resetting the time here makes a popup that
    // appears later go through the full reaction delay again.
    if (button == nullptr || !button->IsShown() || popup->gameObject().IsDestroyPending()) {
        _popupSeenAt = -1.0f;
        return;
    }
    // The first sighting only starts the clock; the tap follows once reactionSeconds have passed.
    if (_popupSeenAt < 0.0f) {
        _popupSeenAt = now;
        Say("consent popup shown");
        return;
    }
    if (now - _popupSeenAt < _options.reactionSeconds) return;
    // A successful tap moves the sighting time a second ahead, so a popup that stays up is tapped
    // again after 1 second plus reactionSeconds: with a reaction of 0.5, that is 1.5 seconds
    // later.
    if (TapButton(*button)) {
        _consentPressed = true;
        Say("pressing the consent button \"" + button->label + "\"");
        // Wait for the popup to go before tapping again.
        _popupSeenAt = now + 1.0f;
    }
}

// --- Pause ------------------------------------------------------------------------------------

bool AutoplayBot::HandlePause() {
    PauseMenu* menu = PauseMenu::Current();
    if (menu == nullptr || !menu->IsPaused()) return false;
    // A window that lost focus paused the game: the bot plays on, as a person coming back would.
    SetStick({0.0f, 0.0f});
    // Open settings get the Escape key first; the resume button is tapped only in a frame that
    // finds them closed.
    if (menu->SettingsOpen()) {
        Platform::Input::InjectKeyPress(Platform::Key::Escape);
    } else if (const Platform::Button* button = menu->resumeButton.Get()) {
        TapButton(*button);
    }
    // True for as long as the pause lasts, even when there was no button to tap, so that result
    // screens and steering wait.
    return true;
}

// --- Win and loss screens -----------------------------------------------------------------------

bool AutoplayBot::HandleScreens(float now) {
    const UI* ui = _level->ui.Get();
    if (ui == nullptr) return false;
    const bool won = Shown(ui->winScreen);
    const bool lost = Shown(ui->lossScreen);
    if (!won && !lost) {
        _screenSeenAt = -1.0f;
        return false;
    }
    SetStick({0.0f, 0.0f});
    // After a successful tap the bot waits for the scene load that resets this flag. Without it, a
    // screen still visible in the next frame would be tapped and counted again.
    if (_screenHandled) return true;
    // The first frame of a screen only notes the time and rewinds the drag; nothing is pressed
    // before reactionSeconds have passed.
    if (_screenSeenAt < 0.0f) {
        _screenSeenAt = now;
        _dragStage = 0;
        return true;
    }
    if (now - _screenSeenAt < _options.reactionSeconds) return true;

    if (lost) {
        // A death after the win shows both screens: the loss screen's restart is the way on.
        const Platform::Button* button = ui->lossButton.Get();
        // The loss is counted only when a tap went out. A hidden or disabled button is tried again
        // in the next frame.
        if (button != nullptr && TapButton(*button)) {
            _screenHandled = true;
            ++_levelsLost;
            ++_lossesHere;
            Say("lost level \"" + _scene.name + "\", restarting");
        }
        return true;
    }

    const Platform::Slider* slider = ui->consumeSlider.Get();
    // Stage 0 chooses the number, 1 puts the finger down, 2 lifts it and 3 taps the win button.
    // The stages run in separate frames, and a missing or hidden slider leads from 0 straight to
    // 3.
    if (_dragStage == 0) {
        // How many zombies to consume: enough to heal the leader fully, never more than there are.
        const LevelController* controller = LevelController::Instance();
        _zombiesAtWin = controller != nullptr ? static_cast<int>(controller->ZombiesAtWin().size()) : 0;
        const PlayerCharacter* player = ui->Player();
        _consumeChosen = 0;
        if (player != nullptr && Zombie::consumeHealthBonus > 0.0f) {
            const float missing = std::max(0.0f, player->MaxHealth() - player->CurrentHealth());
            // Rounded up so that the last part is healed too: 45 missing health at a bonus of 20
            // each is 2.25, which becomes 3 zombies.
            _consumeChosen = static_cast<int>(std::ceil(missing / Zombie::consumeHealthBonus));
        }
        // Where there is a slider, its maximum replaces the controller's count as the upper limit.
        if (slider != nullptr) _zombiesAtWin = static_cast<int>(std::floor(slider->maxValue()));
        // The inner max keeps the upper bound from falling below 0, because std::clamp is
        // undefined when its bounds are crossed.
        _consumeChosen = std::clamp(_consumeChosen, 0, std::max(_zombiesAtWin, 0));
        _dragStage = slider != nullptr && slider->IsShown() ? 1 : 3;
        return true;
    }
    if (_dragStage == 1 || _dragStage == 2) {
        if (slider != nullptr) {
            DragSlider(*slider);
        } else {
            _dragStage = 3;
        }
        return true;
    }
    const Platform::Button* button = ui->winButton.Get();
    if (button != nullptr && TapButton(*button)) {
        _screenHandled = true;
        ++_levelsWon;
        char line[200];
        // The scene name can have any length; snprintf cuts the line to the buffer and still
        // terminates it.
        std::snprintf(line, sizeof line, "won level %d \"%s\" (consumed %d of %d zombies)", _levelsWon,
                      _scene.name.c_str(), _consumeChosen, _zombiesAtWin);
        Say(line);
    }
    return true;
}

void AutoplayBot::DragSlider(const Platform::Slider& slider) {
    const Platform::ScreenRect rect = slider.ScreenRectangle();
    const float range = slider.maxValue() - slider.minValue();
    // The chosen value's place along the track: 2 on a slider from 0 to 8 gives 0.25 of the width.
    // A slider without a range gives 0, which also avoids a division by zero.
    const float fraction =
        range > 0.0f
            ? std::clamp((static_cast<float>(_consumeChosen) - slider.minValue()) / range, 0.0f, 1.0f)
            : 0.0f;
    const Vector2 point{rect.min.x + fraction * rect.size().x, rect.center().y};
    if (_dragStage == 1) {
        // The finger goes down on the slider where the chosen value lies...
        Platform::Input::InjectFingerDown(DRAG_FINGER, point);
        _dragStage = 2;
    } else {
        // ...and is lifted there a frame later.
        Platform::Input::InjectFingerUp(DRAG_FINGER, point);
        _dragStage = 3;
    }
}

// True means that a tap was injected, not that the button has reacted to it.
bool AutoplayBot::TapButton(const Platform::Button& button) {
    if (!button.IsShown() || !button.interactable) return false;
    Platform::Input::InjectTap(button.ScreenRectangle().center());
    return true;
}

// --- Playing a level ----------------------------------------------------------------------------

void AutoplayBot::BuildMap(const PlayerCharacter& player, Vector3 exitPosition) {
    Level& level = *_level;
    level.mapWanted = false;
    // Actors, projectiles and the ground are no obstacles for the map. Walls are taken out of the
    // blocking mask too and get softMask, so that the cells they touch can be told apart as Soft.
    const int ignored = Platform::Physics::IGNORE_RAYCAST_LAYER | LayerBit("Player") | LayerBit("Ground") |
                        LayerBit("Zombie") | LayerBit("Enemy") | LayerBit("Projectile") | LayerBit("Vomit");
    level.softMask = LayerBit("Wall");
    level.blockingMask = Platform::Physics::ALL_LAYERS & ~ignored & ~level.softMask;

    float radius = 0.5f;
    float bottom = 0.25f;
    if (const auto* mover = player.GetComponent<Platform::CharacterController>()) radius = mover->radius();
    // A little thinner than the leader, so that gaps it just fits through stay open, but at least
    // 0.2. The default radius of 0.5 probes with 0.45.
    const float probeRadius = std::max(0.2f, radius * 0.9f);

    // The area: the ground's colliders, or else everything with a collider.
    const int groundBit = LayerBit("Ground");
    // The corners start crossed over, so the first box included sets both of them.
    Vector2 lo{1e30f, 1e30f};
    Vector2 hi{-1e30f, -1e30f};
    bool any = false;
    const auto include = [&](const Platform::Bounds& b) {
        lo = {std::min(lo.x, b.min().x), std::min(lo.y, b.min().z)};
        hi = {std::max(hi.x, b.max().x), std::max(hi.y, b.max().z)};
        any = true;
    };
    const std::vector<Platform::Collider*> colliders = Platform::FindObjectsOfType<Platform::Collider>();
    for (const Platform::Collider* collider : colliders) {
        if (groundBit != 0 && (groundBit & (1 << collider->gameObject().layer())) != 0)
            include(collider->bounds());
    }
    if (!any) {
        for (const Platform::Collider* collider : colliders) include(collider->bounds());
    }
    const Vector3 leader = player.transform().position();
    // Included even when the ground colliders do not reach them, since a path has to start at the
    // leader and may have to end at the exit.
    include(Platform::Bounds{leader, {2.0f, 0.0f, 2.0f}});
    include(Platform::Bounds{exitPosition, {2.0f, 0.0f, 2.0f}});

    // Must come before the sphere checks, so that they probe objects where their transforms now
    // are.
    Platform::Physics::SyncTransforms();
    // Puts the lowest point of the probe at height 0.25, so that anything lying lower is not an
    // obstacle. With a probe radius of 0.45 the centre is at 0.7.
    const float y = bottom + probeRadius;
    const std::int32_t blocking = level.blockingMask;
    const std::int32_t soft = level.softMask;
    const AutoplayNavigation::Cell wall =
        level.wallsSolid ? AutoplayNavigation::Cell::Blocked : AutoplayNavigation::Cell::Soft;
    level.map.Build(lo, hi, CELL_SIZE, [&](Vector2 p) {
        const Vector3 centre{p.x, y, p.y};
        // Solid obstacles are tested first, so a cell that touches both an obstacle and a wall is
        // Blocked. Triggers do not count in either test.
        if (Platform::Physics::CheckSphere(centre, probeRadius, blocking,
                                           Platform::QueryTriggerInteraction::Ignore)) {
            return AutoplayNavigation::Cell::Blocked;
        }
        if (soft != 0 && Platform::Physics::CheckSphere(centre, probeRadius, soft,
                                                        Platform::QueryTriggerInteraction::Ignore)) {
            return wall;
        }
        return AutoplayNavigation::Cell::Free;
    });
}

// Picks the nearest living enemy by flat distance, passing over those on the unreachable list.
// When none is left it returns null, and Steer makes for the exit for the rest of the attempt.
const Enemy* AutoplayBot::ChooseEnemy(Vector3 leader, float now) {
    Level& level = *_level;
    // Drops entries whose enemy is gone or whose time is up, so an enemy without a path can be
    // chosen again after 8 seconds.
    std::erase_if(level.unreachable,
                  [now](const auto& entry) { return !entry.first || entry.second <= now; });
    const Enemy* best = nullptr;
    float bestDistance = 1e30f;
    for (const Platform::Ref<Enemy>& handle : level.enemies) {
        const Enemy* enemy = handle.Get();
        if (enemy == nullptr || !enemy->IsAlive()) continue;
        const bool skipped = std::any_of(level.unreachable.begin(), level.unreachable.end(),
                                         [enemy](const auto& entry) { return entry.first.Get() == enemy; });
        if (skipped) continue;
        const float distance = glm::length(Flat(enemy->transform().position() - leader));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = enemy;
        }
    }
    return best;
}

// One frame of play: build the map if wanted, settle phase and goal, refresh the path, then follow
// it or a detour. The map comes first because the path search and the line tests read it.
void AutoplayBot::Steer(float now) {
    Level& level = *_level;
    PlayerCharacter* player = level.player.Get();
    const Exit* exit = level.exit.Get();
    if (player == nullptr || !player->enabled() || !player->IsAlive() || exit == nullptr) {
        SetStick({0.0f, 0.0f});
        return;
    }
    const Vector3 leader = player->transform().position();
    const Vector3 exitPosition = exit->transform().position();
    if (level.mapWanted) {
        BuildMap(*player, exitPosition);
        // Restarts the stall window at the leader's real position: after a level reset the stored
        // one is the origin, and time spent before the map existed must not count as a stall.
        _lastProgressPosition = leader;
        _lastProgressAt = now;
    }

    // Hunt while it is worth it, then make for the exit.
    const LevelController* controller = LevelController::Instance();
    if (_phase == Phase::Hunt) {
        const bool cleared = controller != nullptr && controller->IsCleared();
        // With a fraction of 0.3 and a maximum health of 100, the hunt ends below 30.
        const bool weak = player->CurrentHealth() < _options.retreatHealthFraction * player->MaxHealth();
        const bool tooLong = now - _levelStartedAt > _options.huntSeconds;
        if (cleared || weak || tooLong || _lossesHere >= LOSSES_BEFORE_RUSHING) {
            // One way within an attempt: ResetLevelState is what returns to Hunt. The past
            // replanAt then replaces the route to the prey in this same frame.
            _phase = Phase::Exit;
            level.replanAt = -1.0f;
        }
    }
    Vector3 goal = exitPosition;
    const Enemy* prey = nullptr;
    if (_phase == Phase::Hunt) {
        prey = ChooseEnemy(leader, now);
        if (prey == nullptr) {
            _phase = Phase::Exit;
            level.replanAt = -1.0f;
        } else {
            goal = prey->transform().position();
        }
    }

    TapForAbilities(now, *player);

    // Re-plan now and then (the prey moves), and at once when the goal moved far.
    const Vector2 from = Flat(leader);
    const Vector2 to = Flat(goal);
    if (now >= level.replanAt || glm::length(to - level.pathGoal) > 2.0f) {
        level.replanAt = now + REPLAN_SECONDS;
        level.pathGoal = to;
        level.pathIndex = 0;
        // When no path leads to the prey, it is put aside and the next frame plans again with
        // another choice. A failed search for the exit waits for the regular re-plan instead.
        if (!level.map.FindPath(from, to, level.path) && prey != nullptr) {
            level.unreachable.emplace_back(Platform::Ref<Enemy>(const_cast<Enemy*>(prey)),
                                           now + UNREACHABLE_SECONDS);
            level.replanAt = -1.0f;
        }
    }

    // Used as it is when the path is empty: the leader then heads straight for the goal.
    Vector2 wanted = to - from;
    if (!level.path.empty()) {
        // Skips path points closer than three quarters of a cell, 0.375 units for cells of 0.5,
        // but keeps the last one so that there is still a point to aim at.
        while (level.pathIndex + 1 < level.path.size() &&
               glm::length(level.path[level.pathIndex] - from) < level.map.CellSize() * 0.75f) {
            ++level.pathIndex;
        }
        // Aim at the farthest of the next few path points in plain sight: straighter than cell
        // by cell.
        std::size_t aim = level.pathIndex;
        const std::size_t last = std::min(level.path.size() - 1, level.pathIndex + 10);
        for (std::size_t i = last; i > level.pathIndex; --i) {
            if (level.map.LineIsFree(from, level.path[i])) {
                aim = i;
                break;
            }
        }
        wanted = level.path[aim] - from;
    }

    // Stuck: barely moved for a while although steering. Step aside for a moment; the second
    // time, map the level again (a wall may have broken, a prop moved).
    if (now - _lastProgressAt >= STUCK_WINDOW) {
        // The second condition spares a leader that has all but arrived: it may stand still
        // without being stuck.
        if (glm::length(Flat(leader - _lastProgressPosition)) < STUCK_DISTANCE &&
            glm::length(wanted) > 0.5f) {
            // The side alternates from stall to stall. A turn of 100 degrees is just past a right
            // angle, so the sidestep also backs off slightly; a draw below 0.3 sends the leader
            // straight back instead.
            _detourSide = -_detourSide;
            _detour = glm::rotate(Normalized(wanted), glm::radians(100.0f * static_cast<float>(_detourSide)));
            if (_random.Value() < 0.3f) _detour = -Normalized(wanted);
            _detourUntil = now + DETOUR_SECONDS;
            // Stalls 2, 4, 6 and so on ask for a new map. The third asks for one as well, because
            // walls turn solid then and the old map still has them as Soft.
            if (++level.stuckCount % 2 == 0) level.mapWanted = true;
            if (level.stuckCount >= STUCKS_BEFORE_WALLS_ARE_SOLID && !level.wallsSolid) {
                level.wallsSolid = true;
                level.mapWanted = true;
            }
            level.replanAt = -1.0f;
        }
        // A new window starts whether or not the leader was stuck, so that old movement cannot
        // hide a later stall.
        _lastProgressAt = now;
        _lastProgressPosition = leader;
    }
    // The detour overrides the path until its time is up, while planning and the stall check above
    // carry on.
    if (now < _detourUntil) {
        SetStick(_detour);
        return;
    }
    SetStick(Normalized(wanted));
}

// Taps when the leader is not busy with an ability, tapInterval has passed and a living enemy is
// within tapRange. Returning early leaves _lastTapAt alone, so the next frame may try again.
void AutoplayBot::TapForAbilities(float now, const PlayerCharacter& player) {
    if (player.IsHandlingAbility() || now - _lastTapAt < _options.tapInterval) return;
    const Vector3 leader = player.transform().position();
    bool close = false;
    for (const Platform::Ref<Enemy>& handle : _level->enemies) {
        const Enemy* enemy = handle.Get();
        if (enemy != nullptr && enemy->IsAlive() &&
            glm::length(Flat(enemy->transform().position() - leader)) <= _options.tapRange) {
            close = true;
            break;
        }
    }
    if (!close) return;
    // Tap high on the screen: outside the stick's area, and clear of any shown button.
    const Vector2 screen = Platform::Input::screenSize();
    Vector2 point{screen.x * 0.5f, screen.y * 0.9f};
    if (const UI* ui = _level->ui.Get()) {
        for (const Platform::Button* button : {ui->winButton.Get(), ui->lossButton.Get()}) {
            if (button != nullptr && button->IsShown() && button->ContainsScreenPoint(point)) return;
        }
    }
    if (const Platform::Joystick* stick = _level->stick.Get()) {
        const Vector2 fraction{point.x / screen.x, point.y / screen.y};
        if (fraction.x >= stick->areaMin.x && fraction.x <= stick->areaMax.x &&
            fraction.y >= stick->areaMin.y && fraction.y <= stick->areaMax.y) {
            // Moves the tap halfway between the top of the stick's area and the top of the screen:
            // an area ending at 0.95 puts it at 0.975 of the height.
            point.y = screen.y * std::min(1.0f, stick->areaMax.y + 0.5f * (1.0f - stick->areaMax.y));
        }
    }
    Platform::Input::InjectTap(point);
    _lastTapAt = now;
}

// Does nothing until LookAround has found a stick; a zero direction centres it.
void AutoplayBot::SetStick(Vector2 direction) {
    if (Platform::Joystick* stick = _level->stick.Get()) stick->SetDirection(direction);
}

// The consent part tells whether the bot itself pressed the button, and the closing name is that
// of the last scene loaded.
std::string AutoplayBot::Summary() const {
    std::string text = "autoplay: won " + std::to_string(_levelsWon) +
                       (_levelsWon == 1 ? " level" : " levels") + ", lost " + std::to_string(_levelsLost) +
                       ", consent " + (_consentPressed ? "pressed" : "not asked") + ", ";
    text += _finished ? "goal reached" : "goal not reached";
    text += " (" + std::to_string(_requiredLevels) + " to win), ended in \"" + _scene.name + "\"";
    return text;
}

}  // namespace Game
