#pragma once

namespace Fennowcraft {

// A service that is told when Core restarts (saving is disabled meanwhile; the stored game is
// reloaded right after).
class IRestartable {
public:
    virtual ~IRestartable() = default;
    virtual void Restart() = 0;

protected:
    IRestartable() = default;
    IRestartable(const IRestartable&) = default;
    IRestartable& operator=(const IRestartable&) = default;
};

}  // namespace Fennowcraft
