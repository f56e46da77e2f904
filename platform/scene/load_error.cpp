/*
 * Builds a load error's message from the parts that are known, and keeps each part for separate
 * reading.
 */
#include "platform/scene/load_error.hpp"

namespace Platform {

// The base is initialised before the members, so Format reads the strings before they are moved
// from.
LoadError::LoadError(std::string file, std::string objectPath, std::string component, std::string field,
                     std::string problem)
    : std::runtime_error(Format(file, objectPath, component, field, problem)),
      _file(std::move(file)),
      _objectPath(std::move(objectPath)),
      _component(std::move(component)),
      _field(std::move(field)),
      _problem(std::move(problem)) {}

std::string LoadError::Format(const std::string& file, const std::string& objectPath,
                              const std::string& component, const std::string& field,
                              const std::string& problem) {
    // With only component Spinner and problem "expected a number" given, the result is "data:
    // component Spinner: expected a number".
    std::string message = file.empty() ? "data" : file;
    if (!objectPath.empty()) message += ": object \"" + objectPath + "\"";
    if (!component.empty()) message += ": component " + component;
    if (!field.empty()) message += ": field \"" + field + "\"";
    message += ": " + problem;
    return message;
}

}  // namespace Platform
