#include "project/find_plugin_names.hpp"
#include "common/white_space.hpp"
#include "project/byte_scan.hpp"

#include <cstddef>
#include <optional>

// Finds what a backtracking search for
//
//     <VST[23]?\s+"[^"]*:\s*([^"(]+?)(?:\s*\([^)]+\))?"
//
// (case ignored, \s the white-space set) finds, in time linear in the length
// of the text. The backtracking order is replayed from the pattern's shape:
//
// - From a start, the description is everything up to the next quote; [^"]*
//   backs off one character at a time, so colons are tried from the last one
//   in the description to the first.
// - For a colon, \s* first takes the whole white-space run up to w. The lazy
//   name then ends at the first place that is followed by either the
//   parenthesised group and a quote or by a quote alone. A name cannot hold
//   '"' or '(', so it ends at or before F, the first '"' or '(' at or after w:
//   with a quote at F the name is [w, F); with '(' at F the group must hold
//   there (white space before F goes to the group), and then the name is
//   [w, F) without its trailing white space. Otherwise this colon fails,
//   unless w == F: then \s* gives back one white-space character, which
//   becomes a (blank) name that is followed by the quote or the group at F.
// - The group is '(' then at least one character up to the first ')', which
//   must be followed directly by the quote. Its inside may hold quotes, so it
//   can end beyond the description.
//
// Walking the description once from its end to its start, keeping the
// nearest '"' or '(' and the nearest ')' to the right, decides every colon
// in constant time (plus its own white-space run); while no name can end at
// the nearest '"' or '(', colons are passed over without a look. Descriptions
// of different starts never overlap: the next start's opening quote comes at
// or after the end of this one. The nearest ')' beyond a description is
// looked up at most once per stretch of text, so the whole search stays
// linear.
//
// Text read piece by piece: a start whose outcome depends on text beyond the
// piece (the tag or its white space running to the end, no closing quote,
// no ')' after a group's '(') is left with everything after it for the next
// piece, which holds more text. Everything before it is decided.

namespace vireloup {

namespace {

constexpr std::size_t none = std::string_view::npos;

struct Match {
    std::string_view name; // untrimmed capture
    std::size_t end = 0;   // just after the closing quote
};

// First ')' at or after a position that grows from one call to the next.
class CloseParenFinder {
public:
    explicit CloseParenFinder(std::string_view text) : text_(text) {}
    std::size_t at_or_after(std::size_t pos)
    {
        if (!searched_ || pos < asked_ || pos > found_) {
            found_ = text_.find(')', pos);
            searched_ = true;
        }
        asked_ = pos;
        return found_;
    }

private:
    std::string_view text_;
    std::size_t asked_ = 0;
    std::size_t found_ = none; // no ')' in [asked_, found_)
    bool searched_ = false;
};

bool is_letter(std::string_view text, std::size_t pos, char lower) noexcept
{
    return pos < text.size() && (text[pos] | 0x20) == lower;
}

// The text looked at, and whether more of it may follow.
struct Piece {
    std::string_view text;
    bool more = false;
    bool short_of_text = false; // set when an outcome needs text beyond it
    // No match, noting when `pos` (where the look failed) is the end of a
    // text that goes on.
    std::nullopt_t fail_at(std::size_t pos) noexcept
    {
        short_of_text = short_of_text || (more && pos >= text.size());
        return std::nullopt;
    }
};

// `<VST`, an optional 2 or 3, white space and the opening quote, with case
// ignored by simple case folding (U+017F LATIN SMALL LETTER LONG S folds to
// s). Returns the position after the quote.
std::optional<std::size_t> match_tag(Piece& piece, std::size_t lt) noexcept
{
    const std::string_view text = piece.text;
    std::size_t p = lt + 1;
    if (!is_letter(text, p, 'v')) {
        return piece.fail_at(p);
    }
    ++p;
    if (is_letter(text, p, 's')) {
        ++p;
    } else if (text.substr(p, 2) == "\xC5\xBF") {
        p += 2;
    } else {
        return piece.fail_at(p + (p < text.size() && text[p] == '\xC5' ? 1 : 0));
    }
    if (!is_letter(text, p, 't')) {
        return piece.fail_at(p);
    }
    ++p;
    if (p < text.size() && (text[p] == '2' || text[p] == '3')) {
        ++p;
    }
    const std::size_t space = p;
    while (const std::size_t length = white_space_length_at(text, p)) {
        p += length;
    }
    if (p == space || p >= text.size() || text[p] != '"') {
        return piece.fail_at(p);
    }
    return p + 1;
}

std::optional<Match> match_description(Piece& piece, std::size_t open, CloseParenFinder& close_parens)
{
    const std::string_view text = piece.text;
    const std::size_t size = text.size();
    const std::size_t quote = text.find('"', open);
    if (quote == none && piece.more) {
        return piece.fail_at(size);
    }
    const std::size_t end = quote == none ? size : quote;

    // The nearest '"' or '(' right of the walk (the stop), whether a name
    // can end there (a quote, or a group that holds), and where the match
    // then ends. Colons matter only while a name can end at the stop.
    std::size_t stop = quote;
    bool viable = quote != none;
    std::size_t match_end = quote + 1;
    std::size_t close = none; // nearest ')' right of the walk, inside the description

    for (std::size_t x = end;;) {
        x = find_last_of(text.data(), open, x, '(', ')', viable ? ':' : '(');
        if (x == none) {
            return std::nullopt;
        }
        if (text[x] == ')') {
            close = x;
        } else if (text[x] == '(') {
            stop = x;
            const std::size_t r = close != none ? close : close_parens.at_or_after(end);
            if (piece.more && (r == none || r + 1 >= size)) {
                return piece.fail_at(size); // the ')' and the quote after it may come later
            }
            viable = r != none && r > x + 1 && r + 1 < size && text[r + 1] == '"';
            match_end = r + 2;
        } else {
            std::size_t w = x + 1;
            while (const std::size_t length = white_space_length_at(text, w)) {
                w += length;
            }
            if (stop > w) {
                return Match{text.substr(w, stop - w), match_end};
            }
            if (w > x + 1) {
                // The white space gives back its last character as the name.
                const std::size_t last = w - white_space_length_before(text, w);
                return Match{text.substr(last, w - last), match_end};
            }
        }
    }
}

} // namespace

std::size_t find_plugin_names_in_piece(std::string_view text, bool at_end, PluginNameSet& names)
{
    Piece piece{text, !at_end};
    CloseParenFinder close_parens(text);
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != none) {
        const auto open = match_tag(piece, pos);
        const auto match = open ? match_description(piece, *open, close_parens) : std::nullopt;
        if (piece.short_of_text) {
            return pos;
        }
        if (!match) {
            ++pos;
            continue;
        }
        const std::string_view name = trim_white_space(match->name);
        if (!name.empty()) {
            names.emplace(name);
        }
        pos = match->end;
    }
    return text.size();
}

PluginNameSet find_plugin_names(std::string_view text)
{
    PluginNameSet names;
    find_plugin_names_in_piece(text, true, names);
    return names;
}

std::optional<std::string> plugin_name_of_description(std::string_view description)
{
    std::string line = "<VST \"";
    line.append(description);
    line += '"';
    const PluginNameSet names = find_plugin_names(line);
    if (names.empty()) {
        return std::nullopt;
    }
    return *names.begin();
}

} // namespace vireloup
