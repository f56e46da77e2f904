#pragma once
// Included first in every C++ unit of the browser build: what the C++ library of that build
// (libc++ of emscripten 3.1.6) lacks from C++20, with the standard's names and results.
// Desktop builds never include it.

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <ranges>
#include <type_traits>
#include <utility>

#include "charconv_floating.hpp"

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// The range algorithms and views the code uses, where the library has only range concepts.
#if !defined(__cpp_lib_ranges)
_LIBCPP_BEGIN_NAMESPACE_STD
namespace ranges {

struct zh_identity {
    template <class T>
    constexpr T&& operator()(T&& value) const noexcept {
        return std::forward<T>(value);
    }
};
struct zh_less {
    template <class A, class B>
    constexpr bool operator()(const A& a, const B& b) const {
        return a < b;
    }
};

template <class R, class Pred>
constexpr bool any_of(R&& range, Pred pred) {
    for (auto&& item : range) {
        if (std::invoke(pred, item)) return true;
    }
    return false;
}

template <class R, class Comp = zh_less, class Proj = zh_identity>
void stable_sort(R&& range, Comp comp = {}, Proj proj = {}) {
    std::stable_sort(std::begin(range), std::end(range), [&](const auto& a, const auto& b) {
        return std::invoke(comp, std::invoke(proj, a), std::invoke(proj, b));
    });
}

template <class R>
constexpr void reverse(R&& range) {
    std::reverse(std::begin(range), std::end(range));
}

// A lazy view over a range held by value (spans, views): `filter` keeps the items its predicate
// accepts, `transform` maps them.
template <class Base, class Fn, bool Filtering>
class zh_adapted_view {
public:
    zh_adapted_view(Base base, Fn fn) : _base(std::move(base)), _fn(std::move(fn)) {}

    class iterator {
    public:
        using inner = decltype(std::begin(std::declval<Base&>()));
        using difference_type = std::ptrdiff_t;
        using value_type = std::remove_cvref_t<
            std::conditional_t<Filtering, decltype(*std::declval<inner&>()),
                               std::invoke_result_t<const Fn&, decltype(*std::declval<inner&>())>>>;
        iterator() = default;
        iterator(const zh_adapted_view* view, inner at) : _view(view), _at(at) { Skip(); }
        decltype(auto) operator*() const {
            if constexpr (Filtering)
                return *_at;
            else
                return std::invoke(_view->_fn, *_at);
        }
        iterator& operator++() {
            ++_at;
            Skip();
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a._at == b._at; }

    private:
        void Skip() {
            if constexpr (Filtering) {
                while (_at != std::end(_view->_base) && !std::invoke(_view->_fn, *_at)) ++_at;
            }
        }
        const zh_adapted_view* _view = nullptr;
        inner _at{};
    };

    iterator begin() const { return iterator(this, std::begin(_base)); }
    iterator end() const { return iterator(this, std::end(_base)); }

private:
    mutable Base _base;
    Fn _fn;
};

template <class Fn, bool Filtering>
struct zh_adaptor {
    Fn fn;
    template <class R>
    friend auto operator|(R&& range, zh_adaptor adaptor) {
        using Base = std::remove_cvref_t<R>;
        return zh_adapted_view<Base, Fn, Filtering>(Base(std::forward<R>(range)), std::move(adaptor.fn));
    }
};

}  // namespace ranges

// This library's views live in std::views itself.
namespace views {
inline constexpr auto filter = []<class Fn>(Fn fn) { return ranges::zh_adaptor<Fn, true>{std::move(fn)}; };
inline constexpr auto transform = []<class Fn>(Fn fn) {
    return ranges::zh_adaptor<Fn, false>{std::move(fn)};
};
}  // namespace views
_LIBCPP_END_NAMESPACE_STD
#endif
