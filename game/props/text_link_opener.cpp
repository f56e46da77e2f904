/*
 * Turns a finger's press and release on the object's label into a click that opens the link under
 * it. OnEnable subscribes both finger handlers, and OnDisable removes them by their stored tokens.
 * The press is remembered by finger index; the same finger must lift on the label before
 * OnPointerClick looks for a link.
 */
#include "game/props/text_link_opener.hpp"

#include <optional>

#include "platform/render/camera.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/url_opener.hpp"

ZH_REGISTER_TYPE(Game::TextLinkOpener, "TextLinkOpener")

namespace Game {

using namespace Platform;

namespace {

// An empty camera reference gives no view, and the callers then pass the label a null camera. A
// screen height of 0 falls back to an aspect of 1 instead of dividing by zero.
std::optional<Camera> ViewOf(const Ref<FollowCamera>& cam) {
    const FollowCamera* camera = cam.Get();
    if (camera == nullptr) return std::nullopt;
    const Vector2 screen = Input::screenSize();
    return camera->CameraFor(screen.y > 0.0f ? screen.x / screen.y : 1.0f);
}

}  // namespace

int TextLinkOpener::OnPointerClick(Vector2 screenPosition) {
    const TextLabel* label = GetComponent<TextLabel>();
    if (label == nullptr) return -1;
    const std::optional<Camera> view = ViewOf(cam);
    const int index = label->FindIntersectingLink(screenPosition, view ? &*view : nullptr);
    if (index == -1) return -1;
    UrlOpener::OpenURL(label->Links()[static_cast<std::size_t>(index)].id);
    return index;
}

bool TextLinkOpener::OnLabel(Vector2 screenPosition) const {
    const TextLabel* label = GetComponent<TextLabel>();
    if (label == nullptr || !label->IsShown()) return false;
    const std::optional<Camera> view = ViewOf(cam);
    const Camera* camera = view ? &*view : nullptr;
    // Text may run past the widget's rectangle: its links count as part of the label too.
    const std::optional<ScreenRect> rect = label->ScreenRectangle(camera);
    return (rect && rect->Contains(screenPosition)) ||
           label->FindIntersectingLink(screenPosition, camera) != -1;
}

void TextLinkOpener::HandleFingerDown(const Finger& finger) {
    // One finger is followed at a time: others that go down meanwhile are ignored.
    if (_pressedFinger < 0 && OnLabel(finger.screenPosition)) _pressedFinger = finger.index;
}

void TextLinkOpener::HandleFingerUp(const Finger& finger) {
    if (finger.index != _pressedFinger) return;
    // Cleared before the label test, so a release beside the label also ends the press.
    _pressedFinger = -1;
    if (OnLabel(finger.screenPosition)) OnPointerClick(finger.screenPosition);
}

void TextLinkOpener::OnEnable() {
    _downToken = Input::OnFingerDown().Add([this](const Finger& f) { HandleFingerDown(f); });
    _upToken = Input::OnFingerUp().Add([this](const Finger& f) { HandleFingerUp(f); });
}

void TextLinkOpener::OnDisable() {
    Input::OnFingerDown().Remove(_downToken);
    Input::OnFingerUp().Remove(_upToken);
    _downToken = {};
    _upToken = {};
    // Forgets a press under way: its release will not be heard, and a stale index would block
    // later presses.
    _pressedFinger = -1;
}

void TextLinkOpener::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("cam", cam);
}

}  // namespace Game
