#pragma once
// A map that iterates in insertion order (the order the save documents are written in).
//
// Replacing the value of an existing key keeps its place; removing a key keeps the order of the
// rest (and costs O(n)). Lookups are O(1) on average; text keys can be looked up by
// `std::string_view`.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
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

    const_iterator begin() const noexcept { return _entries.begin(); }
    const_iterator end() const noexcept { return _entries.end(); }
    std::size_t size() const noexcept { return _entries.size(); }
    bool empty() const noexcept { return _entries.empty(); }

    const V* Find(LookupKey key) const {
        const std::size_t at = IndexOf(key);
        return at == NOT_FOUND ? nullptr : &_entries[at].second;
    }
    V* Find(LookupKey key) {
        const std::size_t at = IndexOf(key);
        return at == NOT_FOUND ? nullptr : &_entries[at].second;
    }
    bool Contains(LookupKey key) const { return IndexOf(key) != NOT_FOUND; }

    // Adds a new entry; false (and no change) when the key is already present.
    bool Add(K key, V value) {
        const std::size_t hash = Hash(key);
        if (IndexOf(key, hash) != NOT_FOUND) {
            return false;
        }
        Append(std::move(key), std::move(value), hash);
        return true;
    }
    // Adds, or replaces the value of an existing key in place.
    void Set(K key, V value) {
        const std::size_t hash = Hash(key);
        if (const std::size_t at = IndexOf(key, hash); at != NOT_FOUND) {
            _entries[at].second = std::move(value);
            return;
        }
        Append(std::move(key), std::move(value), hash);
    }
    bool Remove(LookupKey key) {
        const std::size_t at = IndexOf(key);
        if (at == NOT_FOUND) {
            return false;
        }
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(at));
        _hashes.erase(_hashes.begin() + static_cast<std::ptrdiff_t>(at));
        Rebuild(_slots.size());  // every later entry moved down by one
        return true;
    }
    void Clear() noexcept {
        _entries.clear();
        _hashes.clear();
        std::fill(_slots.begin(), _slots.end(), 0U);
    }
    void Reserve(std::size_t count) {
        _entries.reserve(count);
        _hashes.reserve(count);
        if (SlotsFor(count) > _slots.size()) {
            Rebuild(SlotsFor(count));
        }
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a._entries == b._entries; }

private:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    // The index is an open-addressing table (linear probing) of entry positions plus one (0:
    // empty), at most half full, so that building a map allocates only for its entries and a
    // lookup compares keys only where the full hashes match.
    static std::size_t SlotsFor(std::size_t count) {
        std::size_t slots = 16;
        while (slots < count * 2) {
            slots *= 2;
        }
        return slots;
    }
    static std::size_t Hash(LookupKey key) { return Detail::OrderedMapHash<K>{}(key); }

    std::size_t IndexOf(LookupKey key) const { return IndexOf(key, Hash(key)); }
    std::size_t IndexOf(LookupKey key, std::size_t hash) const {
        if (_slots.empty()) {
            return NOT_FOUND;
        }
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = _slots[i];
            if (slot == 0) {
                return NOT_FOUND;
            }
            const std::size_t at = slot - 1;
            if (_hashes[at] == hash && _entries[at].first == key) {
                return at;
            }
        }
    }
    void Place(std::size_t at) {
        const std::size_t mask = _slots.size() - 1;
        std::size_t i = _hashes[at] & mask;
        while (_slots[i] != 0) {
            i = (i + 1) & mask;
        }
        _slots[i] = static_cast<std::uint32_t>(at + 1);
    }
    void Rebuild(std::size_t slots) {
        _slots.assign(slots, 0U);
        for (std::size_t at = 0; at < _entries.size(); ++at) {
            Place(at);
        }
    }
    void Append(K key, V value, std::size_t hash) {
        if (SlotsFor(_entries.size() + 1) > _slots.size()) {
            Rebuild(SlotsFor(_entries.size() + 1));
        }
        _entries.emplace_back(std::move(key), std::move(value));
        _hashes.push_back(hash);
        Place(_entries.size() - 1);
    }

    std::vector<value_type> _entries;
    std::vector<std::size_t> _hashes;   // of each entry's key
    std::vector<std::uint32_t> _slots;  // the index: a power of two long, or empty
};

}  // namespace Fennowcraft
