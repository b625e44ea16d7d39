#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vireloup {

// Fills an ordered JSON object member by member in linear time (the object's
// own look-up by key is linear in its size, so filling it through operator[]
// takes quadratic time). A key set again keeps its first position and takes
// the new value, as with operator[].
class JsonObjectBuilder {
public:
    void reserve(std::size_t count)
    {
        members().reserve(count);
        positions_.reserve(count);
    }

    void set(const std::string& key, nlohmann::ordered_json value)
    {
        auto& entries = members();
        const auto [slot, added] = positions_.try_emplace(key, entries.size());
        if (added) {
            entries.emplace_back(key, std::move(value));
        } else {
            entries[slot->second].second = std::move(value);
        }
    }

    [[nodiscard]] nlohmann::ordered_json take() { return std::move(object_); }

private:
    std::vector<std::pair<const std::string, nlohmann::ordered_json>>& members()
    {
        return static_cast<std::vector<std::pair<const std::string, nlohmann::ordered_json>>&>(
            object_.get_ref<nlohmann::ordered_json::object_t&>());
    }

    nlohmann::ordered_json object_ = nlohmann::ordered_json::object();
    std::unordered_map<std::string, std::size_t> positions_;
};

} // namespace vireloup
