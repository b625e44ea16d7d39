#include "project/fx_references.hpp"

#include "project/byte_scan.hpp"
#include "project/fx_description.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>

// One walk from '<' to '<' as the name search does. A '<' that opens a line
// opens a block; the line after it is where the next search starts. Newlines
// are counted only up to the instances, sixteen bytes at a time. The BYPASS
// line of an instance is looked for backwards from its line, never beyond
// the previous opening line, so every stretch of text is looked at a bounded
// number of times.

namespace vireloup {

namespace {

constexpr std::size_t none = std::string_view::npos;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

enum class Kind { vst, clap, au, lv2, dx, js, video };

std::optional<Kind> instance_kind(std::string_view tag) noexcept
{
    static constexpr std::array<std::pair<std::string_view, Kind>, 7> kinds = {{
        {"VST", Kind::vst},
        {"CLAP", Kind::clap},
        {"AU", Kind::au},
        {"LV2", Kind::lv2},
        {"DX", Kind::dx},
        {"JS", Kind::js},
        {"VIDEO_EFFECT", Kind::video},
    }};
    for (const auto& [name, kind] : kinds) {
        if (tag == name) {
            return kind;
        }
    }
    return std::nullopt;
}

bool is_blank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

// The start of the line of `pos` when only blanks (and, on the first line, a
// byte-order mark) come before it there; npos otherwise.
std::size_t line_start_before(std::string_view text, std::size_t pos) noexcept
{
    std::size_t i = pos;
    while (i > 0 && is_blank(text[i - 1])) {
        --i;
    }
    if (i == 0 || text[i - 1] == '\n') {
        return i;
    }
    return i == byte_order_mark.size() && text.starts_with(byte_order_mark) ? 0 : none;
}

// The line [start, end) without its indentation.
std::string_view line_content(std::string_view text, std::size_t start, std::size_t end) noexcept
{
    if (start == 0 && text.substr(0, end).starts_with(byte_order_mark)) {
        start = byte_order_mark.size();
    }
    while (start < end && is_blank(text[start])) {
        ++start;
    }
    return text.substr(start, end - start);
}

// The tokens of a line as Reaper writes them.
class LineTokens {
public:
    explicit LineTokens(std::string_view line) : line_(line) {}

    std::optional<std::string_view> next() noexcept
    {
        while (pos_ < line_.size() && is_blank(line_[pos_])) {
            ++pos_;
        }
        if (pos_ >= line_.size()) {
            return std::nullopt;
        }
        const char quote = line_[pos_];
        if (quote == '"' || quote == '\'' || quote == '`') {
            const std::size_t close = line_.find(quote, pos_ + 1);
            const std::size_t end = close == none ? line_.size() : close;
            const std::string_view token = line_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = close == none ? line_.size() : close + 1;
            return token;
        }
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !is_blank(line_[pos_])) {
            ++pos_;
        }
        return line_.substr(start, pos_ - start);
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

struct Bypass {
    bool bypassed = false;
    bool offline = false;
};

bool is_non_zero(std::optional<std::string_view> token) noexcept
{
    long long value = 0;
    return token && std::from_chars(token->data(), token->data() + token->size(), value).ec == std::errc{} &&
           value != 0;
}

// The BYPASS line closest above the line that starts at `start`, with no
// block opening or closing in between and not above `floor`.
Bypass preceding_bypass(std::string_view text, std::size_t start, std::size_t floor) noexcept
{
    static constexpr std::string_view keyword = "BYPASS";
    for (std::size_t end = start; end > floor;) {
        const std::size_t newline = end - 1;
        const std::size_t before = find_last_of(text.data(), floor, newline, '\n', '\n', '\n');
        const std::size_t line = before == none ? floor : before + 1;
        const std::string_view content = line_content(text, line, newline);
        if (content.starts_with('<') || content.starts_with('>')) {
            return {};
        }
        if (content.starts_with(keyword) &&
            (content.size() == keyword.size() || is_blank(content[keyword.size()]))) {
            LineTokens values(content.substr(keyword.size()));
            const auto first = values.next();
            const auto second = values.next();
            return {is_non_zero(first), is_non_zero(second)};
        }
        end = line;
    }
    return {};
}

std::optional<std::string> text_of(std::optional<std::string_view> view)
{
    return view ? std::optional<std::string>(*view) : std::nullopt;
}

// The part of a path after its last '/' or '\'.
std::optional<std::string> last_component(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::string_view name = separator == none ? path : path.substr(separator + 1);
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

void read_vst_file(FxReference& reference, std::string_view file)
{
    reference.file = std::string(file);
    const std::size_t mark = file.rfind('<');
    if (mark != none && mark + 1 < file.size() &&
        std::all_of(file.begin() + static_cast<std::ptrdiff_t>(mark) + 1, file.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        reference.shell_id = std::string(file.substr(mark + 1));
        file = file.substr(0, mark);
    }
    reference.file_name = last_component(file);
}

// "1919247729<5653...>" or "2117771985{5653...}" or "1415852336".
void read_vst_id(FxReference& reference, std::string_view id)
{
    const std::size_t open = id.find_first_of("<{");
    if (open > 0) {
        reference.unique_id = std::string(id.substr(0, open));
    }
    if (open == none) {
        return;
    }
    const char closing = id[open] == '<' ? '>' : '}';
    const std::string_view inside = id.substr(open + 1, id.find(closing, open + 1) - open - 1);
    if (!inside.empty()) {
        (id[open] == '<' ? reference.vst2_id : reference.vst3_guid) = std::string(inside);
    }
}

void read_instance(FxReference& reference, Kind kind, std::string_view tag, std::string_view rest,
                   std::size_t line, Bypass bypass)
{
    reference.line = line;
    reference.tag = std::string(tag);
    reference.bypassed = bypass.bypassed;
    reference.offline = bypass.offline;

    std::array<std::optional<std::string_view>, 6> tokens;
    LineTokens reader(rest);
    for (auto& token : tokens) {
        const auto next = reader.next();
        if (!next) {
            break;
        }
        if (!next->empty()) {
            token = next;
        }
    }

    reference.description = text_of(tokens[0]);
    if (kind == Kind::js) {
        reference.js_path = reference.description;
    } else if (tokens[0]) {
        const FxDescriptionParts parts = split_fx_description(*tokens[0], kind == Kind::au);
        reference.label = text_of(parts.label);
        reference.name = text_of(parts.name);
        reference.vendor = text_of(parts.vendor);
        reference.channels = text_of(parts.channels);
    }

    switch (kind) {
    case Kind::vst:
        if (tokens[1]) {
            read_vst_file(reference, *tokens[1]);
        }
        if (tokens[4]) {
            read_vst_id(reference, *tokens[4]);
        }
        break;
    case Kind::au:
        reference.file = text_of(tokens[1]);
        reference.file_name = reference.file;
        for (std::size_t i = 3; i < tokens.size(); ++i) {
            if (tokens[i]) {
                reference.au_codes = reference.au_codes ? *reference.au_codes + ' ' : std::string();
                *reference.au_codes += *tokens[i];
            }
        }
        break;
    case Kind::dx:
        if (tokens[1]) {
            reference.file = std::string(*tokens[1]);
            reference.file_name = last_component(*tokens[1]);
        }
        break;
    case Kind::clap:
        reference.clap_id = text_of(tokens[1]);
        break;
    case Kind::lv2:
        reference.lv2_uri = text_of(tokens[1]);
        break;
    case Kind::js:
    case Kind::video:
        break;
    }
}

} // namespace

std::vector<FxReference> find_fx_references(std::string_view text)
{
    std::vector<FxReference> found;
    // Real projects hold an instance every 5 to 10 KB. Room for one every
    // 4 KB spares moving the records as they come; room never filled is
    // never touched.
    found.reserve(text.size() / 4096);
    std::size_t line = 1;
    std::size_t counted = 0; // the newlines before it are counted in `line`
    std::size_t floor = 0;   // the start of the line after the last opening line
    for (std::size_t pos = text.find('<'); pos != none; pos = text.find('<', pos)) {
        const std::size_t start = line_start_before(text, pos);
        if (start == none) {
            ++pos;
            continue;
        }
        const std::size_t newline = text.find('\n', pos);
        const std::size_t end = newline == none ? text.size() : newline;
        const std::string_view opening = text.substr(pos + 1, end - pos - 1);
        std::size_t tag_end = 0;
        while (tag_end < opening.size() && !is_blank(opening[tag_end])) {
            ++tag_end;
        }
        const std::string_view tag = opening.substr(0, tag_end);
        if (const auto kind = instance_kind(tag)) {
            line += count_of(text.data(), counted, pos, '\n');
            counted = pos;
            read_instance(found.emplace_back(), *kind, tag, opening.substr(tag_end), line,
                          preceding_bypass(text, start, floor));
        }
        if (newline == none) {
            break;
        }
        floor = newline + 1;
        pos = floor;
    }
    return found;
}

} // namespace vireloup
