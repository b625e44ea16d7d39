#include "daw/plugin_ids.hpp"

#include <charconv>

namespace vireloup {

std::optional<std::string> unsigned_decimal_id(std::string_view text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < INT32_MIN || value > UINT32_MAX) {
        return std::nullopt;
    }
    return std::to_string(static_cast<std::uint32_t>(value));
}

std::optional<std::string> class_id_hex(std::string_view text)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    const bool guid = text.size() == 36;
    if (!guid && text.size() != 32) {
        return std::nullopt;
    }
    std::string hex;
    hex.reserve(32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (guid && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (c != '-') {
                return std::nullopt;
            }
            continue;
        }
        if (c >= '0' && c <= '9') {
            hex += c;
        } else if (c >= 'a' && c <= 'f') {
            hex += static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'F') {
            hex += c;
        } else {
            return std::nullopt;
        }
    }
    return hex;
}

std::string class_id_of_words(const std::array<std::uint32_t, 4>& words)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(32);
    for (const std::uint32_t word : words) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex += digits[(word >> shift) & 15];
        }
    }
    return hex;
}

std::optional<std::uint32_t> four_char_code(std::string_view text)
{
    if (text.size() != 4) {
        return std::nullopt;
    }
    std::uint32_t code = 0;
    for (const char c : text) {
        code = code << 8 | static_cast<unsigned char>(c);
    }
    return code;
}

std::string_view last_path_component(std::string_view path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        path.remove_suffix(1);
    }
    const auto separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

} // namespace vireloup
