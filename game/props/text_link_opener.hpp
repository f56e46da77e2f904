#pragma once
// Opens the links of its object's text label: a click (a finger down and up on the label)
// over a link opens that link's id as a URL with the platform's URL opener, which accepts only
// http and https URLs and starts the system's handler without a shell. A click beside every
// link opens nothing.
//
// `cam` is the camera through which a label placed in the world is hit-tested; leave it empty
// for a label on the screen overlay.
//
//   {"type": "TextLinkOpener", "cam": null}

#include "platform/input/input.hpp"
#include "platform/render/follow_camera.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/text_label.hpp"

namespace Game {

class TextLinkOpener : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::FollowCamera> cam;

    // A pointer click at `screenPosition`: opens the link there, if any. Returns the index of
    // the link clicked, or -1.
    int OnPointerClick(Platform::Vector2 screenPosition);

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;

private:
    void HandleFingerDown(const Platform::Finger& finger);
    void HandleFingerUp(const Platform::Finger& finger);
    bool OnLabel(Platform::Vector2 screenPosition) const;

    int _pressedFinger = -1;
    Platform::EventToken _downToken;
    Platform::EventToken _upToken;
};

}  // namespace Game
