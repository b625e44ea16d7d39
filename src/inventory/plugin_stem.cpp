#include "inventory/plugin_stem.hpp"

namespace vireloup {

std::string plugin_stem(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return std::string(name);
    }
    const std::string_view before = name.substr(0, dot);
    if (before.find_first_not_of('.') == std::string_view::npos) {
        return std::string(name);
    }
    return std::string(before);
}

} // namespace vireloup
