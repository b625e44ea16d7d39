#include "common/utf8_text.hpp"

#include "common/utf8_validation.hpp"

#include <nlohmann/json.hpp>

#include <optional>

namespace vireloup {

std::string well_formed_utf8(std::string_view bytes)
{
    if (!first_invalid_utf8(bytes)) {
        return std::string(bytes);
    }
    // Through the JSON writer itself, so that both outputs agree byte for byte.
    const std::string quoted =
        nlohmann::json(std::string(bytes)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}

std::string escaped_path(std::string_view path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    std::optional<std::size_t> bad = first_invalid_utf8(path);
    if (!bad) {
        return std::string(path);
    }
    text.reserve(path.size() + 8);
    while (bad) {
        const auto byte = static_cast<unsigned char>(path[*bad]);
        text.append(path.substr(0, *bad));
        text += '\0';
        text += hex[byte >> 4];
        text += hex[byte & 15];
        path.remove_prefix(*bad + 1);
        bad = first_invalid_utf8(path);
    }
    text.append(path);
    return text;
}

} // namespace vireloup
