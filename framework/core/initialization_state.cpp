/*
 * Maps each lifecycle state to a string literal, which the caller must not free.
 */
#include "framework/core/initialization_state.hpp"

namespace Fennowcraft {

const char* ToString(InitializationState state) {
    switch (state) {
        case InitializationState::NotInitialized:
            return "NotInitialized";
        case InitializationState::Initializing:
            return "Initializing";
        case InitializationState::Restarting:
            return "Restarting";
        case InitializationState::Initialized:
            return "Initialized";
        case InitializationState::ShuttingDown:
            return "ShuttingDown";
        case InitializationState::ShutDown:
            return "ShutDown";
    }
    // Reached only by a number cast to the enum, such as 9; the switch has no default, so
    // compilers can warn about an unhandled state.
    return "Unknown";
}

}  // namespace Fennowcraft
