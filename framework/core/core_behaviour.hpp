#pragma once
// The scene component that boots the Core asset and forwards the app's frames, pauses and quit
// to it for the life of the app.
//
// When created: without a `core` it logs an error and stays inert; when Core's Instance is
// already initialised (a later scene's copy) it removes its own object; otherwise it detaches
// its object, keeps it across scene loads and boots `core`. A boot that fails is logged as an
// exception (category "Core"); the component keeps forwarding.

#include "framework/core/core.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Fennowcraft {

class CoreBehaviour : public Platform::Component {
public:
    static constexpr std::string_view MISSING_CORE_MESSAGE =
        "No Core settings asset has been set on the CoreBehaviour component";

    // The Core asset to boot (set in the scene, by asset name).
    Platform::Ref<Core> core;

    void VisitFields(Platform::FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // False when the component found no Core or gave way to a running one.
    bool IsForwarding() const { return _forwarding; }

private:
    bool _forwarding = false;
};

}  // namespace Fennowcraft
