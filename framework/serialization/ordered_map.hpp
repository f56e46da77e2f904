#pragma once
// A map that iterates in insertion order (the order the save documents are written in).
//
// Replacing the value of an existing key keeps its place; removing a key keeps the order of the
// rest. Lookups are O(1) on average; text keys can be looked up by `std::string_view`.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Fennowcraft {

namespace Detail {

template <class K>
struct OrderedMapHash : std::hash<K> {};

template <>
struct OrderedMapHash<std::string> {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

template <class K>
using LookupKey = std::conditional_t<std::is_same_v<K, std::string>, std::string_view, const K&>;

}  // namespace Detail

template <class K, class V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using LookupKey = Detail::LookupKey<K>;

    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    const V* Find(LookupKey key) const {
        const std::size_t at = IndexOf(key);
        return at == NOT_FOUND ? nullptr : &entries_[at].second;
    }
    V* Find(LookupKey key) {
        const std::size_t at = IndexOf(key);
        return at == NOT_FOUND ? nullptr : &entries_[at].second;
    }
    bool Contains(LookupKey key) const { return index_.find(key) != index_.end(); }

    // Adds a new entry; false (and no change) when the key is already present.
    bool Add(K key, V value) {
        if (!index_.try_emplace(key, entries_.size()).second) {
            return false;
        }
        entries_.emplace_back(std::move(key), std::move(value));
        return true;
    }
    // Adds, or replaces the value of an existing key in place.
    void Set(K key, V value) {
        if (V* existing = Find(key)) {
            *existing = std::move(value);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
    }
    bool Remove(LookupKey key) {
        const auto found = index_.find(key);
        if (found == index_.end()) {
            return false;
        }
        const std::size_t at = found->second;
        index_.erase(found);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t i = at; i < entries_.size(); ++i) {
            index_.find(entries_[i].first)->second = i;
        }
        return true;
    }
    void Clear() noexcept {
        entries_.clear();
        index_.clear();
    }
    void Reserve(std::size_t count) {
        entries_.reserve(count);
        index_.reserve(count);
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

private:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    std::size_t IndexOf(LookupKey key) const {
        const auto found = index_.find(key);
        if (found == index_.end()) {
            return NOT_FOUND;
        }
        return found->second;
    }

    std::vector<value_type> entries_;
    std::unordered_map<K, std::size_t, Detail::OrderedMapHash<K>, std::equal_to<>> index_;
};

}  // namespace Fennowcraft
