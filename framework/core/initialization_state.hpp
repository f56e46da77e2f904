#pragma once

#include <cstdint>

namespace Fennowcraft {

// The lifecycle of a Core asset. Only `Initialized` counts as initialised.
enum class InitializationState : std::int32_t {
    NotInitialized = 0,  // fresh asset, never booted
    Initializing = 1,    // Initialize is running, or failed part-way
    Restarting = 2,      // Restart is running
    Initialized = 3,     // ready
    ShuttingDown = 4,    // Shutdown is disabling the services
    ShutDown = 5,        // final: the asset is no longer Core's Instance and cannot boot again
};

// "NotInitialized", "Initializing", ...; "Unknown" for values outside the list.
const char* ToString(InitializationState state);

}  // namespace Fennowcraft
