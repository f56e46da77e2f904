#pragma once
// Error types raised by the utility helpers for programming faults (an empty sequence where an
// element is required, an enumeration the helpers cannot read).

#include <stdexcept>

namespace Fennowcraft {

// The call is not valid for the object's current state ("Sequence was empty").
class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A value cannot be read as the type an operation needs (an enumeration whose underlying type
// is not a 32-bit signed integer where one is required).
class InvalidCastError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace Fennowcraft
