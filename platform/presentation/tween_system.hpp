#pragma once
// The engine system that owns the tweens of one engine and advances them at every frame end.
// Hosts list it when they set the engine up (`engine.ListSystem<TweenSystem>()`); starting a
// tween in an engine that lists none is an error. Game code uses `Tween` (tween.hpp).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/presentation/tween.hpp"
#include "platform/scene/engine.hpp"

namespace Platform {

namespace Detail {
struct TweenState;
}  // namespace Detail

class TweenSystem final : public EngineSystem {
public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    void OnFrameEnd() override;
    std::size_t ActiveCount() const;

    // --- For Tween and TweenHandle -----------------------------------------------------------
    TweenHandle Add(Detail::TweenState state);
    Detail::TweenState* Find(std::uint32_t slot, std::uint64_t id);
    void End(Detail::TweenState& state);
    void Apply(Detail::TweenState& state) const;
    void Finish(Detail::TweenState& state);

private:
    std::vector<Detail::TweenState> _tweens;
};

}  // namespace Platform
