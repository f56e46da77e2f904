#pragma once
// Random choice and shuffling over any sequence.
//
// Every operation exists twice: one draws from the engine's shared source
// (`Platform::Random`, seeded once per run), the other from a generator the caller owns. Each
// draw is one uniform integer in [0, n) (`RandomGenerator::Range(0, n)`), so for a given seed
// the results are the same on every platform; the number and order of draws is part of the
// contract:
// - `RandomElement`: one draw per element, from [0, i) for the i-th element (1-based);
// - `RandomWeightedElement`: one draw from [0, total weight);
// - `Shuffle`: n - 1 draws for n elements (none for 0 or 1).
//
// Sequences hold at most INT_MAX elements (the draws are 32-bit). Main thread only when the
// shared source is used.

#include <concepts>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/utilities/utility_errors.hpp"
#include "platform/core/random.hpp"

namespace Fennowcraft {

// A weight function: element -> 32-bit weight.
template <typename F, typename Element>
concept WeightFunction = std::regular_invocable<F&, const Element&> &&
    std::convertible_to<std::invoke_result_t<F&, const Element&>, std::int32_t>;

class RandomUtils {
public:
    static constexpr const char* EMPTY_SEQUENCE_MESSAGE = "Sequence was empty";
    static constexpr const char* NO_WEIGHT_MESSAGE = "Collection count and weights must be greater than 0!";
    static constexpr const char* WEIGHT_OVERFLOW_MESSAGE =
        "The weights add up to more than a 32-bit integer holds";

    // One element of `source`, each with equal probability, by a single pass (reservoir
    // choice): the source is enumerated once and not stored, so input-only ranges work.
    // Throws InvalidOperationError "Sequence was empty" for an empty source.
    template <std::ranges::input_range R>
    static std::ranges::range_value_t<R> RandomElement(R&& source, Platform::RandomGenerator& rng);
    template <std::ranges::input_range R>
    static std::ranges::range_value_t<R> RandomElement(R&& source) {
        return RandomElement(std::forward<R>(source), Platform::Random::Source());
    }

    // One element of `source`, picked with probability proportional to `weightKey(element)`.
    // `weightKey` is called once per element to form the total and again for each element the
    // walk reaches, so it must give the same value each time; weights are expected to be 0 or
    // more, and an element of weight 0 is never picked. Throws std::invalid_argument "Collection
    // count and weights must be greater than 0!" when the source is empty or the weights add up
    // to 0 or less, and std::invalid_argument (WEIGHT_OVERFLOW_MESSAGE) when they add up to more
    // than INT32_MAX. Forward ranges are walked twice in place; input-only ranges are copied.
    template <std::ranges::input_range R, WeightFunction<std::ranges::range_value_t<R>> F>
    static std::ranges::range_value_t<R> RandomWeightedElement(R&& source, F&& weightKey,
                                                               Platform::RandomGenerator& rng);
    template <std::ranges::input_range R, WeightFunction<std::ranges::range_value_t<R>> F>
    static std::ranges::range_value_t<R> RandomWeightedElement(R&& source, F&& weightKey) {
        return RandomWeightedElement(std::forward<R>(source), std::forward<F>(weightKey),
                                     Platform::Random::Source());
    }

    // Permutes `list` in place, every order equally likely (Fisher-Yates from the end).
    template <std::ranges::random_access_range R>
    requires std::ranges::sized_range<R> && std::permutable<std::ranges::iterator_t<R>>
    static void Shuffle(R&& list, Platform::RandomGenerator& rng);
    template <std::ranges::random_access_range R>
    requires std::ranges::sized_range<R> && std::permutable<std::ranges::iterator_t<R>>
    static void Shuffle(R&& list) { Shuffle(std::forward<R>(list), Platform::Random::Source()); }

private:
    template <std::ranges::forward_range R, typename F>
    static std::ranges::range_value_t<R> PickWeighted(R& source, F& weightKey,
                                                      Platform::RandomGenerator& rng);

    [[noreturn]] static void TooManyElements() {
        throw std::length_error("RandomUtils: sequences hold at most INT_MAX elements");
    }
};

// --- Implementation ------------------------------------------------------------------------------

template <std::ranges::input_range R>
std::ranges::range_value_t<R> RandomUtils::RandomElement(R&& source, Platform::RandomGenerator& rng) {
    using Value = std::ranges::range_value_t<R>;
    int count = 0;
    if constexpr (std::ranges::forward_range<R>) {
        // Remember the position and copy the element once, at the end.
        std::optional<std::ranges::iterator_t<R>> choice;
        for (auto it = std::ranges::begin(source); it != std::ranges::end(source); ++it) {
            if (count == std::numeric_limits<int>::max()) TooManyElements();
            ++count;
            if (rng.Range(0, count) == 0) choice = it;
        }
        if (!choice) throw InvalidOperationError(EMPTY_SEQUENCE_MESSAGE);
        return Value(**choice);
    } else {
        std::optional<Value> choice;
        for (auto&& element : source) {
            if (count == std::numeric_limits<int>::max()) TooManyElements();
            ++count;
            if (rng.Range(0, count) == 0) choice.emplace(std::forward<decltype(element)>(element));
        }
        if (!choice) throw InvalidOperationError(EMPTY_SEQUENCE_MESSAGE);
        return std::move(*choice);
    }
}

template <std::ranges::input_range R, WeightFunction<std::ranges::range_value_t<R>> F>
std::ranges::range_value_t<R> RandomUtils::RandomWeightedElement(R&& source, F&& weightKey,
                                                                 Platform::RandomGenerator& rng) {
    if constexpr (std::ranges::forward_range<R>) {
        return PickWeighted(source, weightKey, rng);
    } else {
        std::vector<std::ranges::range_value_t<R>> copy;
        for (auto&& element : source) copy.emplace_back(std::forward<decltype(element)>(element));
        return PickWeighted(copy, weightKey, rng);
    }
}

template <std::ranges::forward_range R, typename F>
std::ranges::range_value_t<R> RandomUtils::PickWeighted(R& source, F& weightKey,
                                                        Platform::RandomGenerator& rng) {
    // The total is kept in 64 bits so that a sum past INT32_MAX is reported instead of wrapping
    // into a wrong (or negative) total.
    std::int64_t total = 0;
    for (const auto& element : source) {
        total += static_cast<std::int32_t>(std::invoke(weightKey, element));
        if (total > std::numeric_limits<std::int32_t>::max())
            throw std::invalid_argument(WEIGHT_OVERFLOW_MESSAGE);
    }
    if (total <= 0) throw std::invalid_argument(NO_WEIGHT_MESSAGE);
    const std::int64_t r = rng.Range(0, static_cast<int>(total));
    std::int64_t running = 0;
    for (const auto& element : source) {
        running += static_cast<std::int32_t>(std::invoke(weightKey, element));
        if (r < running) return std::ranges::range_value_t<R>(element);
    }
    // Only reachable when the weights changed between the two passes.
    throw std::invalid_argument(NO_WEIGHT_MESSAGE);
}

template <std::ranges::random_access_range R>
requires std::ranges::sized_range<R> && std::permutable<std::ranges::iterator_t<R>>
void RandomUtils::Shuffle(R&& list, Platform::RandomGenerator& rng) {
    const auto size = std::ranges::size(list);
    if (size > static_cast<decltype(size)>(std::numeric_limits<int>::max())) TooManyElements();
    int n = static_cast<int>(size);
    const auto first = std::ranges::begin(list);
    while (n > 1) {
        const int k = rng.Range(0, n);
        --n;
        std::ranges::iter_swap(first + k, first + n);
    }
}

}  // namespace Fennowcraft
