#pragma once
// Class names for messages: the simple name, without namespaces ("UserConsentService").

#include <string>
#include <typeinfo>

namespace Fennowcraft {

// The demangled name of `type` without its namespace or enclosing classes; template arguments
// are kept as written ("BaseFennowService<Settings>").
std::string SimpleTypeName(const std::type_info& type);

template <typename T>
std::string SimpleTypeName() {
    return SimpleTypeName(typeid(T));
}

}  // namespace Fennowcraft
