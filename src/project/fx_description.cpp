/*
 * Splits an FX description into label, name, vendor and channels without copying text.
 * split_fx_description cuts the label off the front, then peels parenthesised groups off the end,
 * with matching_open finding each group and the tag tests sorting it. What no step claims becomes
 * the name. The parts are views into the caller's text, which must outlive them.
 */
#include "project/fx_description.hpp"

#include "common/white_space.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vireloup {

namespace {

constexpr std::size_t none = std::string_view::npos;

bool is_ascii_digit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool is_ascii_alnum(char c) noexcept
{
    // Setting bit 0x20 folds only letters into a to z: '@' becomes '`' and '[' becomes '{', both
    // just outside the range.
    return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// Only `text` is folded, so `lower` must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) noexcept
{
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a | 0x20) : a) == b;
           });
}

bool is_architecture_tag(std::string_view text) noexcept
{
    static constexpr std::array<std::string_view, 10> tags = {
        "x86", "x64", "x86_64", "x86-64", "amd64", "arm64", "arm64ec", "aarch64", "32-bit", "64-bit"};
    return std::any_of(tags.begin(), tags.end(),
                       [&](std::string_view tag) { return equals_ignoring_case(text, tag); });
}

// Channel counts and units joined by "->" and spaces: "8ch", "32 out",
// "1->5ch", "2 in 4 out", "mono", "m->s".
bool is_channel_tag(std::string_view text) noexcept
{
    // "2 in 4 out" sets count and unit and passes; a bare "8" sets only count and fails, so a
    // number in parentheses is not taken for channels.
    bool count = false;
    bool unit = false;
    bool layout = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (text.substr(i, 2) == "->") {
            i += 2;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && is_ascii_alnum(text[i])) {
            ++i;
        }
        // No progress means a character that belongs to no word, such as the '.' in "5.1", so the
        // text is not a channel tag.
        if (i == start) {
            return false;
        }
        const std::string_view word = text.substr(start, i - start);
        std::size_t digits = 0;
        while (digits < word.size() && is_ascii_digit(word[digits])) {
            ++digits;
        }
        const std::string_view suffix = word.substr(digits);
        if (digits > 0 && (suffix.empty() || equals_ignoring_case(suffix, "ch"))) {
            count = true;
            unit = unit || !suffix.empty();
        } else if (digits == 0 && (equals_ignoring_case(word, "ch") || equals_ignoring_case(word, "out") ||
                                   equals_ignoring_case(word, "in"))) {
            unit = true;
        } else if (digits == 0 &&
                   (equals_ignoring_case(word, "mono") || equals_ignoring_case(word, "stereo") ||
                    equals_ignoring_case(word, "m") || equals_ignoring_case(word, "s"))) {
            layout = true;
        } else {
            return false;
        }
    }
    return (count && unit) || layout;
}

// Position of the '(' that matches the ')' ending `text`, or npos.
std::size_t matching_open(std::string_view text) noexcept
{
    // The text must end with ')': that raises depth to 1 before any '(' is met, so the decrement
    // cannot wrap below zero. In "Flux (a (b))" depth runs 1, 2, 1, 0 and the result is 5.
    std::size_t depth = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == ')') {
            ++depth;
        } else if (text[i] == '(' && --depth == 0) {
            return i;
        }
    }
    return none;
}

std::optional<std::string_view> unless_empty(std::string_view text)
{
    return text.empty() ? std::nullopt : std::optional<std::string_view>(text);
}

} // namespace

FxDescriptionParts split_fx_description(std::string_view description, bool vendor_before_colon)
{
    FxDescriptionParts parts;
    std::string_view rest = description;
    const std::size_t colon = description.find(':');
    // Only a space or tab before the colon rules out a label, so "My FX: Foo" is kept whole.
    if (colon != none && colon > 0 && description.substr(0, colon).find_first_of(" \t") == none) {
        parts.label = description.substr(0, colon);
        rest = description.substr(colon + 1);
    }

    // Each group is looked at once: the walk only moves left.
    std::string_view head = trim_white_space(rest);
    while (head.ends_with(')')) {
        const std::size_t open = matching_open(head);
        if (open == none) {
            break;
        }
        const std::string_view before = trim_white_space(head.substr(0, open));
        const std::string_view inside = trim_white_space(head.substr(open + 1, head.size() - open - 2));
        // Leaving before head is shortened keeps the group in the name, so "Foo ()" stays as it
        // is.
        if (before.empty() || inside.empty()) {
            break;
        }
        if (is_channel_tag(inside)) {
            // The walk runs from right to left, so the first tag met is the last one written;
            // earlier ones are removed but not stored.
            if (!parts.channels) {
                parts.channels = inside;
            }
        } else if (!is_architecture_tag(inside)) {
            if (parts.vendor) {
                break;
            }
            parts.vendor = inside;
        }
        head = before;
    }

    if (vendor_before_colon && !parts.vendor) {
        for (std::size_t c = head.find(':'); c != none; c = head.find(':', c + 1)) {
            // A colon inside a word is passed over: "Sonitus:fx: Multiband" splits at the second
            // colon.
            if (white_space_length_at(head, c + 1) == 0) {
                continue;
            }
            const std::string_view vendor = trim_white_space(head.substr(0, c));
            const std::string_view name = trim_white_space(head.substr(c + 1));
            if (!vendor.empty() && !name.empty()) {
                parts.vendor = vendor;
                head = name;
            }
            // Only the first colon followed by white space is tried; if either side of it is
            // empty, the name stays unsplit.
            break;
        }
    }
    parts.name = unless_empty(head);
    return parts;
}

} // namespace vireloup
