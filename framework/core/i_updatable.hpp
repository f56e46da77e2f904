#pragma once

namespace Fennowcraft {

// A service that Core ticks once per frame, in registration order. The tick is part of the
// CoreBehaviour component's Update: it runs at that component's place in the world's Update
// order and under the same rules (not while the component is disabled or its object inactive).
class IUpdatable {
public:
    virtual ~IUpdatable() = default;
    virtual void Update() = 0;

protected:
    IUpdatable() = default;
    IUpdatable(const IUpdatable&) = default;
    IUpdatable& operator=(const IUpdatable&) = default;
};

}  // namespace Fennowcraft
