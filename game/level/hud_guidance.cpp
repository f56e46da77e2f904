/*
 * Drives the optional HUD widgets of a level by polling the player, the level controller and the
 * exit each frame. Update refreshes the player reference and the steering flag, then passes the
 * cleared state on to the exit arrow; the hint and the bars work from the members alone. The one
 * input that arrives outside Update is the finger-up event, whose handler sets a flag that the
 * next hint update reads. The subscription made in Start is undone in OnDestroy.
 */
#include "game/level/hud_guidance.hpp"

#include <algorithm>
#include <cmath>

#include "game/actors/player_character.hpp"
#include "game/level/exit.hpp"
#include "game/level/level_controller.hpp"
#include "game/level/pause_menu.hpp"
#include "platform/render/follow_camera.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::HudGuidance, "HudGuidance")

namespace Game {

using namespace Platform;

namespace {

// Touches the widget only when its state changes, so it can be called every frame, and accepts
// null for a reference left empty.
void Show(Component* widget, bool shown) {
    if (widget != nullptr && widget->enabled() != shown) widget->SetEnabled(shown);
}

// The small subtraction absorbs float noise before rounding up: 3.00005 becomes 2.99995 and prints
// 3, not 4, while 0.4 still prints 1. Negative values print 0.
void AppendWhole(std::string& text, float value) {
    text += std::to_string(static_cast<int>(std::ceil(std::max(value, 0.0f) - 1e-4f)));
}

// An empty slot and a value the enum description does not list both end at the dash.
std::string_view AbilityName(PlayerCharacter::AbilityType type) {
    for (const EnumEntry& entry : DescribeEnum(type)) {
        if (entry.value == static_cast<std::int64_t>(type) && type != PlayerCharacter::AbilityType::None) {
            return entry.name;
        }
    }
    return "-";
}

// Where the ray from the centre of `area` along `direction` (a unit vector) leaves it.
Vector2 EdgePoint(const ScreenRect& area, Vector2 direction) {
    const Vector2 centre = area.center();
    // Margins wider than the screen would make the half size negative; the floor of 1 keeps the
    // point computable.
    const Vector2 half = glm::max(area.size() * 0.5f, Vector2(1.0f));
    // Distance along the ray to the vertical sides; the next line does the same for the horizontal
    // ones, and the nearer wins. With half (400, 300) and direction (0.6, 0.8), sx is about 667
    // and sy is 375, so the point lies (225, 300) from the centre. A component near 0 gets a huge
    // distance, which leaves the choice to the other axis.
    const float sx = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : 1e30f;
    const float sy = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : 1e30f;
    return centre + direction * std::min(sx, sy);
}

}  // namespace

void HudGuidance::Start() {
    _firstLevel = SceneManager::GetActiveScene().buildIndex == 1;
    if (TextLabel* label = hintText.Get()) label->SetText(hint);
    if (TextLabel* label = clearedText.Get()) label->SetText(clearedMessage);
    const Ref<HudGuidance> self(this);
    _fingerUp = Input::OnFingerUp().Add([self](const Finger& finger) {
        HudGuidance* guidance = self.Get();
        if (guidance != nullptr && !finger.onUi && !PauseMenu::IsGamePaused()) guidance->_struck = true;
    });
    // One pass right away puts every widget in its proper state without waiting for the first
    // regular Update.
    Update();
}

void HudGuidance::OnDestroy() { Input::OnFingerUp().Remove(_fingerUp); }

void HudGuidance::Update() {
    if (!_player) _player = Ref<PlayerCharacter>(FindObjectOfType<PlayerCharacter>());
    const PlayerCharacter* player = _player.Get();
    const LevelController* level = LevelController::Instance();
    const bool playing = player != nullptr && player->enabled() && player->IsAlive();
    if (playing && glm::length(player->InputDirection()) > 0.2f) _steered = true;
    UpdateHint();
    const bool cleared = playing && level != nullptr && level->IsCleared();
    Show(clearedText.Get(), cleared);
    UpdateExitPointer(cleared);
    UpdateBars();
}

void HudGuidance::UpdateHint() { Show(hintText.Get(), _firstLevel && !HintDone()); }

void HudGuidance::UpdateExitPointer(bool cleared) {
    ScreenArrow* arrow = exitArrow.Get();
    if (arrow == nullptr) return;
    // The scene searches run only once the level is cleared. Without an exit the camera is not
    // looked up either, so the single test of follow below covers both.
    const Exit* exit = cleared ? FindObjectOfType<Exit>() : nullptr;
    const FollowCamera* follow = exit != nullptr ? FindObjectOfType<FollowCamera>() : nullptr;
    const Vector2 screen = Input::screenSize();
    if (follow == nullptr || screen.x <= 0.0f || screen.y <= 0.0f) {
        Show(arrow, false);
        return;
    }
    const Camera camera = follow->CameraFor(screen.x / screen.y);
    const Vector3 goal = exit->transform().position();
    // The arrow stays clear of the HUD's bands at the top and bottom.
    const ScreenRect area{{edgeMargin, bottomMargin}, {screen.x - edgeMargin, screen.y - topMargin}};
    Vector2 direction;
    if (const std::optional<Vector2> at = camera.WorldToScreen(goal, screen)) {
        // Tested against the whole screen, not the reduced area: an exit seen behind a HUD band
        // counts as visible.
        if (ScreenRect{{0.0f, 0.0f}, screen}.Contains(*at)) {
            Show(arrow, false);
            return;
        }
        // Measured from the area's centre, which unequal margins move off the screen's: with 460
        // at the top and 260 at the bottom it sits 100 units lower.
        direction = *at - area.center();
    } else {
        // Behind the camera: the way there, from the view's focus, a step toward the goal.
        const Vector3 focus = follow->rig().focus();
        const Vector3 toward = goal - focus;
        // Only a twentieth of the horizontal way, kept at the focus's height, since the goal
        // itself cannot be projected. The two projected points give the direction on screen.
        const Vector3 step = focus + Vector3(toward.x, 0.0f, toward.z) * 0.05f;
        const std::optional<Vector2> a = camera.WorldToScreen(focus, screen);
        const std::optional<Vector2> b = camera.WorldToScreen(step, screen);
        if (!a || !b) {
            Show(arrow, false);
            return;
        }
        direction = *b - *a;
    }
    const float length = glm::length(direction);
    // Written as a negation so that a NaN length hides the arrow too, and the division below never
    // sees a length near 0.
    if (!(length > 1e-4f)) {
        Show(arrow, false);
        return;
    }
    direction /= length;
    const Vector2 point = EdgePoint(area, direction);
    arrow->anchor = {0.0f, 0.0f};
    arrow->pivot = {0.5f, 0.5f};
    arrow->offset = point;
    arrow->angle = std::atan2(direction.y, direction.x) * Math::RAD_TO_DEG;
    // Shown last, after its position and angle are set, so it does not appear at an old place.
    Show(arrow, true);
}

void HudGuidance::UpdateBars() {
    const PlayerCharacter* player = _player.Get();
    if (player == nullptr) return;
    const float max = player->MaxHealth();
    if (FillImage* bar = healthBar.Get())
        bar->SetFillAmount(max > 0.0f ? player->CurrentHealth() / max : 0.0f);
    if (TextLabel* label = healthText.Get()) {
        _scratch.clear();
        AppendWhole(_scratch, player->CurrentHealth());
        _scratch += '/';
        AppendWhole(_scratch, max);
        label->SetText(_scratch);
    }
    if (TextLabel* label = rageLabel.Get()) label->SetText(player->IsBerserking() ? "Berserk!" : "Rage");
    const Ref<TextLabel>* labels[] = {&ability1Label, &ability2Label};
    for (int slot = 0; slot < 2; ++slot) {
        if (TextLabel* label = labels[slot]->Get()) label->SetText(AbilityName(player->GetAbilityType(slot)));
    }
}

void HudGuidance::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("hintText", hintText);
    visitor.Field("hint", hint);
    visitor.Field("clearedText", clearedText);
    visitor.Field("clearedMessage", clearedMessage);
    visitor.Field("exitArrow", exitArrow);
    visitor.Field("edgeMargin", edgeMargin);
    visitor.Field("topMargin", topMargin);
    visitor.Field("bottomMargin", bottomMargin);
    visitor.Field("healthBar", healthBar);
    visitor.Field("healthText", healthText);
    visitor.Field("rageLabel", rageLabel);
    visitor.Field("ability1Label", ability1Label);
    visitor.Field("ability2Label", ability2Label);
}

}  // namespace Game
