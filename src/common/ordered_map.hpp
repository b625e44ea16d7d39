/*
 * Keeps the entries in a vector in first-insertion order, with a hash index from key to position
 * beside it. Lookups go through the index, while iteration walks the vector. The two must change
 * together; stored positions stay valid because entries are never removed singly, only all at
 * once.
 */
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vireloup {

// A map that remembers the order in which keys were first stored. Storing
// under a present key replaces the value and keeps the key's position.
template <typename Key, typename Value, typename Hash = std::hash<Key>> class OrderedMap {
public:
    using value_type = std::pair<Key, Value>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // Stores value under key; returns true when the key was new.
    bool insert_or_assign(const Key& key, Value value)
    {
        // The current size is the position emplace_back will fill. For a present key, try_emplace
        // leaves the stored position alone.
        auto [slot, inserted] = index_.try_emplace(key, entries_.size());
        if (inserted) {
            entries_.emplace_back(key, std::move(value));
        } else {
            entries_[slot->second].second = std::move(value);
        }
        return inserted;
    }

    // The pointer leads into the vector, so clear() or an insertion that reallocates leaves it
    // dangling. Null means the key is absent.
    [[nodiscard]] const Value* find(const Key& key) const
    {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    [[nodiscard]] bool contains(const Key& key) const { return index_.contains(key); }
    [[nodiscard]] const Value& at(const Key& key) const
    {
        const Value* value = find(key);
        if (value == nullptr) {
            throw std::out_of_range("OrderedMap::at: no such key");
        }
        return *value;
    }

    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    void clear() noexcept
    {
        entries_.clear();
        index_.clear();
    }
    void reserve(std::size_t count)
    {
        entries_.reserve(count);
        index_.reserve(count);
    }

    [[nodiscard]] const_iterator begin() const noexcept { return entries_.begin(); }
    [[nodiscard]] const_iterator end() const noexcept { return entries_.end(); }

    // Order counts: the same pairs first stored in another order compare unequal.
    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

private:
    std::vector<value_type> entries_;
    std::unordered_map<Key, std::size_t, Hash> index_;
};

} // namespace vireloup
