#pragma once

#include <cstddef>
#include <string_view>

namespace vireloup {

// White space wherever plug-in names are matched or trimmed: the Unicode
// White_Space set. U+0085, U+2028 and U+2029 are white space here, though the
// project reader never treats them as line breaks.
constexpr bool is_white_space(char32_t c) noexcept
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Length in bytes of the white-space character that starts at `pos` of UTF-8
// text, or 0 when none does (or pos is at the end).
constexpr std::size_t white_space_length_at(std::string_view text, std::size_t pos) noexcept
{
    if (pos >= text.size()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        return is_white_space(b0) ? 1 : 0;
    }
    const std::size_t left = text.size() - pos;
    if (b0 == 0xC2) {
        // U+0085, U+00A0
        if (left >= 2) {
            const auto b1 = static_cast<unsigned char>(text[pos + 1]);
            return b1 == 0x85 || b1 == 0xA0 ? 2 : 0;
        }
        return 0;
    }
    if (left < 3 || b0 < 0xE1 || b0 > 0xE3) {
        return 0;
    }
    const auto b1 = static_cast<unsigned char>(text[pos + 1]);
    const auto b2 = static_cast<unsigned char>(text[pos + 2]);
    if (b0 == 0xE1) { // U+1680
        return b1 == 0x9A && b2 == 0x80 ? 3 : 0;
    }
    if (b0 == 0xE3) { // U+3000
        return b1 == 0x80 && b2 == 0x80 ? 3 : 0;
    }
    if (b1 == 0x80) { // U+2000..U+200A, U+2028, U+2029, U+202F
        return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF ? 3 : 0;
    }
    return b1 == 0x81 && b2 == 0x9F ? 3 : 0; // U+205F
}

// Length in bytes of the white-space character that ends just before `end`
// of well-formed UTF-8 text, or 0 when none does.
constexpr std::size_t white_space_length_before(std::string_view text, std::size_t end) noexcept
{
    if (end == 0 || end > text.size()) {
        return 0;
    }
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) {
        return is_white_space(last) ? 1 : 0;
    }
    if (end >= 2 && static_cast<unsigned char>(text[end - 2]) == 0xC2) {
        return white_space_length_at(text, end - 2) == 2 ? 2 : 0;
    }
    if (end >= 3) {
        return white_space_length_at(text, end - 3) == 3 ? 3 : 0;
    }
    return 0;
}

// `text` without the white space at both of its ends.
constexpr std::string_view trim_white_space(std::string_view text) noexcept
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (const std::size_t length = white_space_length_at(text, begin)) {
        begin += length;
    }
    while (end > begin) {
        const std::size_t length = white_space_length_before(text, end);
        if (length == 0) {
            break;
        }
        end -= length;
    }
    return text.substr(begin, end - begin);
}

} // namespace vireloup
