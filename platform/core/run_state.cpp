#include "platform/core/run_state.hpp"

#include <vector>

namespace Platform {

namespace {

// Constructed on first use: registrations come from static initialisers of other files.
std::vector<RunState::ResetFunction>& Resets() {
    static std::vector<RunState::ResetFunction> resets;
    return resets;
}

}  // namespace

RunState::Reset::Reset(ResetFunction reset) {
    if (reset != nullptr) Resets().push_back(reset);
}

void RunState::ResetAll() {
    for (ResetFunction reset : Resets()) reset();
}

}  // namespace Platform
