#pragma once
// Shows the level's name: on its first frame `levelText` reads the active scene's name.

#include "platform/scene/component.hpp"
#include "platform/ui/text_label.hpp"

namespace Game {

class LevelNameText : public Platform::Component {
public:
    // --- Settings ------------------------------------------------------------------------------
    Platform::Ref<Platform::TextLabel> levelText;

    void Start() override;
    void VisitFields(Platform::FieldVisitor& visitor) override;
};

}  // namespace Game
