#pragma once
// A public static operation that can be found by name at run time and called with type-checked
// arguments (see ReflectionUtilities::RegisterStaticMethod).
//
//   StaticMethod next = StaticMethod::Make("NextLevel", &DebugOptions::NextLevel);
//   next.Invoke();                                  // no arguments, returns an empty std::any
//   StaticMethod add = StaticMethod::Make("Add", [](int a, int b) { return a + b; });
//   std::any_cast<int>(add.Call(2, 3));             // 5
//
// Arguments are matched by exact (decayed) type: an `int` parameter takes a std::any holding an
// int, a `const std::string&` one a std::any holding a std::string (not a const char*).

#include <any>
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Fennowcraft {

class StaticMethod {
public:
    using Invoker = std::function<std::any(std::span<const std::any>)>;

    // Wraps any callable with a fixed signature (function pointer, lambda, std::function).
    // Parameters may be values or const references; non-const references are refused.
    template <typename F>
    static StaticMethod Make(std::string name, F&& function) {
        return FromFunction(std::move(name), std::function{std::forward<F>(function)});
    }

    // The operation's name, exactly as registered.
    const std::string& Name() const { return _name; }
    // Decayed parameter types, in order.
    std::span<const std::type_index> ParameterTypes() const { return _parameterTypes; }
    std::type_index ReturnType() const { return _returnType; }

    // Calls the operation. Throws std::invalid_argument, naming the operation, when the number or
    // the types of the arguments do not match; errors of the operation itself propagate. The
    // result is an empty std::any for operations that return nothing.
    std::any Invoke(std::span<const std::any> arguments = {}) const;

    // Invoke with the arguments wrapped one by one (each stored with its decayed type).
    template <typename... Args>
    std::any Call(Args&&... args) const {
        const std::array<std::any, sizeof...(Args)> wrapped{std::any(std::forward<Args>(args))...};
        return Invoke(wrapped);
    }

private:
    StaticMethod(std::string name, std::vector<std::type_index> parameterTypes, std::type_index returnType,
                 Invoker invoker)
        : _name(std::move(name)),
          _parameterTypes(std::move(parameterTypes)),
          _returnType(returnType),
          _invoker(std::move(invoker)) {}

    template <typename R, typename... A>
    static StaticMethod FromFunction(std::string name, std::function<R(A...)> function);

    [[noreturn]] void ThrowMismatch(std::span<const std::any> arguments) const;

    std::string _name;
    std::vector<std::type_index> _parameterTypes;
    std::type_index _returnType;
    Invoker _invoker;
};

template <typename R, typename... A>
StaticMethod StaticMethod::FromFunction(std::string name, std::function<R(A...)> function) {
    static_assert(((!std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>)&&...),
                  "static operations take their parameters by value or by const reference");
    Invoker invoker = [fn = std::move(function)](std::span<const std::any> arguments) -> std::any {
        // Invoke has checked count and types, so every cast below succeeds.
        (void)arguments;
        return [&]<std::size_t... I>(std::index_sequence<I...>)->std::any {
            if constexpr (std::is_void_v<R>) {
                fn(*std::any_cast<std::decay_t<A>>(&arguments[I])...);
                return {};
            } else {
                return std::any(fn(*std::any_cast<std::decay_t<A>>(&arguments[I])...));
            }
        }
        (std::index_sequence_for<A...>{});
    };
    return StaticMethod(std::move(name), {std::type_index(typeid(std::decay_t<A>))...},
                        std::type_index(typeid(std::decay_t<R>)), std::move(invoker));
}

}  // namespace Fennowcraft
