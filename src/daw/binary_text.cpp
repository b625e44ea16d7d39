#include "daw/binary_text.hpp"

#include "common/utf8_validation.hpp"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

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
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open("windows-1252", &status),
                                                                       ucnv_close);
    if (U_FAILURE(status)) {
        return std::string(bytes.size(), '?');
    }
    const icu::UnicodeString unicode(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(),
                                     status);
    std::string text;
    unicode.toUTF8String(text);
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
