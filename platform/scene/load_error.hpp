#pragma once
// The error raised for a bad data file: malformed JSON, an unknown component type or field, a
// value of the wrong type, a missing reference or file. The message names the file, the object
// path, the component and the field, as far as they are known, e.g.
//   assets/scenes/Demo.json: object "Prop/Arm": component Spinner: field "speed": expected a number

#include <stdexcept>
#include <string>

namespace Platform {

class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string objectPath, std::string component, std::string field,
              std::string problem);

    const std::string& file() const { return _file; }
    const std::string& objectPath() const { return _objectPath; }
    const std::string& component() const { return _component; }
    const std::string& field() const { return _field; }
    const std::string& problem() const { return _problem; }

    static std::string Format(const std::string& file, const std::string& objectPath,
                              const std::string& component, const std::string& field,
                              const std::string& problem);

private:
    std::string _file;
    std::string _objectPath;
    std::string _component;
    std::string _field;
    std::string _problem;
};

}  // namespace Platform
