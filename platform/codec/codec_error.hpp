#pragma once
// The one error type of the codecs: damaged or invalid input, or a primitive that failed.

#include <stdexcept>

namespace Platform {

class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Platform
