#pragma once

namespace Fennowcraft {

// A service that Core ticks once per frame, in registration order.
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
