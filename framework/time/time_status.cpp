/*
 * Maps each sync state to a static string literal that callers must not free.
 */
#include "framework/time/time_status.hpp"

namespace Fennowcraft {

const char* ToString(TimeStatus status) {
    switch (status) {
        case TimeStatus::Uninitialized:
            return "Uninitialized";
        case TimeStatus::Updating:
            return "Updating";
        case TimeStatus::Failed:
            return "Failed";
        case TimeStatus::Success:
            return "Success";
    }
    // Reached only when no enumerator matches, such as 7 cast to TimeStatus.
    return "Unknown";
}

}  // namespace Fennowcraft
