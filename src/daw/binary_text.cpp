#include "daw/binary_text.hpp"

#include "common/utf8_validation.hpp"

#include <unicode/unistr.h>

#include <array>

namespace vireloup {

std::string utf16le_to_utf8(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(little_endian(bytes, i, 2));
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    // ICU's conversion to UTF-8 writes U+FFFD for an unpaired surrogate.
    std::string text;
    icu::UnicodeString(false, units.data(), static_cast<int32_t>(units.size())).toUTF8String(text);
    return text;
}

std::string narrow_text(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    if (!first_invalid_utf8(bytes)) {
        return std::string(bytes);
    }
    // Windows-1252, the code page these programs wrote before Unicode: Latin-1
    // but for 0x80-0x9F (five of which are unassigned: U+FFFD). A table of our
    // own, since the Windows build's ICU carries no converter data.
    static constexpr std::array<char16_t, 32> high{
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::u16string units;
    units.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        units.push_back(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : static_cast<char16_t>(byte));
    }
    std::string text;
    icu::UnicodeString(false, units.data(), static_cast<int32_t>(units.size())).toUTF8String(text);
    return text;
}

std::uint64_t little_endian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i > 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    }
    return value;
}

std::uint64_t big_endian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::string class_id_text(std::string_view bytes, bool windows_order)
{
    constexpr std::array<std::size_t, 16> windows{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < 16; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[windows_order ? windows[i] : i]);
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

std::optional<std::string> hex_bytes(std::string_view digits)
{
    if (digits.size() != 32) {
        return std::nullopt;
    }
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = value(digits[i]);
        const int low = value(digits[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace vireloup
