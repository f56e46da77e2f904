#pragma once

#include <cstdint>

namespace Fennowcraft {

// Sync state of the unbiased clock.
enum class TimeStatus : std::int32_t {
    Uninitialized = 0,  // no sync cycle has started yet
    Updating = 1,       // a sync cycle is running
    Failed = 2,         // the last cycle got no answer from the time server
    Success = 3,        // the last cycle set the time from the server
};

// "Uninitialized", "Updating", "Failed", "Success".
const char* ToString(TimeStatus status);

}  // namespace Fennowcraft
