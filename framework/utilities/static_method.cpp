/*
 * Checks type-erased arguments against an operation's recorded parameter types before handing them
 * to its stored invoker, and turns any mismatch into an exception that spells out both lists.
 */
#include "framework/utilities/static_method.hpp"

#include <cxxabi.h>

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace Fennowcraft {

namespace {

std::string Readable(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name != nullptr ? std::string(name.get()) : std::string(mangled);
}

}  // namespace

std::any StaticMethod::Invoke(std::span<const std::any> arguments) const {
    // The counts must agree before the loop, which indexes the parameter types by argument
    // position.
    if (arguments.size() != _parameterTypes.size()) ThrowMismatch(arguments);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Types must match exactly, with no conversions: an int given for a long parameter is
        // rejected.
        if (std::type_index(arguments[i].type()) != _parameterTypes[i]) ThrowMismatch(arguments);
    }
    return _invoker(arguments);
}

void StaticMethod::ThrowMismatch(std::span<const std::any> arguments) const {
    std::string message =
        "static operation " + _name + " takes " + std::to_string(_parameterTypes.size()) + " argument(s) (";
    for (std::size_t i = 0; i < _parameterTypes.size(); ++i) {
        if (i > 0) message += ", ";
        message += Readable(_parameterTypes[i].name());
    }
    message += "); given " + std::to_string(arguments.size()) + " (";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) message += ", ";
        // An empty std::any reports its type as void, so it is named separately, as in "takes 1
        // argument(s) (int); given 1 (empty)".
        message += arguments[i].has_value() ? Readable(arguments[i].type().name()) : std::string("empty");
    }
    message += ")";
    throw std::invalid_argument(message);
}

}  // namespace Fennowcraft
