#pragma once
// The framework's own error types. Nothing in the framework raises them; they are offered to
// the code built on it.

#include <stdexcept>
#include <string>

namespace Fennowcraft {

// Data written by another version than the reader can handle.
class VersionMismatchException : public std::runtime_error {
public:
    VersionMismatchException() : std::runtime_error("Version mismatch") {}
    explicit VersionMismatchException(const std::string& message) : std::runtime_error(message) {}
};

// Data that should exist is missing.
class NoDataException : public std::runtime_error {
public:
    explicit NoDataException(const std::string& message) : std::runtime_error(message) {}
};

// A part was used before it was initialised.
class NotInitializedException : public std::runtime_error {
public:
    explicit NotInitializedException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Fennowcraft
