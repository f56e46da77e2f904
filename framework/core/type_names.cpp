/*
 * Turns a type_info into a short class name for messages by demangling it and cutting off the
 * enclosing scopes.
 */
#include "framework/core/type_names.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Fennowcraft {

std::string SimpleTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to be released with free.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // If demangling fails, the mangled name is used instead.
    const std::string name =
        status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
    // Cut at the last "::" outside template arguments.
    std::size_t start = 0;
    // Keeps a "::" inside angle brackets from moving the cut: "A::B<C::D>" sets start to 3 and
    // gives "B<C::D>".
    int depth = 0;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const char c = name[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

}  // namespace Fennowcraft
