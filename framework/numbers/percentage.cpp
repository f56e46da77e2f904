/*
 * Converts a stored fraction to whole percent and decides rolls by comparing it with a uniform
 * draw.
 */
#include "framework/numbers/percentage.hpp"

#include "platform/core/random.hpp"
#include "platform/format/format.hpp"

namespace Fennowcraft {

int Percentage::Percent() const noexcept {
    // A chance of 0.125 gives 12.5 and so 12.
    return Platform::RoundHalfToEvenInt(static_cast<double>(chance * 100.0f));
}

bool Percentage::Roll() const { return Platform::Random::Value() <= chance; }

}  // namespace Fennowcraft
